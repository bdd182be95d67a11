/*
 * Qt Test cases for the student window TfrmStudent and its import window. Before each case, init
 * creates a fresh temporary program folder, a message recorder and an administrator user, and
 * seeds two schools and one classroom. Cases seed tb_Student and show the window through
 * showWindow, which waits for the grid to bind. They then fill boxes and fields by object name and
 * click buttons. Finally they compare the status message, button states, recorded confirmations
 * and the rows read back from tb_Student. The data-driven cases vary the button, the role, the
 * confirmation answer and whether the lists change while the window is closed.
 */
#include "WidgetTestSupport.h"
#include "WindowFixture.h"

#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "grid/DataGrid.h"
#include "grid/GridModel.h"
#include "grid/GridTreeView.h"
#include "masterdata/ImportStudentFrm.h"
#include "masterdata/StudentFrm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

class TestStudentFrm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void showFillsBoxesAndGrid();
    void addTrimsAndRefusesTheSameStudent();
    void refusalUsesTheCaptionShown();
    void editAClickedRow();
    void editWritesTheStudentShownAndDeleteTheOneHighlighted();
    void deletionNeedsAnAdministrator_data();
    void deletionNeedsAnAdministrator();
    void deletionsThatTouchNothingFail();
    void importWindowIsMadeOnce();
    void aStudentShownAgainStaysAsLoaded_data();
    void aStudentShownAgainStaysAsLoaded();

private:
    std::unique_ptr<TfrmStudent> showWindow();
    void waitBound(TfrmStudent* w);
    void doubleClickRow(TfrmStudent* w, int row);

    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<MessageRecorder> m_messages;
};

namespace {

// Chinese text cannot be typed key by key here; it is put in as an input
// method would.
void type(QWidget* w, const char* field, const QString& text)
{
    // setText replaces the whole field, so leading and trailing blanks reach the form as given.
    child<QLineEdit>(w, field)->setText(text);
}

void typeBox(QWidget* w, const char* box, const QString& text)
{
    // Changes only the edit text, not the item list; an empty string clears it.
    child<QComboBox>(w, box)->setEditText(text);
}

// One School|Grade|StudentName|StudentPhone|Classroom string per row in Id order; a student from
// addStudent reads e.g. "实验一中|一班|张三||", phone and classroom left empty.
QStringList students()
{
    return QueryToStrings(QStringLiteral(
        "select School || '|' || Grade || '|' || StudentName || '|' || StudentPhone || '|' || Classroom "
        "from tb_Student order by Id"));
}

void addStudent(const QString& school, const QString& grade, const QString& name)
{
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Student (School, Grade, StudentName) values (?, ?, ?)"),
                    {school, grade, name}));
}

} // namespace

void TestStudentFrm::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_messages = std::make_unique<MessageRecorder>();
    QVERIFY(m_folder->isValid());
    CurrentUser.Realname = QStringLiteral("系统管理员");
    CurrentUser.Power = kRoleAdmin;
    // 实验二中 is inserted first; the literals are UTF-8 bytes, hence fromUtf8.
    for (const char* school : {"实验二中", "实验一中"})
        QVERIFY(
            ExecSql(QStringLiteral("insert into tb_School (Name) values (?)"), {QString::fromUtf8(school)}));
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Classroom (Name) values ('201室')")));
}

void TestStudentFrm::cleanup()
{
    m_messages.reset();
    m_folder.reset();
}

std::unique_ptr<TfrmStudent> TestStudentFrm::showWindow()
{
    auto w = std::make_unique<TfrmStudent>();
    w->show();
    waitBound(w.get());
    return w;
}

// Waits up to 10000 ms for the grid to finish binding; needed again after any add, edit or delete
// before rows are counted or clicked.
void TestStudentFrm::waitBound(TfrmStudent* w)
{
    QTRY_VERIFY_WITH_TIMEOUT(!w->grid()->view()->isBinding(), 10000);
}

// Aims at the centre of column 1 of the row; the row must exist in the model.
void TestStudentFrm::doubleClickRow(TfrmStudent* w, int row)
{
    QTreeView* rows = w->grid()->rows();
    const QPoint at = rows->visualRect(w->grid()->model()->index(row, 1)).center();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(rows->viewport(), Qt::LeftButton, {}, at);
}

void TestStudentFrm::showFillsBoxesAndGrid()
{
    addStudent(QStringLiteral("实验一中"), QStringLiteral("一班"), QStringLiteral("张三"));
    auto w = showWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("学生信息"));
    QCOMPARE(message(w.get()), QStringLiteral("提示:"));
    // Pinyin order, the first entry preset.
    QComboBox* schools = child<QComboBox>(w.get(), "cbbSchool");
    QCOMPARE(schools->count(), 2);
    // In pinyin 二 (er) sorts before 一 (yi), so 实验二中 comes first.
    QCOMPARE(schools->currentText(), QStringLiteral("实验二中"));
    QCOMPARE(child<QComboBox>(w.get(), "cbbClassroom")->currentText(), QStringLiteral("201室"));
    QCOMPARE(w->grid()->objectName(), QStringLiteral("tvStudent"));
    QCOMPARE(w->grid()->model()->rowCount(), 1);
    QCOMPARE(w->grid()->view()->columnCaption(3), QStringLiteral("学生姓名"));
    QVERIFY(!child<QPushButton>(w.get(), "btnEdit")->isEnabled());
    QVERIFY(!child<QPushButton>(w.get(), "btnCancel")->isEnabled());
    QStringList menu;
    for (QAction* a : w->popupMenu()->actions())
        menu << a->text();
    // The empty entry lies between the expand/collapse pair and the save/restore pair.
    QCOMPARE(menu, (QStringList{"展开节点", "收拢节点", "", "保存显示格式", "恢复显示格式"}));
    QVERIFY(w->popupMenu()->findChild<QAction*>(QStringLiteral("mniSaveCxGridStyle")));
    QCOMPARE(w->popupMenu()->objectName(), QStringLiteral("PopupMenu1"));
    SaveScreenshot(w.get(), QStringLiteral("frmStudent"));
}

void TestStudentFrm::addTrimsAndRefusesTheSameStudent()
{
    auto w = showWindow();
    // Blanks around school, name and phone are trimmed before storing, as the row read back shows;
    // the classroom is the preset 201室.
    typeBox(w.get(), "cbbSchool", QStringLiteral("  实验一中 "));
    typeBox(w.get(), "cbbGrade", QStringLiteral("一班"));
    type(w.get(), "edtStudentName", QStringLiteral(" 张三  "));
    type(w.get(), "edtStudentPhone", QStringLiteral(" 138 "));
    click(w.get(), "btnAdd");
    QCOMPARE(message(w.get()), QStringLiteral("提示: 增加成功"));
    QCOMPARE(students(), QStringList{"实验一中|一班|张三|138|201室"});
    QVERIFY(child<QLineEdit>(w.get(), "edtStudentName")->text().isEmpty());
    waitBound(w.get());
    QCOMPARE(w->grid()->model()->rowCount(), 1);

    // The same triple (blanks and letter case aside) is refused...
    typeBox(w.get(), "cbbSchool", QStringLiteral("实验一中"));
    typeBox(w.get(), "cbbGrade", QStringLiteral("一班 "));
    type(w.get(), "edtStudentName", QStringLiteral("张三"));
    click(w.get(), "btnAdd");
    QCOMPARE(message(w.get()), QStringLiteral("提示: 学生姓名已存在 张三"));
    // ...the same name in another class is not.
    typeBox(w.get(), "cbbGrade", QStringLiteral("二班"));
    click(w.get(), "btnAdd");
    QCOMPARE(message(w.get()), QStringLiteral("提示: 增加成功"));
    QCOMPARE(students().size(), 2);
    // Refusals and successes go to the status message; no message box was opened.
    QVERIFY(m_messages->isEmpty());
}

void TestStudentFrm::refusalUsesTheCaptionShown()
{
    // A translation row maps the caption 学生姓名 to 学员姓名; the label and the refusal both use the
    // translated caption.
    QVERIFY(ExecSql(
        QStringLiteral("insert into tb_Translate (OldValue, NewValue) values ('学生姓名', '学员姓名')")));
    addStudent(QStringLiteral("实验二中"), QString(), QStringLiteral("李四"));
    auto w = showWindow();
    QCOMPARE(child<QLabel>(w.get(), "dxLayoutItem_StudentName")->text(), QStringLiteral("学员姓名"));
    // The form's grade is cleared to match the student stored with no grade, so school, grade and
    // name all match.
    typeBox(w.get(), "cbbGrade", QString());
    type(w.get(), "edtStudentName", QStringLiteral("李四"));
    click(w.get(), "btnAdd");
    QCOMPARE(message(w.get()), QStringLiteral("提示: 学员姓名已存在 李四"));
}

void TestStudentFrm::editAClickedRow()
{
    addStudent(QStringLiteral("实验一中"), QStringLiteral("一班"), QStringLiteral("张三"));
    addStudent(QStringLiteral("实验一中"), QStringLiteral("二班"), QStringLiteral("李四"));
    auto w = showWindow();
    // Loading row 1 (李四) puts the form in edit mode: edit enabled, add disabled.
    doubleClickRow(w.get(), 1);
    QCOMPARE(child<QLineEdit>(w.get(), "edtStudentName")->text(), QStringLiteral("李四"));
    QCOMPARE(child<QComboBox>(w.get(), "cbbGrade")->currentText(), QStringLiteral("二班"));
    QVERIFY(child<QPushButton>(w.get(), "btnEdit")->isEnabled());
    QVERIFY(!child<QPushButton>(w.get(), "btnAdd")->isEnabled());
    type(w.get(), "edtStudentPhone", QStringLiteral(" 139 "));
    click(w.get(), "btnEdit");
    QCOMPARE(message(w.get()), QStringLiteral("提示: 修改成功"));
    // Only 李四 changed: phone trimmed to 139, classroom kept empty as loaded rather than taking the
    // preset 201室.
    QCOMPARE(students(), (QStringList{"实验一中|一班|张三||", "实验一中|二班|李四|139|"}));
    QVERIFY(!child<QPushButton>(w.get(), "btnEdit")->isEnabled());
    QVERIFY(child<QPushButton>(w.get(), "btnAdd")->isEnabled());

    // "取消修改" leaves edit mode and clears the form.
    waitBound(w.get());
    doubleClickRow(w.get(), 0);
    click(w.get(), "btnCancel");
    QVERIFY(child<QLineEdit>(w.get(), "edtStudentName")->text().isEmpty());
    QVERIFY(child<QPushButton>(w.get(), "btnAdd")->isEnabled());
}

// The form keeps the student it was loaded with: clicking another row
// between the double-click and "修改" changes nothing, and "删除" takes the
// row highlighted at that moment, also when the arrow keys moved there.
void TestStudentFrm::editWritesTheStudentShownAndDeleteTheOneHighlighted()
{
    addStudent(QStringLiteral("实验一中"), QStringLiteral("一班"), QStringLiteral("张三"));
    addStudent(QStringLiteral("实验一中"), QStringLiteral("二班"), QStringLiteral("李四"));
    addStudent(QStringLiteral("实验一中"), QStringLiteral("三班"), QStringLiteral("王五"));
    auto w = showWindow();
    doubleClickRow(w.get(), 0);
    QTreeView* rows = w->grid()->rows();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualRect(w->grid()->model()->index(1, 1)).center());
    // Phone 138 goes to 张三, the loaded row 0, though row 1 was the last row clicked.
    type(w.get(), "edtStudentPhone", QStringLiteral("138"));
    click(w.get(), "btnEdit");
    QCOMPARE(message(w.get()), QStringLiteral("提示: 修改成功"));
    QCOMPARE(students(),
             (QStringList{"实验一中|一班|张三|138|", "实验一中|二班|李四||", "实验一中|三班|王五||"}));

    waitBound(w.get());
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualRect(w->grid()->model()->index(0, 1)).center());
    QTest::keyClick(rows, Qt::Key_Down);
    // The confirmation is answered yes; its text must name 李四, the row reached with Down from row
    // 0.
    m_messages->confirmAnswer = true;
    click(w.get(), "btnDelete");
    QCOMPARE(message(w.get()), QStringLiteral("提示: 删除成功"));
    const QStringList asked = m_messages->texts(MessageKind::Confirm);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains(QStringLiteral("李四")), qPrintable(asked[0]));
    QCOMPARE(QueryToStrings(QStringLiteral("select StudentName from tb_Student order by Id")),
             (QStringList{"张三", "王五"}));
}

void TestStudentFrm::deletionNeedsAnAdministrator_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("power");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("result");
    // Columns: button, role set after showing, answer to the confirmation, names left and status
    // message. Only an administrator who answers yes deletes; any refusal leaves the status at its
    // initial text.
    QTest::newRow("user, one") << "btnDelete" << kRoleUser << true << QStringList{"张三", "李四"} << "提示:";
    QTest::newRow("user, all") << "btnDeleteAll" << kRoleUser << true << QStringList{"张三", "李四"}
                               << "提示:";
    QTest::newRow("administrator says no")
        << "btnDeleteAll" << kRoleAdmin << false << QStringList{"张三", "李四"} << "提示:";
    QTest::newRow("administrator, one")
        << "btnDelete" << kRoleAdmin << true << QStringList{"张三"} << "提示: 删除成功";
    QTest::newRow("administrator, all")
        << "btnDeleteAll" << kRoleAdmin << true << QStringList{} << "提示: 全部删除成功";
}

// The role is checked before anything is asked.
void TestStudentFrm::deletionNeedsAnAdministrator()
{
    QFETCH(QString, button);
    QFETCH(QString, power);
    QFETCH(bool, answer);
    QFETCH(QStringList, left);
    QFETCH(QString, result);
    addStudent(QStringLiteral("一中"), QStringLiteral("一班"), QStringLiteral("张三"));
    addStudent(QStringLiteral("一中"), QStringLiteral("一班"), QStringLiteral("李四"));
    auto w = showWindow();
    // Row 1 (李四) is loaded and highlighted, so an administrator's single delete removes it and 张三
    // stays.
    doubleClickRow(w.get(), 1);
    CurrentUser.Power = power;
    m_messages->confirmAnswer = answer;
    click(w.get(), button.toLatin1().constData());
    QCOMPARE(QueryToStrings(QStringLiteral("select StudentName from tb_Student order by Id")), left);
    QCOMPARE(message(w.get()), result);
    if (power == kRoleUser) {
        // A user sees exactly one box, the Info refusal, and no confirmation.
        QCOMPARE(m_messages->messages.size(), 1);
        QCOMPARE(m_messages->messages[0].kind, MessageKind::Info);
        QCOMPARE(m_messages->messages[0].text, QStringLiteral("只有管理员才能删除数据"));
    } else {
        // An administrator is asked exactly once, whatever the answer.
        QCOMPARE(m_messages->texts(MessageKind::Confirm).size(), 1);
    }
    // Rows were deleted only in these cases; the grid then rebinds to the names left and the form
    // leaves edit mode.
    if (left.size() < 2) {
        waitBound(w.get());
        QCOMPARE(w->grid()->model()->rowCount(), left.size());
        QVERIFY(!child<QPushButton>(w.get(), "btnEdit")->isEnabled());
    }
}

void TestStudentFrm::deletionsThatTouchNothingFail()
{
    auto w = showWindow();
    click(w.get(), "btnDelete"); // no row clicked
    // Delete with nothing highlighted gives 删除失败, and delete-all on an empty table gives 全部删除失败;
    // neither shows an error box.
    QCOMPARE(message(w.get()), QStringLiteral("提示: 删除失败"));
    click(w.get(), "btnDeleteAll");
    QCOMPARE(message(w.get()), QStringLiteral("提示: 全部删除失败"));
    QCOMPARE(m_messages->texts(MessageKind::Error), QStringList());
}

void TestStudentFrm::importWindowIsMadeOnce()
{
    auto w = showWindow();
    click(w.get(), "btnImport");
    // The window made by the first click; after closing it, a second click returns the same
    // pointer and only one TfrmImportStudent exists among the student window's descendants.
    TfrmImportStudent* import = w->importWindow();
    QVERIFY(import && import->isVisible());
    QCOMPARE(import->windowTitle(), QStringLiteral("批量导入学生信息"));
    import->close();
    click(w.get(), "btnImport");
    QCOMPARE(w->importWindow(), import);
    QCOMPARE(w->findChildren<TfrmImportStudent*>().size(), 1);
}

QTEST_MAIN(TestStudentFrm)
#include "tst_studentfrm.moc"

// A student double-clicked for editing, the window closed and opened again
// from the menu (the lists read anew, perhaps changed meanwhile): the form
// still shows the student as loaded, and "修改" leaves the row as it was.
void TestStudentFrm::aStudentShownAgainStaysAsLoaded_data()
{
    QTest::addColumn<bool>("listsChanged");
    QTest::newRow("closed and shown again") << false;
    QTest::newRow("lists changed meanwhile, its school gone from the list") << true;
}

void TestStudentFrm::aStudentShownAgainStaysAsLoaded()
{
    QFETCH(bool, listsChanged);
    // Reads all ten columns, so any field the edit rewrote would differ from stored.
    const auto whole = [] {
        return QueryToStrings(QStringLiteral(
            "select School || '|' || Grade || '|' || StudentName || '|' || StudentPhone || '|' || IDCard || "
            "'|' || Address || '|' || Major || '|' || Teacher || '|' || Classtime || '|' || Classroom "
            "from tb_Student order by Id"));
    };
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Major (Name) values ('书法'), ('钢琴')")));
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Teacher (Name) values ('李老师'), ('王老师')")));
    // Major and teacher exist in their lists, the school is one of init's, and the classroom is
    // stored empty.
    QVERIFY(ExecSql(QStringLiteral(
        "insert into tb_Student (School, Grade, StudentName, StudentPhone, IDCard, Address, Major, Teacher, "
        "Classtime, Classroom) values ('实验一中', '三班', '张三', '138', '110', '北京路', '钢琴', '王老师', "
        "'周六上午', '')")));
    const QStringList stored = whole();
    QWidget owner;
    TfrmStudent* w = TfrmStudent::ShowInstance(&owner);
    waitBound(w);
    doubleClickRow(w, 0);
    QCOMPARE(child<QComboBox>(w, "cbbSchool")->currentText(), QStringLiteral("实验一中"));
    w->close();
    if (listsChanged) {
        // The student's school leaves tb_School and another joins, keeping two schools, and a
        // major is added.
        QVERIFY(ExecSql(QStringLiteral("delete from tb_School where Name = '实验一中'")));
        QVERIFY(ExecSql(QStringLiteral("insert into tb_School (Name) values ('阿城中学')")));
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Major (Name) values ('拉丁舞')")));
    }
    QCOMPARE(TfrmStudent::ShowInstance(&owner), w);
    waitBound(w);
    QCOMPARE(child<QComboBox>(w, "cbbSchool")->count(), 2);
    const QStringList shown = {child<QComboBox>(w, "cbbSchool")->currentText(),
                               child<QComboBox>(w, "cbbGrade")->currentText(),
                               child<QComboBox>(w, "cbbMajor")->currentText(),
                               child<QComboBox>(w, "cbbTeacher")->currentText(),
                               child<QComboBox>(w, "cbbClasstime")->currentText(),
                               child<QComboBox>(w, "cbbClassroom")->currentText()};
    // All six boxes show the student as loaded, including 实验一中 when it is gone from the list, and
    // the empty classroom rather than the preset 201室.
    QCOMPARE(shown, (QStringList{"实验一中", "三班", "钢琴", "王老师", "周六上午", ""}));
    QVERIFY(child<QPushButton>(w, "btnEdit")->isEnabled());
    click(w, "btnEdit");
    QCOMPARE(message(w), QStringLiteral("提示: 修改成功"));
    // All ten columns are unchanged after 修改.
    QCOMPARE(whole(), stored);
    QVERIFY(m_messages->isEmpty());
}
