/*
 * Drives the login dialog against a fresh program folder in each test. It covers the name the
 * dialog proposes, the name and password pairs it accepts, what it says and keeps after a refusal,
 * and the ways to cancel. It also covers a corrupt database file, an unreachable server and an
 * unusable configuration file. LoginDialog bundles the dialog with its two inputs. CurrentUser is
 * a global that the dialog fills, so init resets it before every test.
 */
#include "WidgetTestSupport.h"

#include "app/LoginFrm.h"
#include "app/SqlServerFrm.h"
#include "data/PasswordHash.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "data/SqlHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Finds the name box and the password field by object name before showing the dialog; if a widget
// is renamed, its pointer stays null.
struct LoginDialog
{
    TfrmLogin dialog;
    QComboBox* name = nullptr;
    QLineEdit* password = nullptr;
    LoginDialog()
    {
        name = dialog.findChild<QComboBox*>(QStringLiteral("cbbRealname"));
        password = dialog.findChild<QLineEdit*>(QStringLiteral("edtPassword"));
        dialog.show();
    }
    void attempt(const QString& user, const QString& pass)
    {
        name->setEditText(user);
        password->setText(pass);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnLogin")), Qt::LeftButton);
    }
};

// QVERIFY in a void helper returns only from the helper, so a failed update marks the test failed
// but the caller carries on.
void setPassword(const QString& user, const QString& password)
{
    QVERIFY(ExecSql(QStringLiteral("update tb_User set Password = ? where Realname = ?"),
                    {HashPassword(password), user}));
}
} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // CurrentUser is one global shared by every test; resetting it keeps one test's login from
    // making the next test look logged in.
    void init() { CurrentUser = TUser(); }

    // A fresh folder offers two names and proposes 系统管理员. Focus reaches the password field only
    // after the window is exposed, so QTRY waits for it.
    void firstStartProposesSystemAdministrator()
    {
        TempProgramFolder folder;
        LoginDialog login;
        QCOMPARE(login.name->currentText(), QStringLiteral("系统管理员"));
        QCOMPARE(login.name->count(), 2);
        QVERIFY(login.password->text().isEmpty());
        QVERIFY(QTest::qWaitForWindowExposed(&login.dialog));
        QTRY_COMPARE(login.dialog.focusWidget(), login.password);
        QVERIFY(login.dialog.windowTitle().startsWith(QStringLiteral("登录 - Tallyquill V2018.2")));
        SaveScreenshot(&login.dialog, QStringLiteral("frmLogin"));
    }

    // Each row gives the typed name and password, whether the dialog accepts, and the Realname
    // that CurrentUser must hold afterwards. On a refusal that Realname is the typed name as it
    // stands, and Status is expected as 有效 in every row.
    void logins_data()
    {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("realname");
        QTest::newRow("empty password of a new account") << "超级管理员"
                                                         << "" << true << "超级管理员";
        QTest::newRow("right password") << "系统管理员"
                                        << "s3cret'" << true << "系统管理员";
        QTest::newRow("blanks trimmed from name and password") << "  系统管理员\t"
                                                               << " s3cret' " << true << "系统管理员";
        // The account is stored as ann; typing Ann must find it, and CurrentUser carries the
        // stored spelling.
        QTest::newRow("name as stored, not as typed") << "Ann"
                                                      << "" << true << "ann";
        QTest::newRow("wrong password") << "系统管理员"
                                        << "wrong" << false << "系统管理员";
        // logins gives 系统管理员 a real password, so the empty one that fits a new account must no
        // longer match.
        QTest::newRow("empty instead of a password") << "系统管理员"
                                                     << "" << false << "系统管理员";
        QTest::newRow("disabled account") << "停用"
                                          << "" << false << "停用";
        QTest::newRow("unknown name") << "nobody"
                                      << "" << false << "nobody";
        QTest::newRow("sql in the name") << "' or '1'='1"
                                         << "" << false << "' or '1'='1";
    }
    void logins()
    {
        QFETCH(QString, typedName);
        QFETCH(QString, typedPassword);
        QFETCH(bool, accepted);
        QFETCH(QString, realname);
        TempProgramFolder folder;
        // The trailing quote in the password must survive the way to the hash and back. The two
        // inserts add ann, an ordinary user, and 停用, an administrator whose account is disabled.
        // Both get the hash of an empty password, so only Status keeps 停用 out.
        setPassword(QStringLiteral("系统管理员"), QStringLiteral("s3cret'"));
        QVERIFY(ExecSql(
            QStringLiteral("insert into tb_User (Realname, Password, Power, Status) values (?, ?, ?, ?)"),
            {QStringLiteral("ann"), HashPassword(QString()), kRoleUser, kStatusActive}));
        QVERIFY(ExecSql(
            QStringLiteral("insert into tb_User (Realname, Password, Power, Status) values (?, ?, ?, ?)"),
            {QStringLiteral("停用"), HashPassword(QString()), kRoleAdmin, kStatusDisabled}));
        MessageRecorder recorder;
        LoginDialog login;
        login.attempt(typedName, typedPassword);

        // result() stays Rejected while the dialog is open, so a refused login compares false with
        // Accepted.
        QCOMPARE(login.dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(CurrentUser.Realname, realname);
        QCOMPARE(CurrentUser.Status, QStringLiteral("有效"));
        if (accepted) {
            QVERIFY(recorder.isEmpty());
            QVERIFY(!CurrentUser.Id.isEmpty());
            QVERIFY(!CurrentUser.Power.isEmpty());
            // LastLogin keeps the name exactly as typed. For the blanks row that means the leading
            // blanks and the trailing tab, not the trimmed Realname.
            QCOMPARE(ReadIniString("Main", "LastLogin", QString(), kConfigIni), typedName);
        } else {
            // A wrong password, a disabled account and an unknown name all give the same single
            // Info text, so a refusal does not tell which case it was.
            QCOMPARE(recorder.texts(MessageKind::Info),
                     QStringList{QStringLiteral(
                         "登录失败，可能存在以下原因：\r\r1、用户名或密码错误；\r2、帐号失效。")});
            // The password field is emptied for the next try, and the dialog stays open.
            QVERIFY(login.password->text().isEmpty());
            QVERIFY(login.dialog.isVisible());
            QVERIFY(CurrentUser.Id.isEmpty());
            // A default of none tells a key that was never written apart from one written empty.
            QCOMPARE(ReadIniString("Main", "LastLogin", QStringLiteral("none"), kConfigIni),
                     QStringLiteral("none"));
        }
    }

    void enterLogsInAndFailuresNeverLock()
    {
        TempProgramFolder folder;
        MessageRecorder recorder;
        LoginDialog login;
        // Three refusals in a row must each show a message and leave the dialog open. The right
        // password must still work afterwards, so failures never lock the account.
        for (int i = 0; i < 3; ++i) {
            login.name->setEditText(QStringLiteral("系统管理员"));
            // keyClicks appends to the field, but each refusal empties it, so every try sends bad
            // and nothing longer.
            QTest::keyClicks(login.password, QStringLiteral("bad"));
            QTest::keyClick(login.password, Qt::Key_Return);
            QVERIFY(login.dialog.isVisible());
        }
        QCOMPARE(recorder.texts(MessageKind::Info).size(), 3);
        QCOMPARE(recorder.texts(MessageKind::Info).size(), 3);
        QTest::keyClick(login.name, Qt::Key_Return); // empty password is right
        QCOMPARE(login.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentUser.Power, QStringLiteral("管理员"));
    }

    void escapeAndCloseEndWithoutLogin()
    {
        TempProgramFolder folder;
        {
            LoginDialog login;
            QTest::keyClick(login.password, Qt::Key_Escape);
            QVERIFY(!login.dialog.isVisible());
            QCOMPARE(login.dialog.result(), int(QDialog::Rejected));
        }
        {
            LoginDialog login;
            QTest::mouseClick(login.dialog.findChild<QPushButton*>(QStringLiteral("btnClose")),
                              Qt::LeftButton);
            QVERIFY(!login.dialog.isVisible());
            QCOMPARE(login.dialog.result(), int(QDialog::Rejected));
        }
        QVERIFY(CurrentUser.Id.isEmpty());
    }

    // A text file where the database should be must be refused, and its bytes must not change. The
    // SHA-256 taken before any dialog exists is compared again at the end.
    void corruptDatabaseRefusesAndStaysUnchanged()
    {
        TempProgramFolder folder(false);
        {
            QFile f(DatabaseFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database, just text\n");
        }
        const auto hash = [] {
            QFile f(DatabaseFile());
            f.open(QIODevice::ReadOnly);
            return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        };
        const QByteArray before = hash();
        MessageRecorder recorder;
        // Answering no to every confirmation keeps the settings dialog closed, so only the
        // questions are counted.
        recorder.confirmAnswer = false;
        LoginDialog login;
        // The name list stays empty when the database cannot be read.
        QCOMPARE(login.name->count(), 0);
        // The first question arrives after construction, hence QTRY. It is then cleared so that
        // the login attempt's own question is counted alone.
        QTRY_COMPARE(recorder.texts(MessageKind::Confirm).size(), 1);
        recorder.clear();
        // The login says why, as for a server, and offers the settings.
        login.attempt(QStringLiteral("系统管理员"), QString());
        const QStringList said = recorder.texts(MessageKind::Confirm);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.value(0).startsWith(QStringLiteral("连接数据库失败：")), qPrintable(said.value(0)));
        QVERIFY(recorder.texts(MessageKind::Error).isEmpty());
        QVERIFY(login.dialog.isVisible());
        QVERIFY(CurrentUser.Id.isEmpty());
        QCOMPARE(hash(), before);
    }

    // A server that does not answer: the login says so with the server's
    // reason (when it shows and on each try) and offers "远程连接", whose
    // saved settings the next try uses.
    void unreachableServerOffersSettings_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        // Port 1 has no listener, so the reason is expected to name the host 127.0.0.1. The second
        // row keeps the real port but sends a wrong password. A port of 0 or an empty password
        // keeps the server's own value.
        QTest::newRow("nothing on the port") << 1 << QString() << QStringLiteral("127.0.0.1");
        QTest::newRow("wrong password")
            << 0 << QStringLiteral("wrong") << QStringLiteral("password authentication failed");
    }
    void unreachableServerOffersSettings()
    {
        QFETCH(int, port);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        if (!TestServer::Available())
            QSKIP("no test database server (TQ_TEST_PGPORT): ./test.sh starts one");
        TempProgramFolder folder(false);
        TempServerDatabase server;
        QVERIFY(server.isValid());
        Db::ServerAddress address = server.address();
        if (port)
            address.port = port;
        if (!password.isEmpty())
            address.password = password;
        // From here the program uses the broken address; the last line switches back to the local
        // file for later tests.
        Db::UseServer(address);
        MessageRecorder recorder;
        recorder.confirmAnswer = false;
        LoginDialog login;
        QTRY_COMPARE(recorder.texts(MessageKind::Confirm).size(), 1);
        const QString text = recorder.texts(MessageKind::Confirm).value(0);
        QVERIFY2(text.startsWith(QStringLiteral("连接数据库失败：")) && text.contains(reason),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("【远程连接】")));
        QVERIFY(login.dialog.findChild<QLabel*>(QStringLiteral("imgSqlServer"))->isVisible());

        recorder.clear();
        // Answering yes opens a TfrmSqlServer inside the login dialog, and the login itself stays
        // open.
        recorder.confirmAnswer = true;
        login.attempt(QStringLiteral("系统管理员"), QString());
        QCOMPARE(recorder.texts(MessageKind::Confirm).size(), 1);
        QVERIFY(login.dialog.isVisible());
        auto* settings = login.dialog.findChild<TfrmSqlServer*>();
        QVERIFY(settings && settings->isVisible());

        // The right settings, saved in the dialog, serve the next try, which
        // also makes the empty database's tables.
        const Db::ServerAddress right = server.address();
        // Each field name is paired with the matching value of the working address; the port goes
        // in as text.
        for (const auto& [field, value] :
             {std::pair{"edDataSource", right.host}, std::pair{"edtPort", QString::number(right.port)},
              std::pair{"edDatabase", right.database}, std::pair{"edUserID", right.user},
              std::pair{"edPassword", right.password}})
            settings->findChild<QLineEdit*>(QLatin1String(field))->setText(value);
        settings->findChild<QCheckBox*>(QStringLiteral("chkUseServer"))->setChecked(true);
        QTest::mouseClick(settings->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        // Saving with chkUseServer checked makes the typed server the current connection at once,
        // before any further login.
        QVERIFY(Db::Current()->sameAs(*Db::Server(right)));
        QCOMPARE(login.name->count(), 2); // the preset accounts of the tables just made
        recorder.clear();
        login.attempt(QStringLiteral("系统管理员"), QString());
        QVERIFY2(recorder.isEmpty(), qPrintable(recorder.messages.value(0).text));
        QCOMPARE(login.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentUser.Realname, QStringLiteral("系统管理员"));
        Db::UseLocalFile();
    }

    // With Config.ini made a folder, no last name can be read and none can be written. The box
    // therefore starts empty, yet logging in does not depend on the file.
    void configurationProblemsDoNotStopLogin()
    {
        TempProgramFolder folder;
        QFile::remove(DataPath(QStringLiteral("Config.ini")));
        QVERIFY(QDir().mkpath(DataPath(QStringLiteral("Config.ini")))); // cannot be read or written
        LoginDialog login;
        QCOMPARE(login.name->currentText(), QString());
        login.attempt(QStringLiteral("系统管理员"), QString());
        QCOMPARE(login.dialog.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
