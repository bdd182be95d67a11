#include "TestSupport.h"

#include "data/Backup.h"
#include "data/Database.h"
#include "data/DatabaseStart.h"
#include "data/ProgramFolder.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "data/SqlHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QThread>

#include <cstdio>

namespace {

const QString kFixture = QStringLiteral(TQ_SOURCE_DIR "/tests/fixtures/v1-database.db");
const QString kFixtureV2 = QStringLiteral(TQ_SOURCE_DIR "/tests/fixtures/v2-database.db");

/// Every row of @p table as text, columns in @p columns (all when empty), in
/// key order.
QStringList rowsOf(const QString& path, const QString& table, const QStringList& columns = {})
{
    Db::ScopedConnection connection(path);
    QSqlQuery q(connection.database());
    QStringList quoted;
    for (const QString& column : columns)
        quoted << (column.contains(QLatin1Char('(')) ? column : QLatin1Char('"') + column + QLatin1Char('"'));
    const QString select = columns.isEmpty() ? QStringLiteral("*") : quoted.join(QLatin1Char(','));
    if (!q.exec(QStringLiteral("select %1 from %2 order by rowid").arg(select, table)))
        return {QStringLiteral("failed: ") + table};
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList texts(const QString& path, const QString& sql)
{
    Db::ScopedConnection connection(path);
    QSqlQuery q(connection.database());
    QStringList out;
    if (!q.exec(sql))
        return {QStringLiteral("failed: ") + sql};
    while (q.next())
        out << q.value(0).toString();
    return out;
}

int version(const QString& path)
{
    return texts(path, QStringLiteral("pragma user_version")).value(0).toInt();
}

QStringList tables(const QString& path)
{
    return texts(path, QStringLiteral("select name from sqlite_master where type = 'table' and name not like "
                                      "'sqlite%' order by name"));
}

QStringList columnsOf(const QString& path, const QString& table)
{
    return texts(path, QStringLiteral("select name from pragma_table_info('%1')").arg(table));
}

/// The tables, indexes and triggers with their definitions: two databases
/// with the same schema give the same list.
QStringList schemaOf(const QString& path)
{
    return texts(path,
                 QStringLiteral("select type || ' ' || name || ': ' || coalesce(sql, '') from sqlite_master "
                                "where name not like 'sqlite%' order by type, name"));
}

/// A new database of this version at @p path.
bool makeNew(const QString& path)
{
    QFile::remove(path);
    Db::ScopedConnection::Options options;
    options.create = true;
    Db::ScopedConnection connection(path, options);
    QString error;
    if (Schema::CreateSchema(connection.database(), &error))
        return true;
    qWarning("%s", qPrintable(error));
    return false;
}

/// A database of version 1, made by the tables of that version, with
/// @p receipts receipts of two lines each.
bool makeVersion1(const QString& path, int receipts)
{
    Db::ScopedConnection::Options options;
    options.create = true;
    Db::ScopedConnection connection(path, options);
    QString error;
    if (!connection.isOpen() || !Schema::CreateSchema(connection.database(), &error, 1))
        return false;
    QSqlDatabase db = connection.database();
    TransactionGuard tx(db);
    QSqlQuery head(db), line(db);
    head.prepare(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, StudentName, Total) "
                                "values (?, ?, ?, ?)"));
    line.prepare(QStringLiteral("insert into tb_ReceiptDetail (\"index\", ReceiptNO, Name, SubTotal) "
                                "values (?, ?, ?, ?)"));
    for (int i = 0; i < receipts; ++i) {
        const QString no = QStringLiteral("SJ%1").arg(i, 6, 10, QLatin1Char('0'));
        head.addBindValue(no);
        head.addBindValue(QStringLiteral("2018-06-01 09:00:00"));
        head.addBindValue(QStringLiteral("学生%1").arg(i));
        head.addBindValue(QStringLiteral("150.00"));
        if (!head.exec())
            return false;
        for (int l = 1; l <= 2; ++l) {
            line.addBindValue(l);
            line.addBindValue(no);
            line.addBindValue(QStringLiteral("学费"));
            line.addBindValue(QStringLiteral("75.00"));
            if (!line.exec())
                return false;
        }
    }
    head.finish();
    line.finish();
    return tx.commit();
}

// The child of killedUpgradeLeavesVersionOne: upgrades and stops for good
// in the middle of building the lines' index, inside the transaction.
int upgradeUntilKilled(const QString& path, const QString& backups)
{
    const UpgradeProgress progress = [](int percent, const QString& stage) {
        if (stage.startsWith(QStringLiteral("升级到")) && percent >= 40) {
            std::printf("in the middle\n");
            std::fflush(stdout);
            QThread::sleep(600);
        }
    };
    const UpgradeOutcome outcome = UpgradeDatabase(path, backups, progress);
    std::printf("finished %d\n", int(outcome.result));
    return 3;
}

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_db;
    QString m_backups;

private Q_SLOTS:
    void init()
    {
        // On the server run (*_pg) only the cases that concern a server
        // database; the others are about the SQLite file.
        const QByteArray name = QTest::currentTestFunction();
        const bool eitherBackend = name == "logRowsCannotBeChanged" || name == "refundTablesRefuseDuplicates";
        const bool serverOnly = name.startsWith("server");
        if (TestServer::Wanted() && !eitherBackend && !serverOnly)
            QSKIP("about the SQLite file");
        if (!TestServer::Wanted() && serverOnly)
            QSKIP("about a server database: runs as tst_schemaupgrade_pg");
        m_db = m_dir.filePath(QStringLiteral("Data.db"));
        m_backups = m_dir.filePath(QStringLiteral("backups"));
        Db::CloseConnections();
        QFile::remove(m_db);
        QFile::remove(m_db + QStringLiteral("-journal"));
        QDir(m_backups).removeRecursively();
    }

    // The tables of the first version are the ones databases of that
    // version have: a new database of version 1 is built like the fixture,
    // which the code of that version made.
    void firstVersionTablesAreTheOldOnes()
    {
        QVERIFY(makeVersion1(m_db, 0));
        QCOMPARE(schemaOf(m_db), schemaOf(kFixture));
        QCOMPARE(version(kFixture), 1);
    }

    // A database of the previous release opens upgraded: every receipt,
    // line, student and setting as it was, the new columns empty, the log
    // empty, the tables alike a new database's, and a backup of the old
    // file made first. The progress only goes forward and ends at 100.
    void versionOneUpgradesKeepingEverything()
    {
        QVERIFY(QFile::copy(kFixture, m_db));
        QFile(m_db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QHash<QString, QStringList> before;
        for (const QString& table : tables(m_db))
            before.insert(table, rowsOf(m_db, table));
        QCOMPARE(before.value(QStringLiteral("tb_ReceiptMain")).size(), 5);

        QList<int> percents;
        const UpgradeOutcome outcome = UpgradeDatabase(
            m_db, m_backups, [&percents](int percent, const QString&) { percents << percent; });
        QCOMPARE(outcome.result, UpgradeOutcome::Upgraded);
        QCOMPARE(outcome.fromVersion, 1);
        QCOMPARE(version(m_db), Schema::kVersion);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            QStringList oldColumns = columnsOf(kFixture, it.key());
            QCOMPARE(rowsOf(m_db, it.key(), oldColumns), it.value());
        }
        QCOMPARE(rowsOf(m_db, QStringLiteral("tb_ReceiptMain"),
                        {QStringLiteral("Status"), QStringLiteral("VoidReason"), QStringLiteral("VoidBy"),
                         QStringLiteral("VoidTime")}),
                 QStringList(5, QStringLiteral("|||<null>")));
        QCOMPARE(rowsOf(m_db, QStringLiteral("tb_ReceiptLog")), QStringList());

        const QString fresh = m_dir.filePath(QStringLiteral("fresh.db"));
        QVERIFY(makeNew(fresh));
        QCOMPARE(schemaOf(m_db), schemaOf(fresh));

        QVERIFY(QFileInfo(outcome.backupFile).isFile());
        QCOMPARE(QFileInfo(outcome.backupFile).absolutePath(), QFileInfo(m_backups).absoluteFilePath());
        QCOMPARE(version(outcome.backupFile), 1);
        QCOMPARE(rowsOf(outcome.backupFile, QStringLiteral("tb_ReceiptMain")),
                 before.value(QStringLiteral("tb_ReceiptMain")));

        QVERIFY(!percents.isEmpty());
        QCOMPARE(percents.last(), 100);
        QVERIFY(std::is_sorted(percents.cbegin(), percents.cend()));
    }

    // A database of version 2 opens upgraded the same way: receipts, void
    // marks and log rows as they were, a backup first, the refund tables
    // empty, the refund numbering at its start ("TF", date part, "001"),
    // the tables alike a new database's.
    void versionTwoUpgradesKeepingEverything()
    {
        QVERIFY(QFile::copy(kFixtureV2, m_db));
        QFile(m_db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(version(m_db), 2);
        QHash<QString, QStringList> before;
        for (const QString& table : tables(m_db))
            before.insert(table, rowsOf(m_db, table));
        QCOMPARE(before.value(QStringLiteral("tb_ReceiptLog")).size(), 3);
        const UpgradeOutcome outcome = UpgradeDatabase(m_db, m_backups);
        QCOMPARE(outcome.result, UpgradeOutcome::Upgraded);
        QCOMPARE(outcome.fromVersion, 2);
        QCOMPARE(version(m_db), Schema::kVersion);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(rowsOf(m_db, it.key()), it.value());
        QCOMPARE(rowsOf(m_db, QStringLiteral("tb_RefundNO"),
                        {QStringLiteral("PreCustom"), QStringLiteral("PreDate"), QStringLiteral("BeginNum")}),
                 QStringList{"TF|1|001"});
        for (const char* table : {"tb_RefundMain", "tb_RefundDetail", "tb_DayClose", "tb_DayCloseDetail"})
            QCOMPARE(rowsOf(m_db, QLatin1String(table)), QStringList());

        const QString fresh = m_dir.filePath(QStringLiteral("fresh.db"));
        QVERIFY(makeNew(fresh));
        QCOMPARE(schemaOf(m_db), schemaOf(fresh));
        QCOMPARE(rowsOf(fresh, QStringLiteral("tb_RefundNO"), {QStringLiteral("PreCustom")}),
                 QStringList{"TF"});
        QCOMPARE(version(outcome.backupFile), 2);
        QCOMPARE(rowsOf(outcome.backupFile, QStringLiteral("tb_ReceiptMain")),
                 before.value(QStringLiteral("tb_ReceiptMain")));
    }

    // Two refund slips never share a number, and a slip pays a line of the
    // receipt back once: the tables themselves refuse it.
    void refundTablesRefuseDuplicates()
    {
        TempProgramFolder folder;
        QVERIFY(ExecSql(QStringLiteral("insert into tb_RefundMain (RefundNO, ReceiptNO, RefundDate) "
                                       "values ('TF001', 'SJ001', '2024-03-01 10:00:00')")));
        QVERIFY(!ExecSql(QStringLiteral("insert into tb_RefundMain (RefundNO, ReceiptNO, RefundDate) "
                                        "values ('tf001', 'SJ002', '2024-03-01 10:00:00')")));
        QVERIFY(
            ExecSql(QStringLiteral("insert into tb_RefundDetail (RefundNO, \"index\", ReceiptNO, LineIndex) "
                                   "values ('TF001', 1, 'SJ001', 1)")));
        QVERIFY(
            !ExecSql(QStringLiteral("insert into tb_RefundDetail (RefundNO, \"index\", ReceiptNO, LineIndex) "
                                    "values ('TF001', 2, 'SJ001', 1)")));
    }

    // Only an older database is touched: one of this version opens as it
    // is, without a backup; one of a newer version or of none is refused
    // with its reason and left byte for byte as it was.
    void otherVersionsAreLeftAsTheyAre_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("reason");
        QTest::newRow("this version") << int(Schema::kVersion) << int(UpgradeOutcome::Current) << QString();
        QTest::newRow("the next version")
            << Schema::kVersion + 1 << int(UpgradeOutcome::Refused)
            << QStringLiteral("数据库版本 %1 比本程序新，请使用新版程序").arg(Schema::kVersion + 1);
        QTest::newRow("far newer") << 99 << int(UpgradeOutcome::Refused)
                                   << QStringLiteral("数据库版本 99 比本程序新，请使用新版程序");
        QTest::newRow("no version") << 0 << int(UpgradeOutcome::Refused)
                                    << QStringLiteral("数据库版本 0 无法识别");
    }
    void otherVersionsAreLeftAsTheyAre()
    {
        QFETCH(int, stored);
        QFETCH(int, result);
        QFETCH(QString, reason);
        {
            Db::ScopedConnection::Options options;
            options.create = true;
            Db::ScopedConnection connection(m_db, options);
            QString error;
            QVERIFY(Schema::CreateSchema(connection.database(), &error));
            QVERIFY(QSqlQuery(connection.database())
                        .exec(QStringLiteral("pragma user_version = %1").arg(stored)));
        }
        const QByteArray bytes = FileBytes(m_db);
        const UpgradeOutcome outcome = UpgradeDatabase(m_db, m_backups);
        QCOMPARE(int(outcome.result), result);
        QCOMPARE(outcome.error, reason);
        QCOMPARE(FileBytes(m_db), bytes);
        QCOMPARE(FilesIn(m_backups), QStringList());
    }

    // A step that fails (here a table it makes is there already) undoes
    // the steps before it: the database stays of version 1 without any of
    // the new columns.
    void aFailingStepChangesNothing()
    {
        QVERIFY(makeVersion1(m_db, 3));
        {
            Db::ScopedConnection connection(m_db);
            QVERIFY(
                QSqlQuery(connection.database()).exec(QStringLiteral("create table tb_ReceiptLog (x text)")));
        }
        const UpgradeOutcome outcome = UpgradeDatabase(m_db, m_backups);
        QCOMPARE(outcome.result, UpgradeOutcome::Failed);
        QVERIFY2(outcome.error.startsWith(QStringLiteral("数据库从第 1 版升级失败，数据库没有改动")),
                 qPrintable(outcome.error));
        QCOMPARE(version(m_db), 1);
        QVERIFY(!columnsOf(m_db, QStringLiteral("tb_ReceiptMain")).contains(QStringLiteral("Status")));
        QCOMPARE(rowsOf(m_db, QStringLiteral("tb_ReceiptMain"), {QStringLiteral("count(*)")}),
                 QStringList{"3"});
    }

    // Without a backup there is no upgrade.
    void noUpgradeWithoutABackup()
    {
        QVERIFY(makeVersion1(m_db, 3));
        const QByteArray bytes = FileBytes(m_db);
        const UpgradeOutcome outcome =
            UpgradeDatabase(m_db, m_dir.filePath(QStringLiteral("no/such/folder")));
        QCOMPARE(outcome.result, UpgradeOutcome::Failed);
        QVERIFY2(outcome.error.startsWith(QStringLiteral("升级数据库前无法备份")), qPrintable(outcome.error));
        QCOMPARE(FileBytes(m_db), bytes);
    }

    // A program killed in the middle of the upgrade loses nothing: the
    // backup is there, and the database opens of version 1, whole, with
    // every receipt; the next start upgrades it.
    void killedUpgradeLeavesVersionOne()
    {
        QVERIFY(makeVersion1(m_db, 20000));
        const QStringList receipts =
            rowsOf(m_db, QStringLiteral("tb_ReceiptMain"), {QStringLiteral("ReceiptNO")});
        QProcess child;
        // Started under this test program's own name: several test programs
        // may share one executable, which runs the one it is named after.
        child.start(QCoreApplication::arguments().constFirst(),
                    {QStringLiteral("--upgrade-until-killed"), m_db, m_backups});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        while (!said.contains("\n") && child.waitForReadyRead(60000))
            said += child.readAllStandardOutput();
        QCOMPARE(said, QByteArray("in the middle\n"));
        QVERIFY(QFileInfo::exists(m_db + QStringLiteral("-journal")));
        child.kill();
        QVERIFY(child.waitForFinished());

        QCOMPARE(FilesIn(m_backups).size(), 1);
        QCOMPARE(texts(m_db, QStringLiteral("pragma integrity_check")), QStringList{QStringLiteral("ok")});
        QCOMPARE(version(m_db), 1);
        QVERIFY(!tables(m_db).contains(QStringLiteral("tb_ReceiptLog")));
        QVERIFY(!columnsOf(m_db, QStringLiteral("tb_ReceiptMain")).contains(QStringLiteral("Status")));
        QCOMPARE(rowsOf(m_db, QStringLiteral("tb_ReceiptMain"), {QStringLiteral("ReceiptNO")}), receipts);
        QCOMPARE(rowsOf(m_db, QStringLiteral("tb_ReceiptDetail"), {QStringLiteral("count(*)")}),
                 QStringList{QStringLiteral("40000")});

        QCOMPARE(UpgradeDatabase(m_db, m_backups).result, UpgradeOutcome::Upgraded);
        QCOMPARE(version(m_db), Schema::kVersion);
        QCOMPARE(rowsOf(m_db, QStringLiteral("tb_ReceiptMain"), {QStringLiteral("ReceiptNO")}), receipts);
    }

    // A backup of an earlier release is restored upgraded; the chosen
    // file stays as it was.
    void restoringAnOlderBackupUpgradesIt_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("version 1") << kFixture;
        QTest::newRow("version 2") << kFixtureV2;
    }
    void restoringAnOlderBackupUpgradesIt()
    {
        QFETCH(QString, fixture);
        TempProgramFolder folder;
        const QString chosen = m_dir.filePath(QStringLiteral("old.bak"));
        QFile::remove(chosen);
        QVERIFY(QFile::copy(fixture, chosen));
        const QByteArray chosenBytes = FileBytes(chosen);
        QString error;
        QVERIFY2(CheckRestoreFile(chosen, &error), qPrintable(error));
        QVERIFY2(RestoreDatabase(chosen, DatabaseFile(), m_backups, &error), qPrintable(error));
        QCOMPARE(version(DatabaseFile()), Schema::kVersion);
        QCOMPARE(rowsOf(DatabaseFile(), QStringLiteral("tb_ReceiptMain"), {QStringLiteral("ReceiptNO")}),
                 rowsOf(fixture, QStringLiteral("tb_ReceiptMain"), {QStringLiteral("ReceiptNO")}));
        QCOMPARE(QueryToStrings(QStringLiteral("select PreCustom from tb_RefundNO")), QStringList{"TF"});
        QCOMPARE(FileBytes(chosen), chosenBytes);
        QVERIFY(FilesIn(DataPath()).filter(QStringLiteral(".part")).isEmpty());
    }

    // A server database of an older version is dumped and upgraded by the
    // first desk that connects, keeping its receipts, with the refund
    // numbering at its start; one of a newer version is refused and left as
    // it is.
    void serverDatabaseUpgrades_data()
    {
        QTest::addColumn<int>("from");
        QTest::newRow("version 1") << 1;
        QTest::newRow("version 2") << 2;
    }
    void serverDatabaseUpgrades()
    {
        QFETCH(int, from);
        TempServerDatabase server;
        QVERIFY(server.isValid());
        const Db::DatabasePtr target = Db::Server(server.address());
        {
            Db::ScopedConnection connection(target);
            QVERIFY2(connection.isOpen(), qPrintable(connection.errorText()));
            QString error;
            QVERIFY2(Schema::CreateSchema(connection.database(), &error, from), qPrintable(error));
            QSqlQuery q(connection.database());
            QVERIFY(RunStatement(q,
                                 QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Total) "
                                                "values (?, ?, ?)"),
                                 {QStringLiteral("SJ180601001"), QStringLiteral("2018-06-01 09:00:00"), 150},
                                 &error));
        }
        TempProgramFolder folder(false);
        // A home of this case's own: its backups are this case's only.
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        Db::UseServer(server.address());
        QString error;
        StartOutcome start = OpenDatabase(true);
        QVERIFY2(start.result == StartOutcome::Ready, qPrintable(start.error));
        {
            Db::ScopedConnection connection(target);
            int version = 0;
            QVERIFY(Schema::ReadVersion(connection.database(), &version, &error));
            QCOMPARE(version, Schema::kVersion);
        }
        QCOMPARE(QueryToStrings(QStringLiteral("select ReceiptNO || '/' || Status from tb_ReceiptMain")),
                 QStringList{"SJ180601001/"});
        QCOMPARE(QueryToStrings(QStringLiteral("select PreCustom || BeginNum from tb_RefundNO")),
                 QStringList{"TF001"});
        QVERIFY(!FilesIn(BackupFolder()).filter(QStringLiteral(".dump")).isEmpty());

        // A second desk finds it done and changes nothing.
        start = OpenDatabase(true);
        QVERIFY2(start.result == StartOutcome::Ready, qPrintable(start.error));
        QCOMPARE(FilesIn(BackupFolder()).filter(QStringLiteral(".dump")).size(), 1);

        QVERIFY(ExecSql(QStringLiteral("update tb_Meta set Value = '9' where Name = 'version'")));
        start = OpenDatabase(true);
        QCOMPARE(start.result, StartOutcome::Stop);
        QVERIFY2(start.error.contains(QStringLiteral("版本 9 比本程序新")), qPrintable(start.error));
        Db::CloseConnections();
        Db::UseLocalFile();
    }

    // The log keeps what happened: its rows can be added, never changed or
    // taken away.
    void logRowsCannotBeChanged()
    {
        TempProgramFolder folder;
        QVERIFY(
            ExecSql(QStringLiteral("insert into tb_ReceiptLog (LogTime, Action, ReceiptNO) values (?, ?, ?)"),
                    {QStringLiteral("2018-06-01 09:00:00"), QStringLiteral("作废"), QStringLiteral("SJ1")}));
        QString error;
        QVERIFY(!ExecSql(QStringLiteral("update tb_ReceiptLog set Reason = 'x'"), {}, &error));
        QVERIFY2(error.contains(QStringLiteral("日志记录不能修改或删除")), qPrintable(error));
        QVERIFY(!ExecSql(QStringLiteral("delete from tb_ReceiptLog"), {}, &error));
        QVERIFY2(error.contains(QStringLiteral("日志记录不能修改或删除")), qPrintable(error));
        QCOMPARE(QueryToStrings(QStringLiteral("select ReceiptNO from tb_ReceiptLog")), QStringList{"SJ1"});
    }
};

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--upgrade-until-killed") == 0) {
        QCoreApplication app(argc, argv);
        return upgradeUntilKilled(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestSchemaUpgrade test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_schemaupgrade.moc"
