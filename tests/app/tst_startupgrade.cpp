#include "WidgetTestSupport.h"

#include "app/StartUp.h"
#include "data/Backup.h"
#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/Schema.h"
#include "data/SqlHelpers.h"

#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QSqlQuery>
#include <QTest>

namespace {

const QString kFixture = QStringLiteral(TQ_SOURCE_DIR "/tests/fixtures/v1-database.db");

int storedVersion()
{
    return QueryToStrings(QStringLiteral("pragma user_version")).value(0).toInt();
}

/// Notes the stages the upgrade's progress dialog shows, while it lives.
class UpgradeDialogWatch : public QObject
{
public:
    UpgradeDialogWatch() { qApp->installEventFilter(this); }
    QStringList stages;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QStringLiteral("frmUpgrade"))
            stages << static_cast<QProgressDialog*>(watched)->labelText();
        return false;
    }
};

} // namespace

class TestStartUpgrade : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() { qputenv("HOME", m_home.path().toUtf8()); }

    // The program started on a database of the previous release goes on
    // with it upgraded, a backup of the old one in the backup folder.
    void olderDatabaseIsUpgradedBeforeTheLogin()
    {
        TempProgramFolder folder(false);
        MessageRecorder messages;
        QVERIFY(QFile::copy(kFixture, DatabaseFile()));
        QFile(DatabaseFile()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        UpgradeDialogWatch dialog;
        QVERIFY(StartProgramDatabase());
        QVERIFY(messages.isEmpty());
        // The dialog showed while the upgrade ran, and is gone.
        QCOMPARE(dialog.stages.size(), 1);
        for (const QWidget* window : QApplication::topLevelWidgets())
            QVERIFY(window->objectName() != QStringLiteral("frmUpgrade"));
        QCOMPARE(storedVersion(), Schema::kVersion);
        QCOMPARE(QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptMain")), QStringList{"5"});
        QCOMPARE(FilesIn(BackupFolder()).size(), 1);
    }

    // A database of a newer program stops this one before the login, with
    // the reason, and is not touched.
    void newerDatabaseStopsTheProgram()
    {
        TempProgramFolder folder;
        MessageRecorder messages;
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Student (StudentName) values ('甲')")));
        QVERIFY(QSqlQuery(Db::Connection()).exec(QStringLiteral("pragma user_version = 7")));
        Db::CloseConnections();
        const QByteArray bytes = FileBytes(DatabaseFile());
        QVERIFY(!StartProgramDatabase());
        QCOMPARE(messages.texts(MessageKind::Error),
                 QStringList{QStringLiteral("数据库版本 7 比本程序新，请使用新版程序\n\n程序将退出。")});
        QCOMPARE(FileBytes(DatabaseFile()), bytes);
    }

    // A database of this version, or a file that is no database (the
    // login reports that one), opens without a word.
    void otherFilesPassSilently()
    {
        TempProgramFolder folder;
        MessageRecorder messages;
        UpgradeDialogWatch dialog;
        QVERIFY(StartProgramDatabase());
        QVERIFY(dialog.stages.isEmpty());
        Db::CloseConnections();
        QVERIFY(WriteFileBytes(DatabaseFile(), QByteArray("not a database").repeated(100)));
        QVERIFY(StartProgramDatabase());
        QVERIFY(messages.isEmpty());
    }
};

QTEST_MAIN(TestStartUpgrade)
#include "tst_startupgrade.moc"
