#include "TestSupport.h"

#include "data/Backup.h"
#include "data/Schema.h"
#include "data/ServerBackup.h"
#include "data/SqlHelpers.h"

#include <QDir>
#include <QSqlQuery>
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
    void olderDumpIsUpgradedByTheRestore();
    void newerDumpIsRefusedBeforeAnythingChanges();
    void databaseNameIsTakenAsAName();
    void dumpsAreTheOwnersOnly();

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
    std::unique_ptr<QTemporaryDir> m_home; ///< each test's own, with its own backup folder
    QByteArray m_realHome;
};

void TestServerBackup::init()
{
    if (!TestServer::Available())
        QSKIP("no test database server (TQ_TEST_PGPORT): ./test.sh starts one");
    m_realHome = qgetenv("HOME");
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", m_home->path().toUtf8()); // the backup folder lies there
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
    m_home.reset();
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
    QString file = m_home->path() + QStringLiteral("/chosen.bak");
    if (sqliteBackup) {
        const QString local = m_home->path() + QStringLiteral("/local.db");
        {
            Db::ScopedConnection::Options create;
            create.create = true;
            Db::ScopedConnection connection(local, create);
            QVERIFY2(Schema::CreateSchema(connection.database(), &error), qPrintable(error));
        }
        QVERIFY2(MakeBackup(local, m_home->path(), QDateTime::currentDateTime(), &file, &error),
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

// A dump made before the tables' last upgrade (version 1: no voids, no
// log) restores into a database of this version: what the dump does not
// hold (the log, its protection) goes, and the data come back upgraded in
// the same transaction, as a restored file is.
void TestServerBackup::olderDumpIsUpgradedByTheRestore()
{
    TempServerDatabase old;
    QVERIFY(old.isValid());
    QString error;
    {
        Db::ScopedConnection connection(Db::Server(old.address()));
        QVERIFY2(Schema::CreateSchema(connection.database(), &error, 1), qPrintable(error));
        QSqlQuery q(connection.database());
        QVERIFY(RunStatement(q, QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate) values (?, ?)"),
                             {QStringLiteral("V1001"), QStringLiteral("2018-06-01 10:00:00")}, &error));
    }
    QString dump;
    QVERIFY2(DumpServer(old.address(), m_home->path(), QDateTime::currentDateTime(), &dump, &error),
             qPrintable(error));
    int version = 0;
    QVERIFY2(ReadDumpVersion(dump, &version, &error), qPrintable(error));
    QCOMPARE(version, 1);

    // The current database (version 2) has a log with a row.
    addReceipt(QStringLiteral("K001"));
    QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptLog (LogTime, Action, ReceiptNO) values (?, ?, ?)"),
                    {QStringLiteral("2018-06-02 09:00:00"), QStringLiteral("删除"), QStringLiteral("K000")}));
    QVERIFY2(CheckRestoreFile(dump, &error), qPrintable(error));
    QVERIFY2(RestoreCurrentDatabase(dump, &error), qPrintable(error));
    QCOMPARE(QueryToStrings(QStringLiteral("select Value from tb_Meta where Name = 'version'")),
             QStringList{QString::number(Schema::kVersion)});
    QCOMPARE(QueryToStrings(QStringLiteral("select ReceiptNO || '/' || Status from tb_ReceiptMain")),
             QStringList{"V1001/"});
    QCOMPARE(QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptLog")), QStringList{"0"});
    // The upgraded tables work as new ones do: the log keeps what it is given.
    QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptLog (LogTime, Action, ReceiptNO) values (?, ?, ?)"),
                    {QStringLiteral("2018-06-03 09:00:00"), QStringLiteral("作废"), QStringLiteral("V1001")}));
    QVERIFY(!ExecSql(QStringLiteral("delete from tb_ReceiptLog"), {}, &error));
    QVERIFY2(error.contains(QStringLiteral("日志记录不能修改或删除")), qPrintable(error));
}

// A dump of a newer program is refused before the current data are even
// dumped; the database stays as it was.
void TestServerBackup::newerDumpIsRefusedBeforeAnythingChanges()
{
    addReceipt(QStringLiteral("K001"));
    QVERIFY(ExecSql(QStringLiteral("update tb_Meta set Value = '9' where Name = 'version'")));
    QString dump;
    QString error;
    QVERIFY2(DumpServer(m_server->address(), m_home->path(), QDateTime::currentDateTime(), &dump, &error),
             qPrintable(error));
    QVERIFY(ExecSql(QStringLiteral("update tb_Meta set Value = ? where Name = 'version'"),
                    {QString::number(Schema::kVersion)}));
    addReceipt(QStringLiteral("K002"));
    QVERIFY(!CheckRestoreFile(dump, &error));
    QVERIFY2(error.contains(QStringLiteral("版本 9 比本程序新")), qPrintable(error));
    QVERIFY(!RestoreCurrentDatabase(dump, &error));
    QVERIFY2(error.contains(QStringLiteral("版本 9 比本程序新")), qPrintable(error));
    QCOMPARE(receipts(), 2);
    QVERIFY(!QDir(BackupFolder()).exists() ||
            QDir(BackupFolder()).entryList({QStringLiteral("*.dump")}, QDir::Files).isEmpty());
}

// A database whose name holds "=" (or blanks, or quotes) is dumped and
// restored by that name; the tools never read it as connection settings.
void TestServerBackup::databaseNameIsTakenAsAName()
{
    TempServerDatabase odd(QStringLiteral("tq=odd 'name' %1").arg(QCoreApplication::applicationPid()));
    QVERIFY(odd.isValid());
    Db::UseServer(odd.address());
    QString error;
    QVERIFY2(EnsureDatabase(&error), qPrintable(error));
    addReceipt(QStringLiteral("N001"));
    QVERIFY2(BackUpOnClose(&error), qPrintable(error));
    const QStringList dumps = QDir(BackupFolder()).entryList({QStringLiteral("*.dump")}, QDir::Files);
    QCOMPARE(dumps.size(), 1);
    addReceipt(QStringLiteral("N002"));
    QVERIFY2(RestoreCurrentDatabase(BackupFolder() + QLatin1Char('/') + dumps.first(), &error),
             qPrintable(error));
    QCOMPARE(QueryToStrings(QStringLiteral("select ReceiptNO from tb_ReceiptMain")), QStringList{"N001"});
    Db::UseServer(m_server->address());
}

// Dumps hold the school's data: only their owner may read them.
void TestServerBackup::dumpsAreTheOwnersOnly()
{
    addReceipt(QStringLiteral("K001"));
    QString error;
    QString made;
    QVERIFY2(DumpServer(m_server->address(), BackupFolder(), QDateTime::currentDateTime(), &made, &error),
             qPrintable(error));
    QCOMPARE(OthersMayAccess(made), false);
    QVERIFY(QFile::permissions(made).testFlags(QFile::ReadOwner | QFile::WriteOwner));
}

QTEST_GUILESS_MAIN(TestServerBackup)
#include "tst_serverbackup.moc"
