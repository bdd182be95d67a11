#include "TestSupport.h"

#include "core/Workers.h"
#include "data/Backup.h"
#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/Schema.h"
#include "data/SqlHelpers.h"
#include "grid/GridLoader.h"
#include "masterdata/StudentCache.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

void addStudents(const QStringList& names)
{
    TransactionGuard tx(Db::Connection());
    for (const QString& name : names)
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Student (School, Grade, StudentName) values (?, ?, ?)"),
                        {QStringLiteral("一中"), QStringLiteral("一班"), name}));
    QVERIFY(tx.commit());
}

// @p count students named 学生0, 学生1, …
QStringList manyStudents(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("学生%1").arg(i);
    addStudents(names);
    return names;
}

// The students of the database file at @p path, in the order they came.
QStringList studentsIn(const QString& path)
{
    Db::ScopedConnection::Options options;
    options.readOnly = true;
    Db::ScopedConnection connection(path, options);
    QStringList out;
    QSqlQuery q(connection.database());
    q.exec(QStringLiteral("select StudentName from tb_Student order by Id"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

const QDateTime kTime(QDate(2018, 1, 25), QTime(9, 5, 7));

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QString m_backups;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("HOME", m_home.path().toUtf8());
        m_backups = m_home.path() + QStringLiteral("/backups");
    }
    void cleanup() { QDir(m_backups).removeRecursively(); }

    void backupNames_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<int>("sequence");
        QTest::addColumn<QString>("name");
        QTest::newRow("colons are full-width") << kTime << 1 << QStringLiteral("Data_2018_01_25_09：05：07.bak");
        QTest::newRow("afternoon in 24 hours")
            << QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)) << 1 << QStringLiteral("Data_2026_12_14_23：59：59.bak");
        QTest::newRow("second backup in the same second") << kTime << 2 << QStringLiteral("Data_2018_01_25_09：05：07_2.bak");
        QTest::newRow("tenth") << kTime << 10 << QStringLiteral("Data_2018_01_25_09：05：07_10.bak");
    }
    void backupNames()
    {
        QFETCH(QDateTime, time);
        QFETCH(int, sequence);
        QFETCH(QString, name);
        QCOMPARE(BackupFileName(time, sequence), name);
        QVERIFY(BackupFolder().endsWith(QStringLiteral("/Tallyquill（备份目录）")));
    }

    // The backup is a checked database holding the data at the time, and
    // nothing but the .bak is left in the folder.
    void backupIsACompleteCopy()
    {
        TempProgramFolder folder;
        addStudents({QStringLiteral("甲"), QStringLiteral("乙")});
        QString made, error;
        QVERIFY2(MakeBackup(DatabaseFile(), m_backups, kTime, &made, &error), qPrintable(error));
        QCOMPARE(made, m_backups + QStringLiteral("/Data_2018_01_25_09：05：07.bak"));
        QCOMPARE(FilesIn(m_backups), QStringList{QFileInfo(made).fileName()});
        QCOMPARE(studentsIn(made), QStringList({QStringLiteral("甲"), QStringLiteral("乙")}));
        QVERIFY2(CheckRestoreFile(made, &error), qPrintable(error));
        // Backups hold the school's data: only their owner reads them.
        QVERIFY(!OthersMayAccess(made));
    }

    // A second (third) backup in the same second takes the next free name;
    // a file already there, whatever it is, stays as it was.
    void sameSecondNeverOverwrites()
    {
        TempProgramFolder folder;
        QVERIFY(QDir().mkpath(m_backups));
        const QString first = m_backups + QLatin1Char('/') + BackupFileName(kTime);
        QVERIFY(WriteFileBytes(first, "not to be replaced"));
        QStringList made;
        for (const QString& name : {QStringLiteral("甲"), QStringLiteral("乙")}) {
            addStudents({name});
            QString path, error;
            QVERIFY2(MakeBackup(DatabaseFile(), m_backups, kTime, &path, &error), qPrintable(error));
            made << QFileInfo(path).fileName();
        }
        QCOMPARE(made, QStringList({BackupFileName(kTime, 2), BackupFileName(kTime, 3)}));
        QCOMPARE(FileBytes(first), QByteArray("not to be replaced"));
        QCOMPARE(studentsIn(m_backups + QLatin1Char('/') + made[0]), QStringList{QStringLiteral("甲")});
        QCOMPARE(studentsIn(m_backups + QLatin1Char('/') + made[1]),
                 QStringList({QStringLiteral("甲"), QStringLiteral("乙")}));
    }

    // Workers still reading (a grid's rows, the student list) and a reader
    // in the middle of a statement do not spoil the copy; the backup on
    // closing waits for the workers.
    void backupWhileReadersRun()
    {
        TempProgramFolder folder;
        const QStringList names = manyStudents(5000);

        Db::ScopedConnection::Options options;
        options.readOnly = true;
        Db::ScopedConnection reader(DatabaseFile(), options);
        QSqlQuery open(reader.database());
        open.setForwardOnly(true);
        QVERIFY(open.exec(QStringLiteral("select StudentName from tb_Student")) && open.next());

        StudentListCache cache;
        cache.prefetch();
        GridColumnSpec name;
        name.field = QStringLiteral("StudentName");
        const Db::DatabasePtr file = Db::Current();
        // The program's grids read on the background workers, the pool the
        // backup on closing waits for.
        QFuture<GridLoadResult> grid = QtConcurrent::run(BackgroundWorkers(), [file, name] {
            return LoadGridRows(*file, QStringLiteral("select * from tb_Student"), {},
                                GridLoadPlan{{name}, {}, -1});
        });

        QString error;
        QVERIFY2(BackUpOnClose(&error), qPrintable(error));
        QVERIFY(grid.isFinished());
        QCOMPARE(grid.result().store->rowCount(), 5000);
        const QStringList made = FilesIn(BackupFolder());
        QCOMPARE(made.size(), 1);
        QVERIFY(made[0].startsWith(QStringLiteral("Data_")) && made[0].endsWith(QStringLiteral(".bak")));
        QCOMPARE(studentsIn(BackupFolder() + QLatin1Char('/') + made[0]), names);
        QDir(BackupFolder()).removeRecursively();
    }

    void failedBackupLeavesNothing_data()
    {
        QTest::addColumn<QString>("folder");   // relative to the home folder
        QTest::addColumn<QString>("database"); // "text": a text file in the database's place; "missing"
        QTest::newRow("folder below a missing folder") << "missing/backups" << "";
        QTest::newRow("folder name taken by a file") << "plain-file" << "";
        QTest::newRow("database missing") << "backups" << "missing";
        QTest::newRow("database is a text file") << "backups" << "text";
    }
    void failedBackupLeavesNothing()
    {
        QFETCH(QString, folder);
        QFETCH(QString, database);
        TempProgramFolder program;
        const QString target = m_home.path() + QLatin1Char('/') + folder;
        QVERIFY(WriteFileBytes(m_home.path() + QStringLiteral("/plain-file"), "x"));
        Db::CloseConnections();
        if (database == QLatin1String("missing"))
            QVERIFY(QFile::remove(DatabaseFile()));
        if (database == QLatin1String("text"))
            QVERIFY(QFile::remove(DatabaseFile()) && WriteFileBytes(DatabaseFile(), "just some text\n"));

        QString made, error;
        QVERIFY(!MakeBackup(DatabaseFile(), target, kTime, &made, &error));
        QVERIFY(made.isEmpty());
        QVERIFY(!error.isEmpty());
        if (QFileInfo(target).isDir())
            QCOMPARE(FilesIn(target), QStringList());
    }

#ifdef Q_OS_UNIX
    // The disk filling up while the copy is written (a limit on the size of
    // files this process may write stands in for it): no backup, no partial
    // file, and the database as it was.
    void diskFullMidwayLeavesNothing()
    {
        TempProgramFolder folder;
        manyStudents(2000);
        Db::CloseConnections();
        const QByteArray before = FileBytes(DatabaseFile());
        QVERIFY(before.size() > 100 * 1024);

        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool made = MakeBackup(DatabaseFile(), m_backups, kTime, nullptr, &error);
        setrlimit(RLIMIT_FSIZE, &saved);

        QVERIFY(!made);
        QVERIFY(!error.isEmpty());
        QCOMPARE(FilesIn(m_backups), QStringList());
        QCOMPARE(FileBytes(DatabaseFile()), before);
    }
#endif

    // A copy left by a backup that was killed never ends in ".bak"; the next
    // backup removes it once it is old, and leaves a young one alone (it may
    // belong to a program backing up right now).
    void leftoversOfAKilledBackupAreRemoved()
    {
        TempProgramFolder folder;
        QVERIFY(QDir().mkpath(m_backups));
        const QString old = m_backups + QStringLiteral("/Data_2018_01_25_09：05：07.bak.1a2b.part");
        const QString young = m_backups + QStringLiteral("/Data_2018_01_25_09：05：08.bak.3c4d.part");
        QVERIFY(WriteFileBytes(old, "half a copy") && WriteFileBytes(young, "half a copy"));
        QFile f(old);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        f.close();
        QVERIFY(MakeBackup(DatabaseFile(), m_backups, kTime));
        QCOMPARE(FilesIn(m_backups), QStringList({BackupFileName(kTime), QFileInfo(young).fileName()}));
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
