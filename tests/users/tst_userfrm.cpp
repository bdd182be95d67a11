/*
 * Drives the user-management window through its real widgets and checks both what it shows and
 * what ends up in the account store. Each test starts a fresh WindowWorkspace in init(), signs in
 * as the super administrator, and adds one ordinary account and one administrator, so four
 * accounts are present. UserWindow wraps one shown TfrmUser and looks up its controls by object
 * name. The tests type, click rows and press buttons through QTest, then compare the message
 * label, the table columns, the enabled controls and the stored rows. Store checks go through
 * UserStore and the fixture helpers, not through the window.
 */
#include "UserFixture.h"
#include "WidgetTestSupport.h"

#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "users/UserFrm.h"
#include "users/UserStore.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

namespace {

// Name, role and state of the account named @p name; empty when there is none.
QStringList stored(const QString& name)
{
    // IdOf resolves the name first. The result is compared as three fields (name, role, state),
    // and a deleted account compares as an empty list.
    return StoredUser(IdOf(name));
}

/// The window on screen with its controls.
struct UserWindow
{
    // Declared first so that it is constructed before the constructor body looks the pointers
    // below up among its children.
    TfrmUser window;
    // Columns follow the headings checked in layoutAndTexts: 0 row number, 1 hidden id, 2 user
    // name, 3 role, 4 state.
    QTableWidget* sg;
    QLineEdit* name;
    QLineEdit* password;
    QLineEdit* confirm;
    QComboBox* power;
    QComboBox* status;
    QLabel* msg;

    UserWindow()
    {
        sg = Child<QTableWidget>(&window, "sg");
        name = Child<QLineEdit>(&window, "edtRealname");
        password = Child<QLineEdit>(&window, "edtPassword");
        confirm = Child<QLineEdit>(&window, "edtConfPassword");
        power = Child<QComboBox>(&window, "cbbPower");
        status = Child<QComboBox>(&window, "cbbStatus");
        msg = Child<QLabel>(&window, "lblMsg");
        // Showing the window is what fills the table, as showingReloadsAndEscapeCloses shows, so
        // the table has rows only after this call.
        window.show();
    }
    QPushButton* button(const char* name) { return Child<QPushButton>(&window, name); }
    void press(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // Types Latin text key by key; other text (which key events cannot carry
    // here) is entered as an input method would.
    void type(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        // A single character at or above 0x80 sends the whole text through insert(). For example,
        // "张三" fails the test on its first character, while "O'Brien \"x\"" is typed key by key.
        bool latin = true;
        for (QChar c : text)
            latin = latin && c.unicode() < 0x80;
        if (latin)
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
    }
    // Reads one table column top to bottom. Missing cells are given as empty strings, so the
    // result always has rowCount() entries.
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < sg->rowCount(); ++r)
            out << (sg->item(r, c) ? sg->item(r, c)->text() : QString());
        return out;
    }
    void clickRow(const QString& realname)
    {
        // Looks the row up by the user-name column. indexOf gives -1 when the name is absent, and
        // that is reported with the name as the failure text.
        const int row = static_cast<int>(column(2).indexOf(realname));
        QVERIFY2(row >= 0, qPrintable(realname));
        // visualItemRect is in viewport coordinates, so the click goes to the viewport at the
        // centre of the name cell. This is the same path a user's click takes to select the row.
        QTest::mouseClick(sg->viewport(), Qt::LeftButton, {}, sg->visualItemRect(sg->item(row, 2)).center());
    }
    // Order is name box, role box, state box, then Add, Edit and Delete. Every expected list in
    // the tests follows this order. The password boxes are not part of it.
    QList<bool> enabled()
    {
        return {name->isEnabled(),
                power->isEnabled(),
                status->isEnabled(),
                button("btnAdd")->isEnabled(),
                button("btnEdit")->isEnabled(),
                button("btnDelete")->isEnabled()};
    }
};

// Adds an active account through the store, not the form, with "pw" as the default password. The
// later password checks in the tests rely on that value.
void addAccount(const QString& name, const QString& power, const QString& password = QStringLiteral("pw"))
{
    QString error;
    QCOMPARE(UserStore::AddUser(TFUser{{}, name, password, power, kStatusActive}, &error),
             UserStore::Outcome::Done);
}

} // namespace

class TestUserFrm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Each test gets its own workspace, so accounts added or changed by one test are gone in
        // the next.
        QVERIFY(m_work.start());
        // The window is used as the super administrator with the administrator role; the note on
        // the form says only that account may open it.
        CurrentUser = TUser{IdOf(kSuperAdmin), kSuperAdmin, QString(), kRoleAdmin, kStatusActive};
        addAccount(QStringLiteral("张三"), kRoleUser);
        addAccount(QStringLiteral("admin"), kRoleAdmin);
    }
    void cleanup() { m_work.stop(); }

    void layoutAndTexts()
    {
        UserWindow w;
        QCOMPARE(w.window.windowTitle(), QStringLiteral("用户管理"));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(w.window.size(), QSize(794, 607));
        QCOMPARE(w.window.minimumSize(), w.window.maximumSize());
        QCOMPARE(
            Child<QLabel>(&w.window, "lblNote")->text(),
            QStringLiteral(
                "1、只有【超级管理员】才能进入到本界面\r\n2、只有【管理员】权限才能删除记录、还原数据\r\n"
                "3、普通用户无权限删除记录"));
        QCOMPARE(Child<QGroupBox>(&w.window, "gbEdit")->title(), QStringLiteral("编辑"));
        QCOMPARE(w.password->echoMode(), QLineEdit::Password);
        QCOMPARE(w.confirm->echoMode(), QLineEdit::Password);
        // Index 0 of the role box is the administrator role and index 1 the ordinary role. The add
        // and edit tests choose roles by these indexes.
        QCOMPARE(w.power->currentText(), kRoleAdmin);
        QCOMPARE(w.power->count(), 2);
        QCOMPARE(w.power->itemText(1), kRoleUser);
        QVERIFY(!w.power->isEditable());
        QCOMPARE(w.status->currentText(), kStatusActive);
        QCOMPARE(w.status->itemText(1), kStatusDisabled);
        QCOMPARE(w.msg->text(), QStringLiteral("提示"));
        QCOMPARE(w.button("btnCancel")->text(), QStringLiteral("取消"));
        QCOMPARE(w.button("btnDelete")->text(), QStringLiteral("删除"));
        QCOMPARE(w.button("btnEdit")->text(), QStringLiteral("修改"));
        QCOMPARE(w.button("btnAdd")->text(), QStringLiteral("增加"));
        // First showing: every button enabled for an administrator.
        QCOMPARE(w.enabled(), QList<bool>({true, true, true, true, true, true}));

        QStringList headings;
        for (int c = 0; c < w.sg->columnCount(); ++c)
            headings << w.sg->horizontalHeaderItem(c)->text();
        QCOMPARE(headings, QStringList({"序号", "ID", "用户名", "权限", "状态"}));
        // The id column is present but hidden. The edit and delete tests still read the id from
        // it.
        QVERIFY(w.sg->isColumnHidden(1));
        QCOMPARE(w.sg->columnWidth(0), 60);
        QCOMPARE(w.sg->columnWidth(2), 200);
        QCOMPARE(w.sg->rowHeight(0), 30);
        QCOMPARE(w.sg->selectionBehavior(), QAbstractItemView::SelectRows);
        SaveScreenshot(&w.window, QStringLiteral("userfrm"));
    }

    void listShowsAccountsWithoutPasswords()
    {
        QString error;
        // Gives the administrator account a known password so that neither it nor a hash can
        // appear in any cell.
        QVERIFY(UserStore::SetPassword(IdOf(QStringLiteral("admin")), QStringLiteral("visible?"), &error));
        UserWindow w;
        QCOMPARE(Child<QGroupBox>(&w.window, "gbList")->title(), QStringLiteral("用户: 4"));
        // Rows are the two accounts from the workspace followed by the two added in init(). The
        // group title counts them.
        QCOMPARE(w.column(0), QStringList({"1", "2", "3", "4"}));
        QCOMPARE(w.column(2), QStringList({"超级管理员", "系统管理员", "张三", "admin"}));
        QCOMPARE(w.column(3), QStringList({"管理员", "管理员", "普通用户", "管理员"}));
        QCOMPARE(w.column(1).at(2), IdOf(QStringLiteral("张三")));
        for (int c = 0; c < w.sg->columnCount(); ++c) {
            for (const QString& text : w.column(c))
                QVERIFY(!text.contains(QStringLiteral("visible?")) &&
                        !text.contains(QStringLiteral("$argon")));
        }
    }

    void add_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("added");
        QTest::newRow("new account") << "李四"
                                     << "abc"
                                     << "abc"
                                     << "提示: 增加成功" << true;
        QTest::newRow("passwords differ") << "李四"
                                          << "abc"
                                          << "abd"
                                          << "提示: 两次输入的密码不相同" << false;
        // Both boxes are trimmed before comparing, so this row is added. The password then stored
        // is "abc", as the trimmed check in add() confirms.
        QTest::newRow("passwords differ only by blanks around them") << "李四"
                                                                     << " abc"
                                                                     << "abc  "
                                                                     << "提示: 增加成功" << true;
        // The name check ignores letter case, so "Admin" collides with the "admin" added in
        // init(). The message repeats the name as typed.
        QTest::newRow("name taken in other letter case") << "Admin"
                                                         << ""
                                                         << ""
                                                         << "提示: 用户名已存在:Admin" << false;
        // The name is trimmed before the check, so this collides with "张三" and the message shows
        // the trimmed name.
        QTest::newRow("name with blanks around an existing one") << "  张三 "
                                                                 << ""
                                                                 << ""
                                                                 << "提示: 用户名已存在:张三" << false;
        QTest::newRow("quotes in the name") << "O'Brien \"x\""
                                            << "'"
                                            << "'"
                                            << "提示: 增加成功" << true;
        // With every box empty, the message is about the name; empty password boxes alone count as
        // matching.
        QTest::newRow("empty name and password") << ""
                                                 << ""
                                                 << ""
                                                 << "提示: 请填写用户名" << false;
        QTest::newRow("blank name") << "   "
                                    << "abc"
                                    << "abc"
                                    << "提示: 请填写用户名" << false;
    }
    void add()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(bool, added);
        UserWindow w;
        w.type(w.name, name);
        w.type(w.password, password);
        w.type(w.confirm, confirm);
        // Index 1 selects the ordinary role, so an added account is expected with that role and
        // the active state.
        w.power->setCurrentIndex(1);
        const int before = UserCount();
        w.press("btnAdd");
        QCOMPARE(w.msg->text(), message);
        QCOMPARE(UserCount(), before + (added ? 1 : 0));
        if (added) {
            // The store keeps the trimmed name, for example "李四" for "李四" and "O'Brien \"x\""
            // unchanged.
            QCOMPARE(stored(name.trimmed()), QStringList({name.trimmed(), kRoleUser, kStatusActive}));
            QString error;
            QVERIFY(UserStore::PasswordMatches(IdOf(name.trimmed()), password.trimmed(), &error));
            QVERIFY(w.column(2).contains(name.trimmed()));
            // The form is cleared for the next account.
            QVERIFY(w.name->text().isEmpty() && w.password->text().isEmpty() && w.confirm->text().isEmpty());
            QCOMPARE(w.power->currentIndex(), 0);
            // After a successful add the form returns to its no-row state: Add is enabled, and
            // Edit and Delete are not.
            QCOMPARE(w.enabled(), QList<bool>({true, true, true, true, false, false}));
        } else {
            QCOMPARE(w.name->text(), name); // kept for correcting
        }
        // No row, whether it succeeds or fails, leaves anything in the workspace's message list.
        QVERIFY(m_work.messages().isEmpty());
    }

    void veryLongNameIsStoredWhole()
    {
        UserWindow w;
        // 10000 copies of one CJK character. setText is used because type() would insert it
        // anyway, and typing key by key would be slow.
        const QString name(10000, QChar(0x540D));
        w.name->setText(name);
        w.press("btnAdd");
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 增加成功"));
        QCOMPARE(stored(name).value(0), name);
        // The new account makes five rows, which shows the list was reloaded after the add.
        QCOMPARE(Child<QGroupBox>(&w.window, "gbList")->title(), QStringLiteral("用户: 5"));
    }

    void rowClickFillsFormAndProtectsSuperAdministrator()
    {
        UserWindow w;
        w.clickRow(QStringLiteral("张三"));
        QCOMPARE(w.name->text(), QStringLiteral("张三"));
        QCOMPARE(w.power->currentText(), kRoleUser);
        // Selecting an ordinary account turns Add off and Edit and Delete on.
        QCOMPARE(w.enabled(), QList<bool>({true, true, true, false, true, true}));
        w.clickRow(kSuperAdmin);
        QCOMPARE(w.name->text(), kSuperAdmin);
        // For the super administrator only Edit stays on. Its name, role and state are locked, and
        // it cannot be deleted.
        QCOMPARE(w.enabled(), QList<bool>({false, false, false, false, true, false}));
        SaveScreenshot(&w.window, QStringLiteral("userfrm-superadmin"));

        // Its password can still be changed.
        w.type(w.password, QStringLiteral("root pw"));
        w.type(w.confirm, QStringLiteral("root pw"));
        w.press("btnEdit");
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 修改成功"));
        // The edit changes only the password; the name, administrator role and active state are
        // unchanged.
        QCOMPARE(stored(kSuperAdmin), QStringList({kSuperAdmin, kRoleAdmin, kStatusActive}));
        QString error;
        QVERIFY(UserStore::PasswordMatches(IdOf(kSuperAdmin), QStringLiteral("root pw"), &error));
        QCOMPARE(w.enabled(), QList<bool>({true, true, true, true, false, false}));
    }

    void edit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("passwordAfter");
        // Every row sets the role to administrator (index 0) and the state to disabled (index 1)
        // before Edit. Successful rows therefore expect those values, and refused rows keep the
        // ordinary, active record.
        QTest::newRow("role and state only: the password stays")
            << "张三"
            << ""
            << ""
            << "提示: 修改成功" << QStringList{"张三", "管理员", "失效"} << "pw";
        // The confirm box differs only by surrounding blanks, so the two match and "new pw" is
        // stored.
        QTest::newRow("new password")
            << "张三"
            << "new pw"
            << " new pw "
            << "提示: 修改成功" << QStringList{"张三", "管理员", "失效"} << "new pw";
        QTest::newRow("passwords differ")
            << "张三"
            << "a"
            << "b"
            << "提示: 两次输入的密码不相同" << QStringList{"张三", "普通用户", "有效"} << "pw";
        QTest::newRow("name emptied")
            << ""
            << ""
            << ""
            << "提示: 请填写用户名" << QStringList{"张三", "普通用户", "有效"} << "pw";
        // The super administrator's name is reserved. Trying to rename to it gives its own
        // message, separate from the duplicate-name one.
        QTest::newRow("renamed to the super administrator")
            << "超级管理员"
            << ""
            << ""
            << "提示: “超级管理员”这个用户名已被占用，不能改用" << QStringList{"张三", "普通用户", "有效"}
            << "pw";
        // "ADMIN" matches the "admin" account from init() when letter case is ignored.
        QTest::newRow("renamed to another account's name")
            << "ADMIN"
            << ""
            << ""
            << "提示: 用户名已存在:ADMIN" << QStringList{"张三", "普通用户", "有效"} << "pw";
    }
    void edit()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        QFETCH(QString, passwordAfter);
        // The id is read before the edit so the record can be found even after a successful
        // rename.
        const QString id = IdOf(QStringLiteral("张三"));
        UserWindow w;
        w.clickRow(QStringLiteral("张三"));
        w.type(w.name, name);
        w.type(w.password, password);
        w.type(w.confirm, confirm);
        w.power->setCurrentIndex(0);
        w.status->setCurrentIndex(1);
        w.press("btnEdit");
        QCOMPARE(w.msg->text(), message);
        QCOMPARE(StoredUser(id), after);
        QString error;
        // Empty password boxes keep "pw" from addAccount; only a matching pair replaces it.
        QVERIFY(UserStore::PasswordMatches(id, passwordAfter, &error));
    }

    // A password typed while one account was selected never reaches another.
    void rowClickClearsThePasswordBoxes()
    {
        UserWindow w;
        w.clickRow(QStringLiteral("张三"));
        w.type(w.password, QStringLiteral("secret"));
        w.type(w.confirm, QStringLiteral("secret"));
        // Selecting another row must empty both password boxes; otherwise "secret" would be saved
        // onto "admin" by the Edit below.
        w.clickRow(QStringLiteral("admin"));
        QVERIFY(w.password->text().isEmpty());
        QVERIFY(w.confirm->text().isEmpty());
        w.status->setCurrentIndex(1);
        w.press("btnEdit");
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 修改成功"));
        QCOMPARE(stored(QStringLiteral("admin")), QStringList({"admin", kRoleAdmin, kStatusDisabled}));
        QString error;
        QVERIFY(UserStore::PasswordMatches(IdOf(QStringLiteral("admin")), QStringLiteral("pw"), &error));
        // Neither account's password changed: the edit on "admin" only disabled it, and "张三" was
        // never saved.
        QVERIFY(UserStore::PasswordMatches(IdOf(QStringLiteral("张三")), QStringLiteral("pw"), &error));
    }

    void editOrDeleteBeforeAnyRowFails()
    {
        // At first showing Edit and Delete are enabled even though no row is selected. Pressing
        // them reports failure and the account count stays the same.
        UserWindow w;
        const int before = UserCount();
        w.press("btnEdit");
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 修改失败"));
        w.press("btnDelete");
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 删除失败"));
        QCOMPARE(UserCount(), before);
    }

    void deleteAsksNothing()
    {
        UserWindow w;
        w.clickRow(QStringLiteral("张三"));
        w.press("btnDelete");
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 删除成功"));
        // The delete happens on the first press, and nothing is recorded in the workspace's
        // message list.
        QVERIFY(m_work.messages().isEmpty());
        QVERIFY(stored(QStringLiteral("张三")).isEmpty());
        QVERIFY(!w.column(2).contains(QStringLiteral("张三")));
        QCOMPARE(w.enabled(), QList<bool>({true, true, true, true, false, false}));
    }

    void lastActiveAdministratorIsKept_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("deleted") << true;
        QTest::newRow("disabled") << false;
    }
    void lastActiveAdministratorIsKept()
    {
        QFETCH(bool, deleting);
        // Demotes every account except "admin", including the super administrator, so "admin" is
        // the only active administrator left.
        QVERIFY(ExecSql(QStringLiteral("update tb_User set Power = ? where Realname <> ?"),
                        {kRoleUser, QStringLiteral("admin")}));
        UserWindow w;
        w.clickRow(QStringLiteral("admin"));
        if (!deleting)
            w.status->setCurrentIndex(1);
        w.press(deleting ? "btnDelete" : "btnEdit");
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 至少要保留一个有效的管理员帐号"));
        // Both deleting and disabling are refused, and the stored record is unchanged.
        QCOMPARE(stored(QStringLiteral("admin")), QStringList({"admin", kRoleAdmin, kStatusActive}));
    }

    void cancelClearsForm()
    {
        UserWindow w;
        w.clickRow(QStringLiteral("张三"));
        w.type(w.password, QStringLiteral("x"));
        w.press("btnCancel");
        QVERIFY(w.name->text().isEmpty() && w.password->text().isEmpty());
        // Cancel resets the role box to index 0, the administrator role, and returns to the no-row
        // state.
        QCOMPARE(w.power->currentText(), kRoleAdmin);
        QCOMPARE(w.enabled(), QList<bool>({true, true, true, true, false, false}));
        // The click reaches a disabled button and does nothing, so "张三" keeps all three stored
        // fields.
        w.press("btnDelete"); // disabled: nothing happens
        QCOMPARE(stored(QStringLiteral("张三")).size(), 3);
    }

    void showingReloadsAndEscapeCloses()
    {
        UserWindow w;
        // Added through the store while the window is open; the table does not pick it up until it
        // is shown again.
        addAccount(QStringLiteral("后来"), kRoleUser);
        QVERIFY(!w.column(2).contains(QStringLiteral("后来")));
        // Escape on a box in the form hides the window without destroying it, so it can be shown
        // again.
        QTest::keyClick(w.name, Qt::Key_Escape);
        QVERIFY(!w.window.isVisible());
        w.window.show();
        QVERIFY(w.column(2).contains(QStringLiteral("后来")));
    }

private:
    WindowWorkspace m_work;
};

// QTEST_MAIN creates the application object that widgets need.
QTEST_MAIN(TestUserFrm)
#include "tst_userfrm.moc"
