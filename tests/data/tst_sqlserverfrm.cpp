/*
 * Drives the remote-server settings dialog TfrmSqlServer through its widgets the way a user would.
 * It then checks what is written to the SqlServer section of the config ini, what the dialog shows
 * when it is shown again and, when a test server is available, whether the stored settings really
 * log in, upload and verify certificates. init gives each test a fresh temporary program folder,
 * message recorder and shown dialog, and cleanup deletes them in reverse order. Text reaches the
 * fields through type(), and reopen() makes the dialog show what was stored rather than what was
 * typed. Server-bound tests skip, or return after their local checks, when TestServer::Available()
 * is false.
 */
#include "WidgetTestSupport.h"

#include "app/SqlServerFrm.h"
#include "data/Cipher.h"
#include "data/ProgramFolder.h"
#include "data/Schema.h"
#include "data/ServerBackup.h"
#include "data/ServerSettings.h"
#include "data/Settings.h"
#include "data/SqlHelpers.h"
#include "receipts/Numbering.h"
#include "receipts/ReceiptStore.h"

#include <QCheckBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString stored(const char* key)
{
    return ReadIniString(QStringLiteral("SqlServer"), QLatin1String(key), QStringLiteral("<none>"),
                         kConfigIni);
}

// Object names of the five line edits; controlsAndCaptions checks that each one starts empty when
// nothing is stored.
const char* const kFields[] = {"edDataSource", "edtPort", "edDatabase", "edUserID", "edPassword"};

} // namespace

class TestSqlServerFrm : public QObject
{
    Q_OBJECT
private:
    // All three are created in init and deleted in cleanup, so no test sees another test's dialog,
    // messages or files.
    TempProgramFolder* m_folder = nullptr;
    MessageRecorder* m_messages = nullptr;
    TfrmSqlServer* m_dialog = nullptr;

    // Clears the field first, so each call replaces the field's text instead of appending to it.
    void type(const char* field, const QString& text)
    {
        auto* edit = Child<QLineEdit>(m_dialog, field);
        edit->clear();
        // Keys for what a keyboard types, the input method's commit for
        // the rest (Chinese, accented letters, symbols beyond the plane).
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            // Characters below 0x80 are sent as key clicks, one QString per character.
            if (c.unicode() < 0x80) {
                QTest::keyClicks(edit, QString(c));
                continue;
            }
            // A high surrogate followed by another unit is committed as one pair. For "钥匙🔑key", 钥
            // and 匙 are single-unit commits, 🔑 is a two-unit commit, and k, e, y are key clicks.
            const int length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            QInputMethodEvent commit;
            commit.setCommitString(text.mid(i, length));
            QCoreApplication::sendEvent(edit, &commit);
            // Skips the low surrogate that was just committed with its high surrogate.
            i += length - 1;
        }
    }
    /// Types the whole of @p address into the dialog.
    void typeAddress(const Db::ServerAddress& address)
    {
        type("edDataSource", address.host);
        // The port is typed as its decimal text.
        type("edtPort", QString::number(address.port));
        type("edDatabase", address.database);
        type("edUserID", address.user);
        type("edPassword", address.password);
    }
    // A hide followed by a show; tests call it after saving so the fields hold the stored values,
    // and closingDropsEdits shows that unsaved edits do not survive it.
    void reopen()
    {
        m_dialog->close();
        m_dialog->show();
    }
    // Reads a line edit by object name; the message label is read the same way below.
    QString text(const char* field) const { return Child<QLineEdit>(m_dialog, field)->text(); }
    QString message() const { return Child<QLabel>(m_dialog, "lblMsg")->text(); }

private Q_SLOTS:
    // The folder and the recorder exist before the dialog is constructed and shown.
    void init()
    {
        m_folder = new TempProgramFolder;
        m_messages = new MessageRecorder;
        m_dialog = new TfrmSqlServer;
        m_dialog->show();
    }
    void cleanup()
    {
        delete m_dialog;
        delete m_messages;
        delete m_folder;
    }

    // Runs with no stored settings, so every field is empty and no message has been raised.
    void controlsAndCaptions()
    {
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("远程连接"));
        QStringList captions;
        for (const char* name : {"lblDataSource", "lblPort", "lblDatabase", "lblUserID", "lblPassword"})
            captions << Child<QLabel>(m_dialog, name)->text();
        QCOMPARE(captions, QStringList({"服务器名", "服务端口", "数据库名", "登录名", "密码"}));
        for (const char* name : kFields)
            QVERIFY(text(name).isEmpty()); // nothing stored yet
        QCOMPARE(Child<QLineEdit>(m_dialog, "edPassword")->echoMode(), QLineEdit::Password);
        QCOMPARE(message(), QStringLiteral("提示"));
        QCOMPARE(Child<QPushButton>(m_dialog, "btnTest")->text(), QStringLiteral("测试"));
        QCOMPARE(Child<QPushButton>(m_dialog, "btnSave")->text(), QStringLiteral("保存"));
        QCOMPARE(Child<QPushButton>(m_dialog, "btnClose")->text(), QStringLiteral("关闭"));
        QCOMPARE(Child<QCheckBox>(m_dialog, "chkUseServer")->text(), QStringLiteral("使用远程数据库"));
        QCOMPARE(Child<QCheckBox>(m_dialog, "chkRequireTls")->text(), QStringLiteral("要求加密连接（TLS）"));
        QCOMPARE(Child<QPushButton>(m_dialog, "btnUpload")->text(), QStringLiteral("上传本地数据到服务器"));
        QVERIFY(!Child<QProgressBar>(m_dialog, "pbUpload")->isVisible());
        // The Save button is the default, which is what lets Enter in a field save in
        // savedSettingsComeBack.
        QVERIFY(Child<QPushButton>(m_dialog, "btnSave")->isDefault());
        QVERIFY(m_messages->isEmpty());
        // Fills the masked password field so the screenshot shows it with text in it.
        type("edPassword", QStringLiteral("secret"));
        SaveScreenshot(m_dialog, QStringLiteral("frmSqlServer"));
    }

    // Texts are kept as typed (blanks too); the password only enciphered,
    // differently on every save, and shown again as it was typed.
    void savedSettingsComeBack()
    {
        type("edDataSource", QStringLiteral(" db.school.local "));
        type("edtPort", QStringLiteral("1433"));
        type("edDatabase", QStringLiteral("Receipts"));
        type("edUserID", QStringLiteral("sa"));
        type("edPassword", QStringLiteral("p@ss word "));
        // The save is triggered from a field, not from the button itself.
        QTest::keyClick(Child<QLineEdit>(m_dialog, "edUserID"), Qt::Key_Return); // Enter saves
        QCOMPARE(message(), QStringLiteral("提示: 保存成功"));
        // Leading and trailing blanks in the host survive the save unchanged.
        QCOMPARE(stored("DataSource"), QStringLiteral(" db.school.local "));
        QCOMPARE(stored("Port"), QStringLiteral("1433"));
        QCOMPARE(stored("Database"), QStringLiteral("Receipts"));
        QCOMPARE(stored("UserID"), QStringLiteral("sa"));
        const QString first = stored("Password");
        // The stored password is upper-case hex digits only, and DecryptString turns it back into
        // the typed text.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(first).hasMatch());
        QCOMPARE(DecryptString(first), QStringLiteral("p@ss word "));

        // Saving the same password again must give a different stored text.
        QTest::mouseClick(Child<QPushButton>(m_dialog, "btnSave"), Qt::LeftButton);
        QVERIFY(stored("Password") != first);
        reopen();
        QCOMPARE(text("edDataSource"), QStringLiteral(" db.school.local "));
        // The trailing blank of the password also survives the round trip through the ini.
        QCOMPARE(text("edPassword"), QStringLiteral("p@ss word "));
        QVERIFY(m_messages->isEmpty());
    }

    // A password of any script comes back exactly as typed, in the dialog
    // and to the connection, and logs in on a server whose account has it.
    void passwordOfEveryScript_data()
    {
        // The rows cover Chinese, accented Latin, a character outside the basic plane (the
        // surrogate-pair path in type()), and ASCII with blanks at both ends.
        QTest::addColumn<QString>("password");
        QTest::newRow("Chinese") << QStringLiteral("测试密码Ab1");
        QTest::newRow("accented Latin") << QStringLiteral("pässwörd");
        QTest::newRow("beyond the basic plane") << QStringLiteral("钥匙🔑key");
        QTest::newRow("ASCII with blanks") << QStringLiteral(" p@ss word ");
    }
    void passwordOfEveryScript()
    {
        QFETCH(QString, password);
        type("edPassword", password);
        QTest::mouseClick(Child<QPushButton>(m_dialog, "btnSave"), Qt::LeftButton);
        QCOMPARE(message(), QStringLiteral("提示: 保存成功"));
        // The stored form must not contain the plain password anywhere.
        QVERIFY(!stored("Password").contains(password));
        reopen();
        QCOMPARE(text("edPassword"), password);
        QString error;
        // ReadServerSettings must also hand back the decoded password, and it must report no
        // error.
        QCOMPARE(ReadServerSettings(nullptr, &error).password, password);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(m_messages->isEmpty());
        // Returns rather than skips, so the local checks above still count when no server is
        // running.
        if (!TestServer::Available())
            return;
        // The round trip against a server: the account's password is the
        // one typed, and the stored settings log in.
        TempServerDatabase database;
        QVERIFY(database.isValid());
        // The process id in the role name keeps concurrent runs on one server from using the same
        // role.
        const QString role = QStringLiteral("tq_script_%1").arg(QCoreApplication::applicationPid());
        // Single quotes in the password are doubled for the SQL literal, so "a'b" would be sent as
        // 'a''b'.
        QVERIFY2(TestServer::RunAsAdmin(QStringLiteral("create role %1 login password '%2'")
                                            .arg(role, QString(password).replace(QLatin1Char('\''),
                                                                                 QStringLiteral("''"))),
                                        &error),
                 qPrintable(error));
        // The database name goes through TestServer::QuotedName before it is placed in the grant.
        QVERIFY(TestServer::RunAsAdmin(
            QStringLiteral("grant connect on database %1 to %2").arg(TestServer::QuotedName(database.name()), role),
            &error));
        Db::ServerAddress server = database.address();
        server.user = role;
        server.password = password;
        // The role and password are typed into the dialog and saved, then read back through
        // ReadServerSettings and ServerAddressOf, so the login uses only what was stored.
        typeAddress(server);
        QTest::mouseClick(Child<QPushButton>(m_dialog, "btnSave"), Qt::LeftButton);
        Db::ServerAddress address;
        QVERIFY2(ServerAddressOf(ReadServerSettings(), &address, &error), qPrintable(error));
        // The result is kept and checked only after the role is revoked and dropped, because a
        // failing QVERIFY returns from the test at once and would leave the role behind.
        const bool connected = TestServerConnection(address, &error);
        QString ignored;
        // Errors from the cleanup statements are ignored; only the login result decides the test.
        TestServer::RunAsAdmin(
            QStringLiteral("revoke connect on database %1 from %2").arg(TestServer::QuotedName(database.name()), role),
            &ignored);
        TestServer::RunAsAdmin(QStringLiteral("drop role %1").arg(role), &ignored);
        QVERIFY2(connected, qPrintable(error));
    }

    // Passwords stored by earlier versions, enciphered character by
    // character, still read as they were typed.
    void passwordStoredEarlierStillReads_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("ASCII") << QStringLiteral("s3cret");
        QTest::newRow("accented Latin") << QStringLiteral("pässwörd");
    }
    void passwordStoredEarlierStillReads()
    {
        QFETCH(QString, password);
        // Writes EncryptString's output straight to the ini, bypassing the dialog; the dialog must
        // still decode it when it is shown again.
        QVERIFY(WriteIniString(QStringLiteral("SqlServer"), QStringLiteral("Password"), EncryptString(password),
                               kConfigIni));
        reopen();
        QCOMPARE(text("edPassword"), password);
        QVERIFY(m_messages->isEmpty());
    }

    void emptyPasswordStoresTwoDigits()
    {
        // Saves with every field still empty.
        QTest::mouseClick(Child<QPushButton>(m_dialog, "btnSave"), Qt::LeftButton);
        // Even an empty password leaves a stored value exactly two characters long.
        QCOMPARE(stored("Password").size(), 2);
        reopen();
        QVERIFY(text("edPassword").isEmpty());
        QVERIFY(m_messages->isEmpty());
    }

    // A stored password that is no enciphered text is reported once and
    // the field stays empty; the other fields are filled.
    void brokenStoredPasswordIsReported()
    {
        // "XYZ!" is not hex text, so decoding it must fail.
        QVERIFY(WriteIniString(QStringLiteral("SqlServer"), QStringLiteral("Password"),
                               QStringLiteral("XYZ!"), kConfigIni));
        // A valid UserID is stored next to it, to show that the other fields still load when the
        // password does not.
        QVERIFY(WriteIniString(QStringLiteral("SqlServer"), QStringLiteral("UserID"), QStringLiteral("sa"),
                               kConfigIni));
        reopen();
        QVERIFY(text("edPassword").isEmpty());
        QCOMPARE(text("edUserID"), QStringLiteral("sa"));
        // Exactly one error message, not one for each attempt to read the password.
        QCOMPARE(m_messages->texts(MessageKind::Error).size(), 1);
    }

    // "测试" tries the server in the fields, whatever the program works on,
    // and says why it failed in the server's words.
    void testTriesTheServerInTheFields_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // Empty cells stand for the test server's own host, port and admin password; expected is a
        // substring the message must contain.
        QTest::newRow("right login") << ""
                                     << ""
                                     << ""
                                     << "提示: 连接成功";
        QTest::newRow("wrong password") << ""
                                        << ""
                                        << "wrong"
                                        << "password authentication failed";
        // Port 1 is expected to have no server listening, so the attempt fails.
        QTest::newRow("no server on the port") << "127.0.0.1"
                                               << "1"
                                               << ""
                                               << "提示: 连接失败（";
        // A port that is not a number is expected to be rejected with a message that quotes the
        // typed text.
        QTest::newRow("port no number") << "127.0.0.1"
                                        << "54x"
                                        << ""
                                        << "服务端口“54x”";
    }
    void testTriesTheServerInTheFields()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        if (!TestServer::Available())
            QSKIP("no test database server (TQ_TEST_PGPORT): ./test.sh starts one");
        // The address of the cluster's "postgres" database, whose host and port fill any empty
        // cells.
        const Db::ServerAddress server = TestServer::Address(QStringLiteral("postgres"));
        type("edDataSource", host.isEmpty() ? server.host : host);
        type("edtPort", port.isEmpty() ? QString::number(server.port) : port);
        // The cluster's superuser may log in to its database "postgres".
        type("edUserID", qEnvironmentVariable("TQ_TEST_PGADMIN"));
        type("edPassword", password.isEmpty() ? qEnvironmentVariable("TQ_TEST_PGADMINPASSWORD") : password);
        type("edDatabase", QStringLiteral("postgres"));
        // The Test button is clicked directly; nothing is saved first.
        auto* test = Child<QPushButton>(m_dialog, "btnTest");
        QTest::mouseClick(test, Qt::LeftButton);
        QVERIFY2(message().contains(expected), qPrintable(message()));
        // Every failing row must also begin with the failure prefix, with the reason inside the
        // parentheses.
        if (expected != QStringLiteral("提示: 连接成功"))
            QVERIFY(message().startsWith(QStringLiteral("提示: 连接失败（")));
        // The button is enabled again once the attempt has finished.
        QVERIFY(test->isEnabled());
        // Testing writes nothing to the config ini.
        QCOMPARE(stored("DataSource"), QStringLiteral("<none>"));
    }

    // The switch, the TLS demand and where the password went are stored and
    // shown again; switching says it takes effect on the next start.
    void modeAndPasswordPlace()
    {
        // With nothing stored, the label reports the password as kept enciphered in Config.ini.
        QCOMPARE(Child<QLabel>(m_dialog, "lblPasswordPlace")->text(),
                 QStringLiteral("密码保存在: Config.ini（已加密）"));
        Child<QCheckBox>(m_dialog, "chkUseServer")->setChecked(true);
        Child<QCheckBox>(m_dialog, "chkRequireTls")->setChecked(true);
        type("edPassword", QStringLiteral("s3cret"));
        QTest::mouseClick(Child<QPushButton>(m_dialog, "btnSave"), Qt::LeftButton);
        QCOMPARE(message(), QStringLiteral("提示: 保存成功，重新启动程序后生效"));
        QCOMPARE(stored("UseServer"), QStringLiteral("1"));
        QCOMPARE(stored("RequireTls"), QStringLiteral("1"));
        // PasswordInKeyring is stored as "0", matching the place shown on the label.
        QCOMPARE(stored("PasswordInKeyring"), QStringLiteral("0"));
        QVERIFY(!stored("Password").contains(QStringLiteral("s3cret")));
        QCOMPARE(DecryptString(stored("Password")), QStringLiteral("s3cret"));
        // Unchecked without saving, so the reopened dialog must show the stored, checked state.
        Child<QCheckBox>(m_dialog, "chkUseServer")->setChecked(false);
        reopen();
        QVERIFY(Child<QCheckBox>(m_dialog, "chkUseServer")->isChecked());
        QVERIFY(Child<QCheckBox>(m_dialog, "chkRequireTls")->isChecked());
        QCOMPARE(text("edPassword"), QStringLiteral("s3cret"));
        // Nothing changes the database of this run.
        QVERIFY(Db::Current()->sameAs(*Db::LocalFile()));
    }

    // The program's own receipts go up to an empty server database in one
    // piece; a database that holds receipts is refused and left alone.
    void uploadMovesTheLocalData()
    {
        if (!TestServer::Available())
            QSKIP("no test database server (TQ_TEST_PGPORT): ./test.sh starts one");
        // An operator user that SaveNewReceipt records as the one who saved the receipts.
        TUser desk;
        desk.Realname = QStringLiteral("操作员");
        ReceiptDraft draft;
        draft.main.ReceiptDate = QStringLiteral("2018-06-01 10:00:00");
        draft.main.Total = QStringLiteral("0.00");
        // A quote and a tab in the student name, which must come back unchanged from the server.
        draft.student.StudentName = QStringLiteral("O'Neil\t张");
        // Ten lines, of which only the first is filled in.
        draft.lines = QList<ReceiptLine>(10);
        // A backslash in the code and a trailing newline in the name; the comparison after the
        // upload expects the name without its newline.
        draft.lines[0] = ReceiptLine{QStringLiteral("A\\1"),
                                     QStringLiteral("学费\n"),
                                     QStringLiteral("次"),
                                     QStringLiteral("2"),
                                     QStringLiteral("12.5"),
                                     QStringLiteral("25.00"),
                                     QString()};
        // Two receipts under the scheme's numbers: the counter moves on.
        QString second;
        for (int i = 0; i < 2; ++i) {
            // Each receipt takes a number from NewReceiptNo, and composedNo marks it as composed.
            draft.main.ReceiptNO = NewReceiptNo();
            draft.composedNo = true;
            const SaveOutcome saved = ReceiptStore::SaveNewReceipt(draft, desk);
            QVERIFY2(saved.ok, qPrintable(saved.error));
            second = saved.receiptNo;
        }
        // The second receipt number ends in 002.
        QCOMPARE(second.right(3), QStringLiteral("002"));
        // A stored host of "x" differs from the host typed below; the upload still succeeding
        // shows that it goes to the address in the fields.
        QVERIFY(WriteIniString(QStringLiteral("SqlServer"), QStringLiteral("DataSource"), QStringLiteral("x"),
                               kConfigIni));
        TempServerDatabase server;
        QVERIFY(server.isValid());
        const Db::ServerAddress address = server.address();
        typeAddress(address);
        // Answers the upload's confirmation question with yes.
        m_messages->confirmAnswer = true;
        QTest::mouseClick(Child<QPushButton>(m_dialog, "btnUpload"), Qt::LeftButton);
        QCOMPARE(message(), QStringLiteral("提示: 上传成功"));
        // The progress bar is hidden at first and shown by the upload.
        QVERIFY(Child<QProgressBar>(m_dialog, "pbUpload")->isVisible());

        // Switches the program to the server so the copied rows can be read there; the switch is
        // undone at the end.
        Db::UseServer(address);
        const std::optional<ReceiptDraft> up = ReceiptStore::LoadReceipt(second);
        QVERIFY(up);
        QCOMPARE(up->student.StudentName, QStringLiteral("O'Neil\t张"));
        QCOMPARE(up->lines.value(0).Code, QStringLiteral("A\\1"));
        QCOMPARE(up->lines.value(0).Name, QStringLiteral("学费"));
        QCOMPARE(up->lines.value(0).SubTotal, QStringLiteral("25.00"));
        // After the upload, the server holds two rows in tb_User.
        QCOMPARE(QueryToStrings(QStringLiteral("select count(*) from tb_User")).value(0),
                 QStringLiteral("2"));
        // New rows go on after the copied ones; the counter came along.
        draft.main.ReceiptNO.clear();
        // With ReceiptNO emptied, the receipt saved on the server must still get the next number,
        // 003.
        const SaveOutcome next = ReceiptStore::SaveNewReceipt(draft, desk);
        QVERIFY2(next.ok, qPrintable(next.error));
        QCOMPARE(next.receiptNo.right(3), QStringLiteral("003"));
        // Back to the local file, so the second upload reads from it again.
        Db::UseLocalFile();

        // confirmAnswer is still true, so the refusal comes from the server's content, which is
        // now 3 receipts.
        QTest::mouseClick(Child<QPushButton>(m_dialog, "btnUpload"), Qt::LeftButton);
        QVERIFY2(message().startsWith(QStringLiteral("提示: 上传失败（服务器上的数据库已有 3 张收据")),
                 qPrintable(message()));
        Db::UseServer(address);
        // The refused upload left the server's receipt count at 3.
        QCOMPARE(QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptMain")).value(0),
                 QStringLiteral("3"));
        Db::UseLocalFile();
    }

    // "验证服务器证书" checks the server's certificate against the chosen
    // authority and the name the desk reaches the server by, in the dialog,
    // in the stored settings and in the dumps of the backups alike. The
    // test server's certificate names "localhost" only.
    void certificateIsVerified_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("authority"); // the variable naming the CA file; "" chooses none
        QTest::addColumn<QString>("refusal");   // part of the reason; "" when it connects
        QTest::newRow("its authority, its name") << "localhost" << "TQ_TEST_PGCAFILE" << "";
        QTest::newRow("its authority, another name")
            << "127.0.0.1" << "TQ_TEST_PGCAFILE" << "does not match host name";
        QTest::newRow("another authority") << "localhost" << "TQ_TEST_PGOTHERCAFILE" << "certificate verify failed";
        QTest::newRow("no authority chosen") << "localhost" << "" << "请选择签发它的证书（CA 文件）";
    }
    void certificateIsVerified()
    {
        QFETCH(QString, host);
        QFETCH(QString, authority);
        QFETCH(QString, refusal);
        if (!TestServer::Available())
            QSKIP("no test database server (TQ_TEST_PGPORT): ./test.sh starts one");
        // The CA variable is empty when the test server started without TLS, so the test cannot
        // run.
        if (qEnvironmentVariableIsEmpty("TQ_TEST_PGCAFILE"))
            QSKIP("the test server offers no TLS (openssl was missing when it started)");
        TempServerDatabase database;
        QVERIFY(database.isValid());
        Db::ServerAddress address = database.address();
        // Only the host differs from the temporary database's own address.
        address.host = host;
        typeAddress(address);
        auto* verify = Child<QCheckBox>(m_dialog, "chkVerifyCertificate");
        // The CA file field stays disabled until verification is checked.
        QVERIFY(!Child<QLineEdit>(m_dialog, "edCaFile")->isEnabled());
        // Checking verification also checks RequireTls and locks it, since verification needs an
        // encrypted connection.
        verify->click();
        QVERIFY(Child<QCheckBox>(m_dialog, "chkRequireTls")->isChecked());
        QVERIFY(!Child<QCheckBox>(m_dialog, "chkRequireTls")->isEnabled());
        // authority names an environment variable, and the CA path is that variable's value.
        const QString caFile = authority.isEmpty() ? QString() : qEnvironmentVariable(qPrintable(authority));
        if (!caFile.isEmpty()) {
            // Queues the path as the answer to the file dialog that btnCaFile opens.
            m_messages->fileAnswers << caFile;
            QTest::mouseClick(Child<QPushButton>(m_dialog, "btnCaFile"), Qt::LeftButton);
            QCOMPARE(text("edCaFile"), caFile);
        }
        QTest::mouseClick(Child<QPushButton>(m_dialog, "btnTest"), Qt::LeftButton);
        if (refusal.isEmpty())
            QCOMPARE(message(), QStringLiteral("提示: 连接成功"));
        else
            QVERIFY2(message().startsWith(QStringLiteral("提示: 连接失败")) && message().contains(refusal),
                     qPrintable(message()));

        QTest::mouseClick(Child<QPushButton>(m_dialog, "btnSave"), Qt::LeftButton);
        // Without a CA file the save is refused, and VerifyCertificate is not written at all.
        if (caFile.isEmpty()) {
            // A check that cannot work is not stored.
            QCOMPARE(message(), QStringLiteral("提示: 要验证服务器证书，请选择签发它的证书（CA 文件）"));
            QCOMPARE(stored("VerifyCertificate"), QStringLiteral("<none>"));
            return;
        }
        QCOMPARE(message(), QStringLiteral("提示: 保存成功"));
        reopen();
        QVERIFY(verify->isChecked());
        QCOMPARE(text("edCaFile"), caFile);
        Db::ServerAddress kept;
        QString error;
        QVERIFY2(ServerAddressOf(ReadServerSettings(), &kept, &error), qPrintable(error));
        // The stored settings give full verification, so the certificate and the host name are
        // both checked.
        QCOMPARE(kept.tls, Db::ServerAddress::Tls::VerifyFull);
        // ensure succeeds only where the row connects; on success it creates the tables the dump
        // needs.
        QCOMPARE(Db::Server(kept)->ensure(&error), refusal.isEmpty()); // makes the tables to dump
        QTemporaryDir backups;
        // DumpServer connects with the same stored settings, so it must fail on the same rows and
        // give the same reason.
        const bool dumped = DumpServer(kept, backups.path(), QDateTime::currentDateTime(), nullptr, &error);
        QVERIFY2(dumped == refusal.isEmpty(), qPrintable(error));
        QVERIFY2(dumped || error.contains(refusal), qPrintable(error));
        QVERIFY(m_messages->isEmpty());
    }

    // A server whose receipts are gone but whose log of deletions, voids
    // and prints has rows takes no upload: the log can neither be replaced
    // nor mixed with this desk's. The refusal says so, and nothing changes.
    void uploadRefusesAServerWithALog()
    {
        if (!TestServer::Available())
            QSKIP("no test database server (TQ_TEST_PGPORT): ./test.sh starts one");
        TempServerDatabase server;
        QVERIFY(server.isValid());
        const Db::ServerAddress address = server.address();
        // Works on the server directly to create the tables and place a single deletion record in
        // the log, with no receipts.
        Db::UseServer(address);
        QString error;
        QVERIFY2(EnsureDatabase(&error), qPrintable(error));
        QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptLog (LogTime, Who, Action, ReceiptNO) "
                                       "values ('2018-06-01 09:00:00', '系统管理员', '删除', 'SJ1')")));
        Db::UseLocalFile();
        typeAddress(address);
        // The confirmation is answered yes, so only the log row can stop the upload.
        m_messages->confirmAnswer = true;
        QTest::mouseClick(Child<QPushButton>(m_dialog, "btnUpload"), Qt::LeftButton);
        QVERIFY2(message().startsWith(QStringLiteral("提示: 上传失败（服务器上的数据库没有收据，但保存着 1 条")),
                 qPrintable(message()));
        QVERIFY(message().contains(QStringLiteral("日志不能删除")));
        Db::UseServer(address);
        // The log row is still there and the user count is still two, so the refused upload
        // changed nothing.
        QCOMPARE(QueryToStrings(QStringLiteral("select ReceiptNO from tb_ReceiptLog")), QStringList{"SJ1"});
        QCOMPARE(QueryToStrings(QStringLiteral("select count(*) from tb_User")), QStringList{"2"});
        Db::UseLocalFile();
    }

    // Escape and "关闭" close without saving; edits not saved are gone when
    // the dialog shows again.
    void closingDropsEdits()
    {
        type("edUserID", QStringLiteral("sa"));
        // Escape hides the dialog without saving.
        QTest::keyClick(Child<QLineEdit>(m_dialog, "edUserID"), Qt::Key_Escape);
        QVERIFY(!m_dialog->isVisible());
        m_dialog->show();
        // The field is empty again because nothing was ever stored.
        QVERIFY(text("edUserID").isEmpty());
        type("edUserID", QStringLiteral("sa"));
        QTest::mouseClick(Child<QPushButton>(m_dialog, "btnClose"), Qt::LeftButton);
        QVERIFY(!m_dialog->isVisible());
        m_dialog->show();
        QVERIFY(text("edUserID").isEmpty());
        // No Config.ini was created, so neither way of closing wrote anything.
        QVERIFY(!QFile::exists(m_folder->dataPath(QStringLiteral("Config.ini"))));
    }
};

QTEST_MAIN(TestSqlServerFrm)
#include "tst_sqlserverfrm.moc"
