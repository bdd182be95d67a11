/*
 * Drives the eleven lookup-list windows through the main window's "基础资料" menu, as a user would.
 * Fixture supplies a program folder, a message recorder and a plain-role user, empties tb_Paytype,
 * and builds TfrmMain on the first open(). Tests type into edtName, press Enter or click buttons
 * and grid rows, then compare several things: the status label, grid column 2, the record-count
 * caption, the table's names in pinyin order, and the editor's combo box bound to that list.
 * Data-driven tests run once per kLists entry, selected by index.
 */
#include "WidgetTestSupport.h"

#include "app/MainFrm.h"
#include "data/Database.h"
#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "masterdata/BaseDataFrm.h"
#include "receipts/EditFrm.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

// One lookup list under test. Tests refer to entries by index: 0 school, 2 major, 3 teacher, 4
// classtime, 9 cashier, 10 remark.
struct ListCase
{
    const char* menu;   // entry of "基础资料"
    const char* window; // object name of the list window
    const char* table;
    const char* caption; // window caption and heading of the name column
    const char* box;     // the editor's drop-down box it refills
};

const ListCase kLists[] = {
    {"mniSchool", "frmSchool", "tb_School", "学校信息", "cbbSchool"},
    {"mniGrade", "frmGrade", "tb_Grade", "班级信息", "cbbGrade"},
    {"mniMajor", "frmMajor", "tb_Major", "上课内容", "cbbMajor"},
    {"mniTeacher", "frmTeacher", "tb_Teacher", "上课老师", "cbbTeacher"},
    {"mniClasstime", "frmClasstime", "tb_Classtime", "上课时间", "cbbClasstime"},
    {"mniClassroom", "frmClassroom", "tb_Classroom", "上课地点", "cbbClassroom"},
    {"mniPaytype", "frmPaytype", "tb_Paytype", "付款方式", "cbbPaytype"},
    {"mniAccountant", "frmAccountant", "tb_Accountant", "会计老师", "cbbAccountant"},
    {"mniRecheck", "frmRecheck", "tb_Recheck", "复核老师", "cbbRecheck"},
    {"mniCashier", "frmCashier", "tb_Cashier", "出纳老师", "cbbCashier"},
    {"mniRemark", "frmRemark", "tb_Remark", "备注", "cbbRemark"},
};

// Adds one data row per list, named after its table and carrying its index into kLists.
void addListRows()
{
    QTest::addColumn<int>("list");
    for (int i = 0; i < int(std::size(kLists)); ++i)
        QTest::newRow(kLists[i].table) << i;
}

/// A fresh program folder, its message boxes recorded, and a main window
/// (made on the first open(), so rows written before count) whose
/// "基础资料" entries open the list windows, as a user reaches them.
class Fixture
{
public:
    // folder and recorder are declared before m_case, so they are built before this body runs. The
    // delete below therefore hits the fresh folder's database.
    explicit Fixture(const ListCase& list) : m_case(list)
    {
        // CurrentUser is global state; resetting it keeps a previous test's user from carrying
        // over.
        CurrentUser = TUser();
        CurrentUser.Realname = QStringLiteral("张会计");
        CurrentUser.Power = kRoleUser; // no role is asked for
        // The preset payment types are cleared, so every list starts empty.
        ExecSql(QStringLiteral("delete from tb_Paytype"));
    }

    TempProgramFolder folder;
    MessageRecorder recorder;

    // The main window is made once and kept, so a second open() reaches the same list window.
    // Returns false when the menu entry is missing or disabled, or the window never becomes
    // exposed and active, since key clicks need it focused.
    bool open()
    {
        if (!m_main) {
            m_main = std::make_unique<TfrmMain>();
            m_main->resize(1400, 900);
            m_main->show();
        }
        QAction* entry = m_main->menuAction(QString::fromLatin1(m_case.menu));
        if (!entry || !entry->isEnabled())
            return false;
        entry->trigger();
        m_frm = m_main->findChild<TfrmBaseData*>(QString::fromLatin1(m_case.window));
        return m_frm && QTest::qWaitForWindowExposed(m_frm) && QTest::qWaitForWindowActive(m_frm);
    }

    TfrmBaseData* frm() const { return m_frm; }
    template <typename T> T* child(const char* name) const
    {
        return m_frm->findChild<T*>(QString::fromLatin1(name));
    }
    QLineEdit* name() const { return child<QLineEdit>("edtName"); }
    QTableWidget* grid() const { return child<QTableWidget>("sg"); }
    QString message() const { return child<QLabel>("lblMsg")->text(); }
    QString listCaption() const { return child<QGroupBox>("gbList")->title(); }
    QPushButton* button(const char* objectName) const { return child<QPushButton>(objectName); }
    QComboBox* editorBox() const
    {
        // Reaches into the main window's receipt editor, not the list window, for the box this
        // list refills.
        return m_main->editor()->findChild<QComboBox*>(QString::fromLatin1(m_case.box));
    }

    // Clears the field with a real key press, then inserts the whole text at once, so tabs and
    // 10,000-character strings go in unchanged.
    void type(const QString& text)
    {
        name()->setFocus();
        name()->selectAll();
        QTest::keyClick(name(), Qt::Key_Backspace);
        name()->insert(text);
    }
    void click(const char* objectName) { QTest::mouseClick(button(objectName), Qt::LeftButton); }
    void add(const QString& text)
    {
        type(text);
        // Enter reaches btnAdd because it is the window's default button, which windowLayout
        // checks.
        QTest::keyClick(name(), Qt::Key_Return); // Enter adds
    }
    /// Clicks the grid row showing @p text; false when none shows it.
    bool clickRow(const QString& text)
    {
        // Column 2 holds the name. The click lands on the first matching cell's centre in the
        // viewport, selecting that row as a user would.
        for (int r = 0; r < grid()->rowCount(); ++r) {
            if (grid()->item(r, 2)->text() == text) {
                const QRect cell = grid()->visualItemRect(grid()->item(r, 2));
                QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
                return true;
            }
        }
        return false;
    }
    QStringList gridNames() const
    {
        QStringList out;
        for (int r = 0; r < grid()->rowCount(); ++r)
            out << grid()->item(r, 2)->text();
        return out;
    }
    QStringList tableNames() const
    {
        // Pinyin collation gives the order the grid and the editor's box are expected to show.
        return QueryToStrings(QStringLiteral("select Name from %1 order by Name collate PINYIN")
                                  .arg(QLatin1String(m_case.table)));
    }
    QStringList boxNames() const
    {
        QStringList out;
        for (int i = 0; i < editorBox()->count(); ++i)
            out << editorBox()->itemText(i);
        return out;
    }
    /// The editor's box holds exactly the table's names and still shows
    /// @p shown, what it showed before the list changed.
    bool boxInStep(const QString& shown) const
    {
        // Passing only if the box was refilled with the current names and its shown text did not
        // change.
        return boxNames() == tableNames() && editorBox()->currentText() == shown;
    }

private:
    ListCase m_case;
    std::unique_ptr<TfrmMain> m_main;
    // Stays null until open() finds the list window by its object name.
    TfrmBaseData* m_frm = nullptr;
};

} // namespace

class TestBaseDataFrm : public QObject
{
    Q_OBJECT
private:
    // HOME and XDG_CONFIG_HOME point here, so settings written by the windows stay out of the real
    // user's folders.
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toUtf8());
    }

    void windowLayout_data() { addListRows(); }
    void windowLayout()
    {
        QFETCH(int, list);
        const ListCase& c = kLists[list];
        Fixture f(c);
        QVERIFY(f.open());
        QCOMPARE(f.frm()->windowTitle(), QString::fromUtf8(c.caption));
        QCOMPARE(f.frm()->TableName(), QString::fromLatin1(c.table));
        QCOMPARE(f.listCaption(), QStringLiteral("记录: 0"));
        QCOMPARE(f.grid()->rowCount(), 0);
        QCOMPARE(f.message(), QStringLiteral("提示"));
        QTableWidget* sg = f.grid();
        QCOMPARE(sg->horizontalHeaderItem(0)->text(), QStringLiteral("序号"));
        QCOMPARE(sg->horizontalHeaderItem(1)->text(), QStringLiteral("ID"));
        QCOMPARE(sg->horizontalHeaderItem(2)->text(), QString::fromUtf8(c.caption));
        QCOMPARE(sg->columnWidth(0), 50);
        QVERIFY(sg->isColumnHidden(1));
        // Column 0 is 50 wide and column 1 hidden. Column 2 takes sg's width minus 100 and is
        // recomputed when the window grows by 120.
        QCOMPARE(sg->columnWidth(2), sg->width() - 50 - 50);
        QVERIFY(!f.button("btnEdit")->isEnabled());
        QVERIFY(!f.button("btnDelete")->isEnabled());
        QVERIFY(f.button("btnAdd")->isDefault());
        // The name column follows the window's width.
        f.frm()->resize(f.frm()->width() + 120, f.frm()->height());
        QCOMPARE(sg->columnWidth(2), sg->width() - 50 - 50);
        if (list == 0)
            SaveScreenshot(f.frm(), QStringLiteral("frmSchool_empty"));
        QVERIFY(f.recorder.isEmpty());
    }

    // Closing and choosing the entry again shows the same window. The row inserted while it was
    // closed must appear, so showing reloads the list.
    void sameWindowOnEveryChoice()
    {
        Fixture f(kLists[0]);
        QVERIFY(f.open());
        TfrmBaseData* first = f.frm();
        f.add(QStringLiteral("一中"));
        f.frm()->close();
        QVERIFY(ExecSql(QStringLiteral("insert into tb_School (Name) values ('二中')")));
        QVERIFY(f.open());
        QCOMPARE(f.frm(), first);
        // Showing again reads the list again.
        QCOMPARE(f.gridNames(), f.tableNames());
        QCOMPARE(f.listCaption(), QStringLiteral("记录: 2"));
    }

    // Add, a duplicate in other letter case, rename onto another row's name,
    // delete one, delete all: each step's message, the grid, the buttons and
    // the editor's box of that list.
    void maintainList_data() { addListRows(); }
    void maintainList()
    {
        QFETCH(int, list);
        const ListCase& c = kLists[list];
        Fixture f(c);
        QVERIFY(f.open());

        // Surrounding blanks are trimmed before storing. After adding, the field is empty, the
        // serial column starts at 1 and the caption counts 1.
        f.add(QStringLiteral("  abc  "));
        QCOMPARE(f.message(), QStringLiteral("提示: 增加成功"));
        QCOMPARE(f.tableNames(), QStringList{"abc"}); // stored trimmed
        QCOMPARE(f.name()->text(), QString());
        QCOMPARE(f.gridNames(), QStringList{"abc"});
        QCOMPARE(f.grid()->item(0, 0)->text(), QStringLiteral("1"));
        QCOMPARE(f.listCaption(), QStringLiteral("记录: 1"));
        QVERIFY(f.boxInStep(QString()));

        // The duplicate check ignores letter case, so "ABC" is refused because "abc" exists.
        f.add(QStringLiteral("ABC"));
        QCOMPARE(f.message(), QStringLiteral("提示: 名称已存在 ABC"));
        QCOMPARE(f.tableNames(), QStringList{"abc"});

        f.add(QStringLiteral("张三"));
        f.add(QStringLiteral("Beta"));
        QCOMPARE(f.tableNames().size(), 3);
        // Index 2 of the three names. The box must keep showing it through the later refills.
        f.editorBox()->setCurrentIndex(2); // what was chosen there stays, listed or not
        const QString chosen = f.editorBox()->currentText();
        QVERIFY(!chosen.isEmpty());
        QVERIFY(f.clickRow(QStringLiteral("abc")));
        if (list == 0)
            SaveScreenshot(f.frm(), QStringLiteral("frmSchool"));
        QVERIFY(f.button("btnEdit")->isEnabled());
        QVERIFY(f.button("btnDelete")->isEnabled());
        QCOMPARE(f.name()->text(), QStringLiteral("abc"));

        // Renaming may give a row a name another row bears.
        f.type(QStringLiteral("beta"));
        f.click("btnEdit");
        QCOMPARE(f.message(), QStringLiteral("提示: 修改成功"));
        QCOMPARE(f.tableNames()
                     .filter(QRegularExpression(QStringLiteral("^beta$"),
                                                QRegularExpression::CaseInsensitiveOption))
                     .size(),
                 2);
        // A finished edit clears the selection: both row buttons disable and the field empties.
        QVERIFY(!f.button("btnEdit")->isEnabled());
        QVERIFY(!f.button("btnDelete")->isEnabled());
        QCOMPARE(f.name()->text(), QString());
        QVERIFY(f.boxInStep(chosen));

        QVERIFY(f.clickRow(QStringLiteral("张三")));
        f.click("btnDelete");
        // Deleting asks exactly one confirmation before the row goes.
        QCOMPARE(f.recorder.texts(MessageKind::Confirm), QStringList{ConfirmDeleteOneText()});
        QCOMPARE(f.message(), QStringLiteral("提示: 删除成功"));
        QVERIFY(!f.tableNames().contains(QStringLiteral("张三")));
        QCOMPARE(f.listCaption(), QStringLiteral("记录: 2"));
        QVERIFY(!f.button("btnDelete")->isEnabled());
        QVERIFY(f.boxInStep(chosen));

        f.click("btnDeleteAll");
        QCOMPARE(f.recorder.texts(MessageKind::Confirm).last(), ConfirmDeleteAllText());
        QCOMPARE(f.message(), QStringLiteral("提示: 全部删除成功"));
        QCOMPARE(f.tableNames(), QStringList());
        QCOMPARE(f.listCaption(), QStringLiteral("记录: 0"));
        QVERIFY(f.boxInStep(chosen));
        // After delete-all the box holds no entries.
        QCOMPARE(f.editorBox()->count(), 0);

        // An empty table has nothing to delete.
        f.click("btnDeleteAll");
        QCOMPARE(f.message(), QStringLiteral("提示: 全部删除失败"));
        QCOMPARE(f.recorder.texts(MessageKind::Error), QStringList());
    }

    // Only the list's own box changes: the other ten keep their entries.
    void refreshesOnlyItsOwnBox()
    {
        Fixture f(kLists[0]);
        // This grade row exists before the main window is built, so the grade box loads it on the
        // first open().
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Grade (Name) values ('初一(1)')")));
        QVERIFY(f.open());
        const QString shown = f.editorBox()->currentText();
        // This second grade row comes after the box was filled. Adding a school must not reload
        // the grade box, so it still holds 1.
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Grade (Name) values ('初一(2)')")));
        f.add(QStringLiteral("一中"));
        QVERIFY(f.boxInStep(shown));
        auto* grade = f.editorBox()->window()->findChild<QComboBox*>(QStringLiteral("cbbGrade"));
        QVERIFY(grade);
        QCOMPARE(grade->count(), 1); // not read again
    }

    // Blank-only input includes a tab and U+3000, both refused like an empty name.
    void inputCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "提示: 请填写名称";
        QTest::newRow("blanks only") << "   "
                                     << "提示: 请填写名称";
        QTest::newRow("tab and full-width blank") << "\t　"
                                                  << "提示: 请填写名称";
        // The 255 limit counts characters: 256 CJK characters are refused.
        QTest::newRow("256 characters") << QString(256, QChar(u'字')) << "提示: 名称不能超过255个字符";
        QTest::newRow("10,000 characters")
            << QString(10000, QLatin1Char('x')) << "提示: 名称不能超过255个字符";
    }
    void inputCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Fixture f(kLists[10]);
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Remark (Name) values ('旧的')")));
        QVERIFY(f.open());
        f.add(typed);
        QCOMPARE(f.message(), message);
        // After a refused entry, focus goes back to the name field and the table is unchanged.
        QVERIFY(f.name()->hasFocus());
        QCOMPARE(f.tableNames(), QStringList{"旧的"});
        // Renaming a clicked row checks the same way.
        QVERIFY(f.clickRow(QStringLiteral("旧的")));
        f.type(typed);
        f.click("btnEdit");
        QCOMPARE(f.message(), message);
        QCOMPARE(f.tableNames(), QStringList{"旧的"});
        QVERIFY(f.recorder.isEmpty());
        // The status line keeps the window's size whatever it says.
        QVERIFY(f.frm()->width() < 1000);
    }

    // Quotes and LIKE wildcards are plain characters; 255 characters fit.
    void namesStoredAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("single quote") << "O'Brien";
        QTest::newRow("double quote") << "周\"小\"六";
        QTest::newRow("percent") << "50%";
        QTest::newRow("underscore") << "a_b";
        QTest::newRow("statement text") << "x'); delete from tb_Remark; --";
        QTest::newRow("255 characters") << QString(255, QChar(u'名'));
    }
    void namesStoredAsTyped()
    {
        QFETCH(QString, name);
        Fixture f(kLists[10]);
        // This row contains '%'. Typed names like "a_b" would match it if they were used as LIKE
        // patterns, so the test would catch a false duplicate.
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Remark (Name) values ('a%b')")));
        QVERIFY(f.open());
        const QString shown = f.editorBox()->currentText();
        f.add(name);
        QCOMPARE(f.message(), QStringLiteral("提示: 增加成功"));
        QVERIFY(f.tableNames().contains(name));
        // Two rows means the statement-like text did not delete the seeded row.
        QCOMPARE(f.tableNames().size(), 2);
        // The same again is a duplicate, and a wildcard never stands for another name.
        f.add(name);
        QCOMPARE(f.message(), QStringLiteral("提示: 名称已存在 ") + name);
        QVERIFY(f.boxInStep(shown));
        QVERIFY(f.recorder.isEmpty());
    }

    // btnClean empties the field but keeps the row selected, so Edit still targets 王老师. First it
    // refuses the empty name, then it renames.
    void cleanThenEditRenamesTheClickedRow()
    {
        Fixture f(kLists[3]);
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Teacher (Name) values ('王老师'), ('李老师')")));
        QVERIFY(f.open());
        QVERIFY(f.clickRow(QStringLiteral("王老师")));
        f.click("btnClean");
        QCOMPARE(f.name()->text(), QString());
        QVERIFY(f.button("btnEdit")->isEnabled()); // the buttons keep their state
        f.click("btnEdit");
        QCOMPARE(f.message(), QStringLiteral("提示: 请填写名称"));
        f.type(QStringLiteral("赵老师"));
        f.click("btnEdit");
        QCOMPARE(f.message(), QStringLiteral("提示: 修改成功"));
        QCOMPARE(f.tableNames(), (QStringList{"李老师", "赵老师"}));
    }

    // The recorder answers No: both confirmations appear, the status line stays plain and the row
    // survives.
    void answeringNoDeletesNothing()
    {
        Fixture f(kLists[9]);
        f.recorder.confirmAnswer = false;
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Cashier (Name) values ('钱出纳')")));
        QVERIFY(f.open());
        QVERIFY(f.clickRow(QStringLiteral("钱出纳")));
        f.click("btnDelete");
        f.click("btnDeleteAll");
        QCOMPARE(f.recorder.texts(MessageKind::Confirm),
                 (QStringList{ConfirmDeleteOneText(), ConfirmDeleteAllText()}));
        QCOMPARE(f.message(), QStringLiteral("提示"));
        QCOMPARE(f.tableNames(), QStringList{"钱出纳"});
    }

    // A row deleted elsewhere meanwhile: nothing is affected, which is a failure.
    void rowGoneMeanwhile()
    {
        // The row is deleted behind the window's back. Update and delete then affect no rows,
        // which counts as failure without an error box.
        Fixture f(kLists[2]);
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Major (Name) values ('钢琴')")));
        QVERIFY(f.open());
        QVERIFY(f.clickRow(QStringLiteral("钢琴")));
        QVERIFY(ExecSql(QStringLiteral("delete from tb_Major")));
        f.type(QStringLiteral("舞蹈"));
        f.click("btnEdit");
        QCOMPARE(f.message(), QStringLiteral("提示: 修改失败"));
        f.click("btnDelete");
        QCOMPARE(f.message(), QStringLiteral("提示: 删除失败"));
        QCOMPARE(f.tableNames(), QStringList());
        QCOMPARE(f.recorder.texts(MessageKind::Error), QStringList());
    }

    // A statement that cannot run is reported in the error box and then as
    // the action's failure.
    void databaseErrorReported()
    {
        // Dropping the table makes the insert statement fail. That shows one error box with the
        // marked prefix, then the failure message, and delete-all fails the same way.
        Fixture f(kLists[4]);
        QVERIFY(f.open());
        QSqlQuery drop(Db::Connection());
        QVERIFY(drop.exec(QStringLiteral("drop table tb_Classtime")));
        f.add(QStringLiteral("周六上午"));
        QCOMPARE(f.message(), QStringLiteral("提示: 增加失败"));
        const QStringList errors = f.recorder.texts(MessageKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QStringLiteral("【方法】")), qPrintable(errors.first()));
        f.click("btnDeleteAll");
        QCOMPARE(f.message(), QStringLiteral("提示: 全部删除失败"));
    }
};

QTEST_MAIN(TestBaseDataFrm)
#include "tst_basedatafrm.moc"
