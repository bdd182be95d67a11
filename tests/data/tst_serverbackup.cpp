#include "TestSupport.h"

#include "data/Backup.h"
#include "data/Schema.h"
#include "data/ServerBackup.h"
#include "data/SqlHelpers.h"

#include <QDir>
#include <QTest>

#include <memory>

// Backups of a server database: pg_dump's files in the backup folder, and
// restoring one of them into the server.
class TestServerBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void closingDumpsAndRestoreBringsItBack();
    void foreignFilesAreRefused_data();
    void foreignFilesAreRefused();

private:
    int receipts() const
    {
        return QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptMain")).value(0).toInt();
    }
    void addReceipt(const QString& no)
    {
        QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate) values (?, ?)"),
                        {no, QStringLiteral("2018-06-01 10:00:00")}));
    }

    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<TempServerDatabase> m_server;
    QTemporaryDir m_home;
    QByteArray m_realHome;
};

void TestServerBackup::init()
{
    if (!TestServer::Available())
        QSKIP("no test database server (TQ_TEST_PGPORT): ./test.sh starts one");
    m_realHome = qgetenv("HOME");
    qputenv("HOME", m_home.path().toUtf8()); // the backup folder lies there
    m_folder = std::make_unique<TempProgramFolder>(false);
    m_server = std::make_unique<TempServerDatabase>();
    QVERIFY(m_server->isValid());
    Db::UseServer(m_server->address());
    QString error;
    QVERIFY2(EnsureDatabase(&error), qPrintable(error));
}

void TestServerBackup::cleanup()
{
    m_server.reset();
    m_folder.reset();
    if (!m_realHome.isNull())
        qputenv("HOME", m_realHome);
}

// The close-time backup dumps the server; restoring that dump puts the data
// back as it was, after dumping what was there before.
void TestServerBackup::closingDumpsAndRestoreBringsItBack()
{
    addReceipt(QStringLiteral("K001"));
    QString error;
    QVERIFY2(BackUpOnClose(&error), qPrintable(error));
    const QStringList dumps = QDir(BackupFolder()).entryList({QStringLiteral("*.dump")}, QDir::Files);
    QCOMPARE(dumps.size(), 1);
    QVERIFY(dumps.first().startsWith(QStringLiteral("Data_")));
    const QString dump = BackupFolder() + QLatin1Char('/') + dumps.first();
    QVERIFY2(CheckRestoreFile(dump, &error), qPrintable(error));

    addReceipt(QStringLiteral("K002"));
    QVERIFY(
        ExecSql(QStringLiteral("update tb_Setting set Title = ? where id = 1"), {QStringLiteral("改过的")}));
    QCOMPARE(receipts(), 2);
    QVERIFY2(RestoreCurrentDatabase(dump, &error), qPrintable(error));
    QCOMPARE(receipts(), 1);
    QCOMPARE(QueryToStrings(QStringLiteral("select ReceiptNO from tb_ReceiptMain")), QStringList{"K001"});
    QVERIFY(QueryToStrings(QStringLiteral("select Title from tb_Setting")).value(0) !=
            QStringLiteral("改过的"));
    // The data replaced were dumped first, and the restored database works on.
    QCOMPARE(QDir(BackupFolder()).entryList({QStringLiteral("*.dump")}, QDir::Files).size(), 2);
    addReceipt(QStringLiteral("k002"));
    QVERIFY(!ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO) values (?)"),
                     {QStringLiteral("K002")}));
}

void TestServerBackup::foreignFilesAreRefused_data()
{
    QTest::addColumn<bool>("sqliteBackup");
    QTest::newRow("a backup of the SQLite file") << true;
    QTest::newRow("a file of text") << false;
}

// Files that are no dump of this program's server database are refused
// before anything is touched.
void TestServerBackup::foreignFilesAreRefused()
{
    QFETCH(bool, sqliteBackup);
    addReceipt(QStringLiteral("K001"));
    const auto dumps = [] { return QDir(BackupFolder()).entryList({QStringLiteral("*.dump")}, QDir::Files); };
    const QStringList before = dumps();
    QString error;
    QString file = m_home.path() + QStringLiteral("/chosen.bak");
    if (sqliteBackup) {
        const QString local = m_home.path() + QStringLiteral("/local.db");
        {
            Db::ScopedConnection::Options create;
            create.create = true;
            Db::ScopedConnection connection(local, create);
            QVERIFY2(Schema::CreateSchema(connection.database(), &error), qPrintable(error));
        }
        QVERIFY2(MakeBackup(local, m_home.path(), QDateTime::currentDateTime(), &file, &error),
                 qPrintable(error));
    } else {
        QVERIFY(WriteFileBytes(file, "not a dump\n"));
    }
    QVERIFY(!CheckRestoreFile(file, &error));
    QVERIFY2(error.contains(QStringLiteral("不是服务器数据库的备份")), qPrintable(error));
    QVERIFY(!RestoreCurrentDatabase(file, &error));
    QCOMPARE(receipts(), 1);
    QCOMPARE(dumps(), before); // refused before the current data were dumped
}

QTEST_GUILESS_MAIN(TestServerBackup)
#include "tst_serverbackup.moc"
