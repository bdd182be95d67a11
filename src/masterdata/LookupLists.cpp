#include "masterdata/LookupLists.h"

#include "masterdata/AccountantFrm.h"
#include "masterdata/CashierFrm.h"
#include "masterdata/ClassroomFrm.h"
#include "masterdata/ClasstimeFrm.h"
#include "masterdata/GradeFrm.h"
#include "masterdata/MajorFrm.h"
#include "masterdata/PaytypeFrm.h"
#include "masterdata/RecheckFrm.h"
#include "masterdata/RemarkFrm.h"
#include "masterdata/SchoolFrm.h"
#include "masterdata/TeacherFrm.h"

#include <QPointer>

#include <iterator>

namespace {

// One window per class for the whole run; the owner destroys it.
template <class T> TfrmBaseData* showInstance(QWidget* owner)
{
    static QPointer<T> instance;
    if (!instance)
        instance = new T(owner);
    instance->show();
    instance->raise();
    instance->activateWindow();
    return instance;
}

} // namespace

TfrmBaseData* ShowLookupList(int index, QWidget* owner)
{
    using Show = TfrmBaseData* (*)(QWidget*);
    static constexpr Show kShow[] = {
        &showInstance<TfrmSchool>,    &showInstance<TfrmGrade>,   &showInstance<TfrmMajor>,
        &showInstance<TfrmTeacher>,   &showInstance<TfrmClasstime>, &showInstance<TfrmClassroom>,
        &showInstance<TfrmPaytype>,   &showInstance<TfrmAccountant>, &showInstance<TfrmRecheck>,
        &showInstance<TfrmCashier>,   &showInstance<TfrmRemark>,
    };
    if (index < 0 || index >= int(std::size(kShow)))
        return nullptr;
    return kShow[index](owner);
}
