/*
 * Tests CheckRestoreFile and RestoreDatabase. A chosen file is either refused with a reason and
 * nothing changed, or it replaces the program's database after the current data are saved as a
 * backup. Helpers add and list students through the program's own connection, run raw SQL on any
 * file through a scoped connection, and copy the live database file. HOME points at a temporary
 * folder for the whole run, and the backups folder is emptied after every case. A typical case
 * builds the chosen file, closes connections, takes snapshots, calls the function, then compares
 * the snapshots.
 */
#include "TestSupport.h"

#include "data/Backup.h"
#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {

void addStudent(const QString& name)
{
    // A failed QVERIFY returns only from this helper; the calling case goes on, but it is already
    // marked failed.
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Student (School, Grade, StudentName) values (?, ?, ?)"),
                    {QStringLiteral("一中"), QStringLiteral("一班"), name}));
}

QStringList students()
{
    QStringList out;
    // Ordering by Id makes the list follow insertion order, so comparisons with a fixed list are
    // stable.
    QSqlQuery q = GetQuery(QStringLiteral("select StudentName from tb_Student order by Id"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// create is passed through to the connection options; only the "foreign" case needs a file that
// does not exist yet.
void runOn(const QString& path, const QStringList& statements, bool create = false)
{
    Db::ScopedConnection::Options options;
    options.create = create;
    Db::ScopedConnection connection(path, options);
    QVERIFY2(connection.isOpen(), qPrintable(connection.errorText()));
    QSqlQuery q(connection.database());
    // One query object runs the statements in order, and the first failing statement prints its
    // own SQL.
    for (const QString& sql : statements)
        QVERIFY2(q.exec(sql), qPrintable(sql));
}

// The program's database as it is now, copied to @p path and changed there.
void copyOfDatabase(const QString& path, const QStringList& changes = {})
{
    Db::CloseConnections();
    // QFile::copy does not overwrite an existing file, which is why callers remove the target path
    // before copying.
    QVERIFY(QFile::copy(DatabaseFile(), path));
    if (!changes.isEmpty())
        runOn(path, changes);
}

} // namespace

class TestRestore : public QObject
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
    // The backups folder is removed after each case, so later cases can expect it to be empty.
    void cleanup() { QDir(m_backups).removeRecursively(); }

    // Files that must not become the database: each is refused with its
    // reason, and the database, its folder and the backups stay untouched.
    void refusedFilesLeaveTheDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // The reason is matched with contains, so a row may give just the start of the message, as
        // the table-missing rows do.
        QTest::newRow("text file") << "text" << "不是数据库文件";
        QTest::newRow("empty file") << "empty" << "不是本程序的数据库（缺少表";
        QTest::newRow("truncated database") << "truncated" << "损坏";
        QTest::newRow("damaged page") << "scribbled" << "损坏";
        QTest::newRow("another program's database") << "foreign" << "不是本程序的数据库（缺少表";
        QTest::newRow("a table missing") << "no-users" << "不是本程序的数据库（缺少表 tb_User）";
        QTest::newRow("a column missing") << "no-column" << "不是本程序的数据库（表 tb_Student 缺少列 IDCard）";
        QTest::newRow("newer version") << "newer" << "数据库版本 99 比本程序新";
        QTest::newRow("no version") << "unversioned" << "数据库版本 0 无法识别";
        QTest::newRow("the database itself") << "itself" << "所选文件就是当前的数据库";
        QTest::newRow("missing file") << "missing" << "文件不存在";
    }
    void refusedFilesLeaveTheDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TempProgramFolder folder;
        addStudent(QStringLiteral("甲"));
        const QString file = m_home.path() + QStringLiteral("/chosen.bak");
        // A file left by an earlier row is removed first, because copyOfDatabase cannot overwrite
        // it.
        QFile::remove(file);
        if (kind == QLatin1String("text"))
            QVERIFY(WriteFileBytes(file, QByteArray("学生名单\n甲\n乙\n").repeated(500)));
        if (kind == QLatin1String("empty"))
            QVERIFY(WriteFileBytes(file, QByteArray()));
        if (kind == QLatin1String("truncated") || kind == QLatin1String("scribbled")) {
            copyOfDatabase(file);
            QByteArray bytes = FileBytes(file);
            if (kind == QLatin1String("truncated"))
                bytes.truncate(bytes.size() / 2);
            else
                bytes.replace(bytes.size() - 4096, 100, QByteArray(100, '\x5a')); // the last page's header
            QVERIFY(WriteFileBytes(file, bytes));
        }
        if (kind == QLatin1String("foreign"))
            runOn(file, {QStringLiteral("create table orders (id integer primary key, item text)")}, true);
        if (kind == QLatin1String("no-users"))
            copyOfDatabase(file, {QStringLiteral("drop table tb_User")});
        if (kind == QLatin1String("no-column"))
            copyOfDatabase(file, {QStringLiteral("alter table tb_Student drop column IDCard")});
        if (kind == QLatin1String("newer"))
            copyOfDatabase(file, {QStringLiteral("pragma user_version = 99")});
        if (kind == QLatin1String("unversioned"))
            copyOfDatabase(file, {QStringLiteral("pragma user_version = 0")});
        // For "itself" the chosen path is the live database file.
        const QString chosen = kind == QLatin1String("itself") ? DatabaseFile() : file;

        // Connections are closed before the snapshot is taken, and stay closed while the functions
        // run.
        Db::CloseConnections();
        const QByteArray before = FileBytes(DatabaseFile());
        const QStringList beside = FilesIn(DataPath());
        QString error;
        // CheckRestoreFile gets only the chosen path, so it cannot know that it names the live
        // database. Only RestoreDatabase, which gets both paths, is checked for "itself".
        if (kind != QLatin1String("itself")) {
            QVERIFY(!CheckRestoreFile(chosen, &error));
            QVERIFY2(error.contains(reason), qPrintable(error));
        }
        // Clearing the error proves the reason below comes from RestoreDatabase and not from the
        // earlier check.
        error.clear();
        QVERIFY(!RestoreDatabase(chosen, DatabaseFile(), m_backups, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // Nothing changed: the database bytes, the files beside it, an empty backups folder, and
        // the one student read back through the program.
        QCOMPARE(FileBytes(DatabaseFile()), before);
        QCOMPARE(FilesIn(DataPath()), beside);
        QCOMPARE(FilesIn(m_backups), QStringList());
        QCOMPARE(students(), QStringList{QStringLiteral("甲")});
    }

    // A file another program holds locked is waited for a moment, then
    // refused; nothing is changed.
    void lockedFileIsRefused()
    {
        TempProgramFolder folder;
        const QString file = m_home.path() + QStringLiteral("/locked.bak");
        QFile::remove(file);
        copyOfDatabase(file);
        const QByteArray before = FileBytes(DatabaseFile());
        Db::ScopedConnection holder(file);
        QSqlQuery lock(holder.database());
        // The exclusive transaction holds the lock for the whole restore attempt; the rollback at
        // the end releases it while holder is still in scope.
        QVERIFY(lock.exec(QStringLiteral("begin exclusive")));
        QString error;
        QVERIFY(!RestoreDatabase(file, DatabaseFile(), m_backups, &error));
        // Compared exactly, unlike the other refusals, which are matched with contains.
        QCOMPARE(error, QStringLiteral("文件正被其他程序使用"));
        QCOMPARE(FileBytes(DatabaseFile()), before);
        QVERIFY(lock.exec(QStringLiteral("rollback")));
    }

    // Without a place for the backup of the current data nothing is
    // restored: the data would otherwise be lost for good.
    void noRestoreWithoutABackupOfTheCurrentData()
    {
        TempProgramFolder folder;
        const QString file = m_home.path() + QStringLiteral("/good.bak");
        QFile::remove(file);
        copyOfDatabase(file);
        // The chosen copy was taken before this student was added, so any restore would show as
        // the student vanishing.
        addStudent(QStringLiteral("乙"));
        Db::CloseConnections();
        const QByteArray before = FileBytes(DatabaseFile());
        QString error;
        // The backup folder lies under a parent that does not exist, so no backup can be made and
        // the restore is refused.
        QVERIFY(!RestoreDatabase(file, DatabaseFile(), m_home.path() + QStringLiteral("/missing/backups"), &error));
        QVERIFY2(error.startsWith(QStringLiteral("无法先备份当前的数据")), qPrintable(error));
        QCOMPARE(FileBytes(DatabaseFile()), before);
        QCOMPARE(students(), QStringList{QStringLiteral("乙")});
    }

    // The restored data are what the program reads from then on (its
    // connections open the new file); the data replaced are kept as a
    // backup. Names with quotes, percent signs and blanks change nothing.
    void restoreReplacesTheDataAndKeepsTheOld_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("backupFolder");
        // Full-width colons in the first row; quotes, a percent sign, blanks and a question mark
        // in the second row's file and folder names.
        QTest::newRow("plain names") << "Data_2018_01_25_09：05：07.bak"
                                     << "backups";
        QTest::newRow("quotes and signs in the names") << "it's \"old\" 100% ?.bak"
                                                       << "backups/o'neil \"备份\" %20";
    }
    void restoreReplacesTheDataAndKeepsTheOld()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, backupFolder);
        TempProgramFolder folder;
        addStudent(QStringLiteral("甲"));
        const QString file = m_home.path() + QLatin1Char('/') + fileName;
        QFile::remove(file);
        copyOfDatabase(file);
        // The copy holds only the first student, and the live data now hold both, so a successful
        // restore drops the second.
        addStudent(QStringLiteral("乙"));
        QCOMPARE(students(), QStringList({QStringLiteral("甲"), QStringLiteral("乙")}));
        // This makes m_backups, which for the second row is the parent of the folder the backup
        // goes into.
        QVERIFY(QDir().mkpath(m_backups));

        const QString backups = m_home.path() + QLatin1Char('/') + backupFolder;
        const QStringList beside = FilesIn(DataPath());
        QString error;
        QVERIFY2(RestoreDatabase(file, DatabaseFile(), backups, &error), qPrintable(error));
        QCOMPARE(students(), QStringList{QStringLiteral("甲")});
        // No temporary or leftover file is left beside the database.
        QCOMPARE(FilesIn(DataPath()), beside);
        const QStringList kept = FilesIn(backups);
        QCOMPARE(kept.size(), 1);
        Db::ScopedConnection old(backups + QLatin1Char('/') + kept[0]);
        QSqlQuery q(old.database());
        QVERIFY(q.exec(QStringLiteral("select count(*) from tb_Student")) && q.next());
        // The single backup holds the data as they were before the restore: both students.
        QCOMPARE(q.value(0).toInt(), 2);
        // The chosen file is still there after the restore.
        QVERIFY(QFileInfo::exists(file));
    }
};

QTEST_MAIN(TestRestore)
#include "tst_restore.moc"
