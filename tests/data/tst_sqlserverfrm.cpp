#include "WidgetTestSupport.h"

#include "app/SqlServerFrm.h"
#include "data/Cipher.h"
#include "data/ProgramFolder.h"
#include "data/Settings.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

QString stored(const char* key)
{
    return ReadIniString(QStringLiteral("SqlServer"), QLatin1String(key), QStringLiteral("<none>"),
                         kConfigIni);
}

const char* const kFields[] = {"edDataSource", "edtPort", "edDatabase", "edUserID", "edPassword"};

} // namespace

class TestSqlServerFrm : public QObject
{
    Q_OBJECT
private:
    TempProgramFolder* m_folder = nullptr;
    MessageRecorder* m_messages = nullptr;
    TfrmSqlServer* m_dialog = nullptr;

    void type(const char* field, const QString& text)
    {
        auto* edit = Child<QLineEdit>(m_dialog, field);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void reopen()
    {
        m_dialog->close();
        m_dialog->show();
    }
    QString text(const char* field) const { return Child<QLineEdit>(m_dialog, field)->text(); }
    QString message() const { return Child<QLabel>(m_dialog, "lblMsg")->text(); }

private Q_SLOTS:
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
        QVERIFY(Child<QPushButton>(m_dialog, "btnSave")->isDefault());
        QVERIFY(m_messages->isEmpty());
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
        QTest::keyClick(Child<QLineEdit>(m_dialog, "edUserID"), Qt::Key_Return); // Enter saves
        QCOMPARE(message(), QStringLiteral("提示: 保存成功"));
        QCOMPARE(stored("DataSource"), QStringLiteral(" db.school.local "));
        QCOMPARE(stored("Port"), QStringLiteral("1433"));
        QCOMPARE(stored("Database"), QStringLiteral("Receipts"));
        QCOMPARE(stored("UserID"), QStringLiteral("sa"));
        const QString first = stored("Password");
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(first).hasMatch());
        QCOMPARE(DecryptString(first), QStringLiteral("p@ss word "));

        QTest::mouseClick(Child<QPushButton>(m_dialog, "btnSave"), Qt::LeftButton);
        QVERIFY(stored("Password") != first);
        reopen();
        QCOMPARE(text("edDataSource"), QStringLiteral(" db.school.local "));
        QCOMPARE(text("edPassword"), QStringLiteral("p@ss word "));
        QVERIFY(m_messages->isEmpty());
    }

    void emptyPasswordStoresTwoDigits()
    {
        QTest::mouseClick(Child<QPushButton>(m_dialog, "btnSave"), Qt::LeftButton);
        QCOMPARE(stored("Password").size(), 2);
        reopen();
        QVERIFY(text("edPassword").isEmpty());
        QVERIFY(m_messages->isEmpty());
    }

    // A stored password that is no enciphered text is reported once and
    // the field stays empty; the other fields are filled.
    void brokenStoredPasswordIsReported()
    {
        QVERIFY(WriteIniString(QStringLiteral("SqlServer"), QStringLiteral("Password"),
                               QStringLiteral("XYZ!"), kConfigIni));
        QVERIFY(WriteIniString(QStringLiteral("SqlServer"), QStringLiteral("UserID"), QStringLiteral("sa"),
                               kConfigIni));
        reopen();
        QVERIFY(text("edPassword").isEmpty());
        QCOMPARE(text("edUserID"), QStringLiteral("sa"));
        QCOMPARE(m_messages->texts(MessageKind::Error).size(), 1);
    }

    // "测试" opens the program's own database; the fields take no part.
    void testUsesTheLocalDatabase_data()
    {
        QTest::addColumn<bool>("databaseThere");
        QTest::addColumn<QString>("expected");
        QTest::newRow("database there") << true << QStringLiteral("提示: 连接成功");
        QTest::newRow("database missing") << false << QStringLiteral("提示: 连接失败");
    }
    void testUsesTheLocalDatabase()
    {
        QFETCH(bool, databaseThere);
        QFETCH(QString, expected);
        if (!databaseThere) {
            delete m_folder;
            m_folder = new TempProgramFolder(false);
        }
        type("edDataSource", QStringLiteral("no.such.server"));
        auto* test = Child<QPushButton>(m_dialog, "btnTest");
        QTest::mouseClick(test, Qt::LeftButton);
        QCOMPARE(message(), expected);
        QVERIFY(test->isEnabled());
        QCOMPARE(stored("DataSource"), QStringLiteral("<none>"));
    }

    // Escape and "关闭" close without saving; edits not saved are gone when
    // the dialog shows again.
    void closingDropsEdits()
    {
        type("edUserID", QStringLiteral("sa"));
        QTest::keyClick(Child<QLineEdit>(m_dialog, "edUserID"), Qt::Key_Escape);
        QVERIFY(!m_dialog->isVisible());
        m_dialog->show();
        QVERIFY(text("edUserID").isEmpty());
        type("edUserID", QStringLiteral("sa"));
        QTest::mouseClick(Child<QPushButton>(m_dialog, "btnClose"), Qt::LeftButton);
        QVERIFY(!m_dialog->isVisible());
        m_dialog->show();
        QVERIFY(text("edUserID").isEmpty());
        QVERIFY(!QFile::exists(m_folder->dataPath(QStringLiteral("Config.ini"))));
    }
};

QTEST_MAIN(TestSqlServerFrm)
#include "tst_sqlserverfrm.moc"
