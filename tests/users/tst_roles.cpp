/*
 * Puts each guarded action to the role checks as a data-driven table and compares whether the
 * action happened with whether it was expected. roleTable sets CurrentUser from the row's name and
 * role, dispatches on the action string to one helper or straight to CheckRight, then checks the
 * information messages, that no confirmation was asked and the receipt count is unchanged on
 * refusal, and that no error was shown. The helpers open the real windows and set m_fault when a
 * window's state contradicts the outcome; roleTable reports that first. init seeds two receipts so
 * the list actions have rows to act on.
 */
#include "WidgetTestSupport.h"

#include "app/MainFrm.h"
#include "core/DateFormats.h"
#include "core/Shell.h"
#include "data/Records.h"
#include "data/Roles.h"
#include "data/SqlHelpers.h"
#include "grid/DataGrid.h"
#include "grid/GridModel.h"
#include "grid/GridTreeView.h"
#include "grid/GridView.h"
#include "receipts/ListFrm.h"
#include "receipts/ReceiptNoFrm.h"
#include "receipts/ReceiptVoid.h"
#include "users/Login.h"
#include "users/UserFrm.h"
#include "users/UserStore.h"
#include "widgets/RightCheck.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

// Every role check of the program, row by row: each guarded action is asked
// for by an ordinary user and by an administrator (and, where the name is
// what counts, by the account "超级管理员"). Where the window exists it is
// driven through its controls; the rights of windows still to come are
// asked of the one place that decides them.

namespace {

// Returns the first column of the first row, or -1 when there is no row, so a failed count never
// equals a real one.
int count(const QString& sql, const SqlParams& params = {})
{
    QSqlQuery q = GetQuery(sql, params);
    return q.next() ? q.value(0).toInt() : -1;
}

// Adds a receipt header and one detail line dated now; "index" is quoted because it is an SQL
// keyword. A failing QVERIFY returns from this helper only, though the failure is still recorded
// for the running test.
void addReceipt(const QString& no)
{
    QVERIFY(
        ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Total) values (?, ?, ?)"),
                {no, DateTimeToText(QDateTime::currentDateTime()), QStringLiteral("10")}));
    QVERIFY(
        ExecSql(QStringLiteral("insert into tb_ReceiptDetail (ReceiptNO, \"index\", Name) values (?, 1, ?)"),
                {no, QStringLiteral("学费")}));
}

// Installed by initTestCase through SetShellOpener, so requests the windows make to the shell
// opener do nothing during the tests.
void ignoreOpen(const QString&) {}

} // namespace

class TestRoles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { SetShellOpener(ignoreOpen); }
    void init();
    void cleanup();
    void roleTable_data();
    void roleTable();

private:
    // Each asks for one guarded action and returns whether it happened.
    bool login(const QString& status);
    bool userMenu();
    bool addUser();
    bool changeSuperAdministrator();
    bool receiptList(const QString& action);
    bool saveNumbering();

    WindowWorkspace m_work;
    QString m_fault; ///< set by a helper whose window contradicts itself
};

void TestRoles::init()
{
    QVERIFY(m_work.start());
    // Cleared for each row, so a contradiction found in one row is not reported against the next.
    m_fault.clear();
    addReceipt(QStringLiteral("R001"));
    addReceipt(QStringLiteral("R002"));
}

void TestRoles::cleanup()
{
    m_work.stop();
}

void TestRoles::roleTable_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("power");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("refusal"); // the information box; "" when refused silently

    const QString ordinary = QStringLiteral("张三");
    const QString admin = QStringLiteral("系统管理员");
    const QString deleteData = QStringLiteral("只有管理员才能删除数据");
    // Each call adds three rows. The ordinary user gets !adminOnly and the refusal text, the
    // administrator is always allowed, and the administrator's name with a blank after the role
    // falls back to the ordinary case. For example, both("mniVoid", true, ...) expects a refusal
    // with the void message for 张三 and for "role ", and success for the administrator.
    auto both = [&](const char* action, bool adminOnly, const QString& refusal) {
        const QString a = QString::fromLatin1(action);
        QTest::addRow("%s: ordinary user", action) << a << ordinary << kRoleUser << !adminOnly << refusal;
        QTest::addRow("%s: administrator", action) << a << admin << kRoleAdmin << true << QString();
        // Roles compare exactly: a role with blanks or another case is no role.
        QTest::addRow("%s: role with a trailing blank", action)
            << a << admin << kRoleAdmin + QLatin1Char(' ') << !adminOnly << refusal;
    };
    QTest::newRow("login: active account") << "login:有效" << ordinary << kRoleUser << true << QString();
    // The inactive account is given the administrator role, so this row checks that the role does
    // not outweigh the status.
    QTest::newRow("login: inactive account") << "login:失效" << ordinary << kRoleAdmin << false << QString();
    // The user menu goes by name rather than role: kSuperAdmin with an ordinary role gets it,
    // while 系统管理员 with the administrator role does not.
    QTest::newRow("user menu: super administrator, ordinary role")
        << "userMenu" << kSuperAdmin << kRoleUser << true << QString();
    QTest::newRow("user menu: another administrator")
        << "userMenu" << admin << kRoleAdmin << false << QString();
    QTest::newRow("user menu: ordinary user") << "userMenu" << ordinary << kRoleUser << false << QString();
    both("addUser", true, QString());
    // The super administrator's row is expected to stay locked even for that account itself.
    QTest::newRow("super administrator row: as super administrator")
        << "changeSuperAdministrator" << kSuperAdmin << kRoleAdmin << false << QString();
    QTest::newRow("super administrator row: as ordinary user")
        << "changeSuperAdministrator" << ordinary << kRoleUser << false << QString();
    both("mniDeleteSelected", true, deleteData);
    both("mniDeleteAll", true, deleteData);
    both("mniVoid", true, QStringLiteral("只有管理员才能作废收据"));
    both("mniUnvoid", true, QStringLiteral("只有管理员才能取消作废"));
    both("correctReceipt", true, QStringLiteral("只有管理员才能修改收据"));
    both("saveNumbering", true, QStringLiteral("只有管理员才能修改收据单号"));
    both("deleteStudents", true, deleteData);
    both("deleteProducts", true, deleteData);
    both("restoreData", true, QStringLiteral("只有管理员才能还原数据"));
}

void TestRoles::roleTable()
{
    QFETCH(QString, action);
    QFETCH(QString, name);
    QFETCH(QString, power);
    QFETCH(bool, allowed);
    QFETCH(QString, refusal);
    // Each row replaces CurrentUser with the fixed id "2", the row's name and role, an empty
    // password and active status.
    CurrentUser = TUser{QStringLiteral("2"), name, QString(), power, kStatusActive};

    // The receipt count is taken beforehand, so a refused row can be shown to have deleted
    // nothing.
    const int receipts = count(QStringLiteral("select count(*) from tb_ReceiptMain"));
    bool happened = false;
    // mid(6) drops the six characters of "login:", leaving 有效 or 失效 as the status passed to login.
    if (action.startsWith(QLatin1String("login:")))
        happened = login(action.mid(6));
    else if (action == QLatin1String("userMenu"))
        happened = userMenu();
    else if (action == QLatin1String("addUser"))
        happened = addUser();
    else if (action == QLatin1String("changeSuperAdministrator"))
        happened = changeSuperAdministrator();
    else if (action.startsWith(QLatin1String("mni")) || action == QLatin1String("correctReceipt"))
        happened = receiptList(action);
    else if (action == QLatin1String("saveNumbering"))
        happened = saveNumbering();
    else if (action == QLatin1String("deleteStudents"))
        happened = CheckRight(CurrentUser, Right::DeleteStudents);
    else if (action == QLatin1String("deleteProducts"))
        happened = CheckRight(CurrentUser, Right::DeleteProducts);
    else if (action == QLatin1String("restoreData"))
        happened = CheckRight(CurrentUser, Right::RestoreData);
    else
        QFAIL(qPrintable(action));

    QVERIFY2(m_fault.isEmpty(), qPrintable(m_fault));
    QCOMPARE(happened, allowed);
    if (!allowed) {
        // On refusal exactly one information box with the expected text must appear, or none when
        // refusal is empty.
        QCOMPARE(m_work.messages().texts(MessageKind::Info),
                 refusal.isEmpty() ? QStringList() : QStringList{refusal});
        // Refused before anything is asked or changed.
        QVERIFY(m_work.messages().texts(MessageKind::Confirm).isEmpty());
        QCOMPARE(count(QStringLiteral("select count(*) from tb_ReceiptMain")), receipts);
    } else {
        QVERIFY(m_work.messages().texts(MessageKind::Info).isEmpty());
    }
    QVERIFY(m_work.messages().texts(MessageKind::Error).isEmpty());
}

bool TestRoles::login(const QString& status)
{
    QString error;
    // If AddUser does not report Done, the row counts as not happened before any login is tried.
    if (UserStore::AddUser(TFUser{{}, QStringLiteral("王五"), QStringLiteral("pw"), kRoleUser, status},
                           &error) != UserStore::Outcome::Done)
        return false;
    const bool listed = Login::ActiveUserNames().contains(QStringLiteral("王五"));
    const bool loggedIn = Login::FindActiveUser(QStringLiteral("王五"), QStringLiteral("pw")).has_value();
    // The name list and the login lookup must agree on the new account; any disagreement is kept
    // as a fault, and success needs both.
    if (listed != loggedIn)
        m_fault = QStringLiteral("listed and login disagree");
    return listed && loggedIn;
}

bool TestRoles::userMenu()
{
    TfrmMain main;
    QAction* entry = main.menuAction(QStringLiteral("mniUser"));
    // Calling mniSystemClick directly checks the handler's own guard, even when the menu entry is
    // hidden.
    main.mniSystemClick(1); // also when asked for without the menu
    const bool opened = main.findChild<TfrmUser*>() != nullptr;
    // The entry's visibility must match whether a TfrmUser child appeared, and an entry whose
    // window opened must also be enabled.
    if (entry->isVisible() != opened || (opened && !entry->isEnabled()))
        m_fault = QStringLiteral("menu entry and window disagree");
    return entry->isVisible() && opened;
}

// Allowed only if the Add button was enabled on show and the press inserted 新人. A press that is
// refused must also leave the button disabled.
bool TestRoles::addUser()
{
    TfrmUser window;
    window.show();
    auto* add = Child<QPushButton>(&window, "btnAdd");
    const bool enabledOnShow = add->isEnabled();
    Child<QLineEdit>(&window, "edtRealname")->setText(QStringLiteral("新人"));
    // A button enabled before the role changed is still refused when pressed.
    add->setEnabled(true);
    QTest::mouseClick(add, Qt::LeftButton);
    const bool added = count(QStringLiteral("select count(*) from tb_User where Realname = ?"),
                             {QStringLiteral("新人")}) == 1;
    if (!added && add->isEnabled())
        m_fault = QStringLiteral("a refused add left the button enabled");
    return added && enabledOnShow;
}

bool TestRoles::changeSuperAdministrator()
{
    TfrmUser window;
    window.show();
    auto* sg = Child<QTableWidget>(&window, "sg");
    for (int r = 0; r < sg->rowCount(); ++r) {
        // Column 2 holds the real name; clicking the centre of that cell selects the super
        // administrator's row.
        if (sg->item(r, 2)->text() == kSuperAdmin)
            QTest::mouseClick(sg->viewport(), Qt::LeftButton, {},
                              sg->visualItemRect(sg->item(r, 2)).center());
    }
    if (Child<QLineEdit>(&window, "edtRealname")->text() != kSuperAdmin)
        m_fault = QStringLiteral("the row of the super administrator was not selected");
    // Counts as happened if any editor or the delete button remains enabled; both table rows for
    // this action expect none of them to be.
    return Child<QLineEdit>(&window, "edtRealname")->isEnabled() ||
           Child<QComboBox>(&window, "cbbPower")->isEnabled() ||
           Child<QComboBox>(&window, "cbbStatus")->isEnabled() ||
           Child<QPushButton>(&window, "btnDelete")->isEnabled();
}

bool TestRoles::receiptList(const QString& action)
{
    TfrmList list;
    list.resize(1000, 600);
    list.show();
    // Waits up to 10000 ms for the grid to finish binding, since clicking rows before that would
    // find nothing to select.
    if (!QTest::qWaitFor([&] { return !list.grid()->view()->isBinding(); }, 10000)) {
        m_fault = QStringLiteral("the list did not load");
        return false;
    }
    QTreeView* rows = list.grid()->rows();
    // Column 1 of the first row is clicked to select a receipt, which the following menu actions
    // then act on.
    const QPoint at = rows->visualRect(list.grid()->model()->index(0, 1)).center();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
    const int before = count(QStringLiteral("select count(*) from tb_ReceiptMain"));
    if (action == QLatin1String("correctReceipt")) {
        QSignalSpy open(&list, &TfrmList::openReceiptRequested);
        // A double-click followed by a release is sent; the correction counts as allowed only if
        // openReceiptRequested fired exactly once.
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(rows->viewport(), Qt::LeftButton, {}, at);
        return open.count() == 1;
    }
    if (action == QLatin1String("mniVoid") || action == QLatin1String("mniUnvoid")) {
        const QString no = list.currentReceiptNo();
        const bool voiding = action == QLatin1String("mniVoid");
        // For mniUnvoid the receipt is first set to the void status, so that there is something to
        // undo.
        if (!voiding && !ExecSql(QStringLiteral("update tb_ReceiptMain set Status = ? where ReceiptNO = ?"),
                                 {ReceiptVoid::kVoidStatus, no}))
            m_fault = QStringLiteral("the receipt could not be made void first");
        // reasonAnswer supplies the text given back when the void actions ask for a reason.
        m_work.messages().reasonAnswer = QStringLiteral("核对后处理");
        Child<QAction>(list.popupMenu(), action.toLatin1().constData())->trigger();
        // Success means the void state matches the aim: void after mniVoid, not void after
        // mniUnvoid.
        return ReceiptVoid::IsVoid(no) == voiding;
    }
    Child<QAction>(list.popupMenu(), action.toLatin1().constData())->trigger();
    // The delete actions count as done only when tb_ReceiptMain lost rows compared with the count
    // before.
    return count(QStringLiteral("select count(*) from tb_ReceiptMain")) < before;
}

bool TestRoles::saveNumbering()
{
    TfrmReceiptNo dialog;
    dialog.show();
    auto* counter = Child<QLineEdit>(&dialog, "edtBeginNum");
    counter->setText(QStringLiteral("555"));
    QTest::mouseClick(Child<QPushButton>(&dialog, "btnSave"), Qt::LeftButton);
    // Saving counts as done when exactly one tb_ReceiptNO row holds the typed begin number 555.
    return count(QStringLiteral("select count(*) from tb_ReceiptNO where BeginNum = ?"),
                 {QStringLiteral("555")}) == 1;
}

QTEST_MAIN(TestRoles)
#include "tst_roles.moc"
