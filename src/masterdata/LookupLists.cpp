#include "masterdata/LookupLists.h"

#include "masterdata/BaseDataFrm.h"
#include "widgets/KeptWindow.h"

#include <iterator>

namespace {

/// One lookup list window: its class name (the window's object name is the
/// class name without the leading "T"), its table, and the text that is both
/// its caption and the heading of its name column.
struct LookupList
{
    const char* className;
    const char* table;
    const char* caption;
};

/// In the order of the "基础资料" menu and of Schema::LookupTables().
constexpr LookupList kLookupLists[] = {
    {"TfrmSchool", "tb_School", "学校信息"},       {"TfrmGrade", "tb_Grade", "班级信息"},
    {"TfrmMajor", "tb_Major", "上课内容"},         {"TfrmTeacher", "tb_Teacher", "上课老师"},
    {"TfrmClasstime", "tb_Classtime", "上课时间"}, {"TfrmClassroom", "tb_Classroom", "上课地点"},
    {"TfrmPaytype", "tb_Paytype", "付款方式"},     {"TfrmAccountant", "tb_Accountant", "会计老师"},
    {"TfrmRecheck", "tb_Recheck", "复核老师"},     {"TfrmCashier", "tb_Cashier", "出纳老师"},
    {"TfrmRemark", "tb_Remark", "备注"},
};

constexpr int kCount = int(std::size(kLookupLists));

TfrmBaseData* create(const LookupList& list, QWidget* owner)
{
    auto* window = new TfrmBaseData(owner);
    window->setObjectName(QString::fromLatin1(list.className + 1));
    const QString caption = QString::fromUtf8(list.caption);
    window->setTable(QString::fromLatin1(list.table), caption, caption);
    return window;
}

} // namespace

// One window per list for the whole run; the owner destroys it.
TfrmBaseData* ShowLookupList(int index, QWidget* owner)
{
    static QPointer<TfrmBaseData> windows[kCount];
    if (index < 0 || index >= kCount)
        return nullptr;
    QPointer<TfrmBaseData>& window = windows[index];
    if (!window)
        window = create(kLookupLists[index], owner);
    return ShowKeptWindow(window, owner);
}
