/*
 * Drives the change-password window through its three password boxes and its buttons, then reads
 * the outcome back from tb_User through UserStore and Login. Before each test, init starts a fresh
 * workspace, gives the administrator account the password old'pw and makes that account
 * CurrentUser; cleanup stops the workspace. PasswordWindow opens the window and finds its controls
 * by object name. The data-driven change test pairs what is typed with the expected status label
 * and the password that must be stored afterwards. Further tests cover pressing Enter and pressing
 * twice, a renamed table, and the two ways of closing.
 */
#include "UserFixture.h"
#include "WidgetTestSupport.h"

#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "users/EditPasswordFrm.h"
#include "users/Login.h"
#include "users/UserStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

// The id is looked up by real name on every call, so the check sees the row as it is stored now;
// the error text is dropped and only the match result counts.
bool passwordIs(const QString& name, const QString& password)
{
    QString error;
    return UserStore::PasswordMatches(IdOf(name), password, &error);
}

// Members are initialised in declaration order, so window is fully built before the Child lookups
// below search it; putting window after them would search an unconstructed widget.
struct PasswordWindow
{
    TfrmEditPassword window;
    QLineEdit* oldBox = Child<QLineEdit>(&window, "edtOldPassword");
    QLineEdit* newBox = Child<QLineEdit>(&window, "edtNewPassword");
    QLineEdit* confBox = Child<QLineEdit>(&window, "edtConfPassword");
    QLabel* msg = Child<QLabel>(&window, "lblMsg");

    // The window is shown so that key clicks reach the boxes and Enter reaches the default button.
    PasswordWindow() { window.show(); }
    void fill(const QString& oldPw, const QString& newPw, const QString& conf)
    {
        // Each box is cleared before typing, so fill can be called again on the same window
        // without the new text being appended to the old.
        for (auto [box, text] :
             {std::pair{oldBox, oldPw}, std::pair{newBox, newPw}, std::pair{confBox, conf}}) {
            box->clear();
            QTest::keyClicks(box, text);
        }
    }
    void press() { QTest::mouseClick(Child<QPushButton>(&window, "btnEdit"), Qt::LeftButton); }
};

} // namespace

class TestEditPasswordFrm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Setting the password through UserStore and copying it into CurrentUser gives every test the
    // same known old password; the quote in old'pw makes every row pass a quote through the check.
    void init()
    {
        QVERIFY(m_work.start());
        QString error;
        QVERIFY(UserStore::SetPassword(IdOf(QStringLiteral("系统管理员")), QStringLiteral("old'pw"), &error));
        CurrentUser = TUser{IdOf(QStringLiteral("系统管理员")), QStringLiteral("系统管理员"),
                            QStringLiteral("old'pw"), kRoleUser, kStatusActive};
    }
    void cleanup() { m_work.stop(); }

    // The test checks that btnEdit is the default button;
    // pressingAgainAfterAChangeFindsTheOldPasswordWrong relies on this when it presses Enter.
    void layout()
    {
        PasswordWindow w;
        QCOMPARE(w.window.windowTitle(), QStringLiteral("修改密码"));
        QCOMPARE(w.window.size(), QSize(374, 227));
        for (QLineEdit* box : {w.oldBox, w.newBox, w.confBox})
            QCOMPARE(box->echoMode(), QLineEdit::Password);
        QCOMPARE(w.msg->text(), QStringLiteral("提示"));
        QVERIFY(Child<QPushButton>(&w.window, "btnEdit")->isDefault());
        QCOMPARE(Child<QPushButton>(&w.window, "btnClose")->text(), QStringLiteral("关闭"));
        SaveScreenshot(&w.window, QStringLiteral("editpasswordfrm"));
    }

    // storedAfter is the password that must still match once the button is pressed; every refused
    // row expects old'pw to remain. The second row expects blanks at either end of all three boxes
    // to be dropped, so " old'pw  " matches old'pw and "  new" equals "new ".
    void change_data()
    {
        QTest::addColumn<QString>("oldPw");
        QTest::addColumn<QString>("newPw");
        QTest::addColumn<QString>("conf");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("changed") << "old'pw"
                                 << "new"
                                 << "new"
                                 << "提示: 修改成功，下次登录生效"
                                 << "new";
        QTest::newRow("blanks around every box ignored") << " old'pw  "
                                                         << "  new"
                                                         << "new "
                                                         << "提示: 修改成功，下次登录生效"
                                                         << "new";
        QTest::newRow("wrong old password") << "old"
                                            << "new"
                                            << "new"
                                            << "提示: 旧密码不正确"
                                            << "old'pw";
        // With a wrong old password and differing new ones, only the old-password message is
        // expected, so the old password is checked first.
        QTest::newRow("wrong old password reported before differing new ones") << "bad"
                                                                               << "a"
                                                                               << "b"
                                                                               << "提示: 旧密码不正确"
                                                                               << "old'pw";
        QTest::newRow("new ones differ") << "old'pw"
                                         << "a"
                                         << "b"
                                         << "提示: 两次输入的新密码不相同"
                                         << "old'pw";
        // Typing an empty new password twice is accepted, and the stored password then matches the
        // empty string.
        QTest::newRow("empty new password") << "old'pw"
                                            << ""
                                            << ""
                                            << "提示: 修改成功，下次登录生效"
                                            << "";
        QTest::newRow("quotes and SQL") << "old'pw"
                                        << "x' or '1'='1"
                                        << "x' or '1'='1"
                                        << "提示: 修改成功，下次登录生效"
                                        << "x' or '1'='1";
    }
    void change()
    {
        QFETCH(QString, oldPw);
        QFETCH(QString, newPw);
        QFETCH(QString, conf);
        QFETCH(QString, message);
        QFETCH(QString, storedAfter);
        PasswordWindow w;
        w.fill(oldPw, newPw, conf);
        w.press();
        QCOMPARE(w.msg->text(), message);
        // Whatever the row, the administrator's stored password must match storedAfter, so a
        // refused change leaves old'pw in place.
        QVERIFY(passwordIs(QStringLiteral("系统管理员"), storedAfter));
        // Nobody else's password changed, and the running login keeps its record.
        QVERIFY(passwordIs(kSuperAdmin, QString()));
        QCOMPARE(CurrentUser.Password, QStringLiteral("old'pw"));
        // The boxes keep what was typed.
        QCOMPARE(w.oldBox->text(), oldPw);
        QCOMPARE(w.confBox->text(), conf);
        // No message box of any kind may appear; all feedback goes through the label.
        QVERIFY(m_work.messages().isEmpty());
    }

    // After a successful change old'pw no longer matches, so pressing again with the same boxes is
    // refused; the new password then logs in through Login::FindActiveUser.
    void pressingAgainAfterAChangeFindsTheOldPasswordWrong()
    {
        PasswordWindow w;
        w.fill(QStringLiteral("old'pw"), QStringLiteral("new"), QStringLiteral("new"));
        QTest::keyClick(w.confBox, Qt::Key_Return); // Enter presses "修改"
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 修改成功，下次登录生效"));
        w.press();
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 旧密码不正确"));
        QVERIFY(Login::FindActiveUser(QStringLiteral("系统管理员"), QStringLiteral("new")).has_value());
    }

    // Renaming tb_User makes the old-password lookup fail; the label is expected to show the same
    // text as for a wrong password, while the workspace records exactly one error message.
    void databaseErrorIsReportedAsWrongOldPassword()
    {
        PasswordWindow w;
        QVERIFY(GetQuery(QStringLiteral("alter table tb_User rename to tb_Gone")).isActive());
        w.fill(QStringLiteral("old'pw"), QStringLiteral("n"), QStringLiteral("n"));
        w.press();
        QCOMPARE(w.msg->text(), QStringLiteral("提示: 旧密码不正确"));
        QCOMPARE(m_work.messages().texts(MessageKind::Error).size(), 1);
    }

    // After Close hides the window, it is shown again so that Escape pressed in a box can be
    // checked to hide it as well.
    void closeButtonAndEscapeClose()
    {
        PasswordWindow w;
        QTest::mouseClick(Child<QPushButton>(&w.window, "btnClose"), Qt::LeftButton);
        QVERIFY(!w.window.isVisible());
        w.window.show();
        QTest::keyClick(w.oldBox, Qt::Key_Escape);
        QVERIFY(!w.window.isVisible());
    }

private:
    // Started in init and stopped in cleanup; messages() records the message boxes raised during
    // the current test.
    WindowWorkspace m_work;
};

QTEST_MAIN(TestEditPasswordFrm)
#include "tst_editpasswordfrm.moc"
