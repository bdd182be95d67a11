/*
 * Tests for the database layer: first-start creation by EnsureDatabase, leaving files that are not
 * databases untouched, the lock timeout of TestConnection, parameter binding, RecordExists with
 * and without letter case, errors returned through the error out-parameter, blob storage and
 * pinyin ordering. Each test opens its own TempProgramFolder. Passing false starts it without a
 * database file, as the first test asserts.
 */
#include "TestSupport.h"

#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/Schema.h"
#include "data/SqlDialect.h"
#include "data/SqlHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {
// Returns an empty array when the file cannot be opened. Tests compare hashes taken before and
// after to show the file's bytes did not change.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// QFile closes on destruction, so the content is on disk once this returns.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStartCreatesDatabase()
    {
        TempProgramFolder folder(false);
        QVERIFY(!QFile::exists(DatabaseFile()));
        // A failed test of a missing file must not create it, as the next line checks.
        QVERIFY(!TestConnection(3)); // a missing file is not created by the test
        QVERIFY(!QFile::exists(DatabaseFile()));

        QString error;
        QVERIFY2(EnsureDatabase(&error), qPrintable(error));
        QVERIFY(TestConnection(3));
        // Two seeded users are active, returned in ID order.
        QCOMPARE(QueryToStrings(QStringLiteral("select Realname from tb_User where Status = ? order by ID"),
                                {QStringLiteral("有效")}),
                 QStringList({QStringLiteral("超级管理员"), QStringLiteral("系统管理员")}));
        QCOMPARE(QueryToStrings(QStringLiteral("select distinct Power from tb_User")),
                 QStringList{QStringLiteral("管理员")});
        QCOMPARE(QueryToStrings(QStringLiteral("select BeginNum from tb_ReceiptNO")),
                 QStringList{QStringLiteral("001")});
        QCOMPARE(QueryToStrings(QStringLiteral("select PreDate from tb_ReceiptNO")),
                 QStringList{QStringLiteral("1")});
        QCOMPARE(QueryToStrings(QStringLiteral("select Title from tb_Setting where id = 1")),
                 QStringList{QStringLiteral("Venmarro软件收据")});
        QVERIFY(SqlHasRows(QStringLiteral("select * from tb_Paytype")));
        // The new file records the current schema version in SQLite's user_version.
        QCOMPARE(QueryToStrings(QStringLiteral("pragma user_version")),
                 QStringList{QString::number(Schema::kVersion)});
        // Passwords are never kept in clear.
        QVERIFY(QueryToStrings(QStringLiteral("select Password from tb_User"))
                    .first()
                    .startsWith(QStringLiteral("$argon2id$")));
        // Creation leaves no file with a ".new" suffix next to the database.
        QVERIFY(!QFile::exists(DatabaseFile() + QStringLiteral(".new")));
    }

    void existingFilesAreNeverTouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text file") << QByteArray("this is not a database\n");
        QTest::newRow("empty file") << QByteArray();
        // Exactly the 16-byte SQLite header string with its terminating NUL, and nothing after it.
        QTest::newRow("truncated header") << QByteArray("SQLite format 3\0", 16);
    }
    void existingFilesAreNeverTouched()
    {
        QFETCH(QByteArray, content);
        TempProgramFolder folder(false);
        writeFile(DatabaseFile(), content);
        const QByteArray before = fileHash(DatabaseFile());
        // EnsureDatabase still returns true when a file is already there. The reads, the insert
        // and the hash check below show that it did not alter that file.
        QVERIFY(EnsureDatabase());
        QVERIFY(!TestConnection(3));
        QString error;
        QCOMPARE(QueryToStrings(QStringLiteral("select Realname from tb_User"), {}, &error), QStringList());
        QVERIFY(!error.isEmpty());
        QVERIFY(!ExecSql(QStringLiteral("insert into tb_User (Realname) values (?)"), {QStringLiteral("x")},
                         &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(fileHash(DatabaseFile()), before);
    }

    void lockedDatabaseFailsWithinTimeout()
    {
        TempProgramFolder folder;
        Db::ScopedConnection other(DatabaseFile());
        QSqlQuery lock(other.database());
        // The second connection holds an exclusive lock, so TestConnection(1) must give up, and
        // within 5 seconds; after rollback it succeeds.
        QVERIFY(lock.exec(QStringLiteral("begin exclusive")));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!TestConnection(1));
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(lock.exec(QStringLiteral("rollback")));
        QVERIFY(TestConnection(1));
    }

    void valuesTravelUnchanged_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("single quote") << QStringLiteral("O'Neil");
        QTest::newRow("sql text") << QStringLiteral("x'); drop table tb_School; --");
        QTest::newRow("percent and backslash") << QStringLiteral("50% \\ _ :Logo ?");
        QTest::newRow("emoji") << QStringLiteral("张三😀");
        // Ten thousand copies of one CJK character; the empty row uses a null QString.
        QTest::newRow("ten thousand characters") << QString(10000, QChar(0x5B66));
        QTest::newRow("empty") << QString();
    }
    void valuesTravelUnchanged()
    {
        QFETCH(QString, value);
        TempProgramFolder folder;
        QVERIFY(ExecSql(QStringLiteral("insert into tb_School (Name) values (?)"), {value}));
        QCOMPARE(QueryToStrings(QStringLiteral("select Name from tb_School where Name = ?"), {value}),
                 QStringList{value});
        QVERIFY(RecordExists(QStringLiteral("tb_School"), QStringLiteral("Name"), value, false));
        QVERIFY(NameExists(QStringLiteral("tb_School"), value));
        // "where 1 = 1" on the empty tb_Grade must give no rows.
        QVERIFY(!SqlHasRows(QStringLiteral("select * from tb_Grade where 1 = 1")));
    }

    void recordExistsWithAndWithoutCase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sought");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<bool>("found");
        QTest::newRow("ABC finds abc ignoring case") << "abc"
                                                     << "ABC" << true << true;
        QTest::newRow("ABC misses abc with case") << "abc"
                                                  << "ABC" << false << false;
        QTest::newRow("exact with case") << "abc"
                                         << "abc" << false << true;
        // A trailing blank is never ignored, even when letter case is.
        QTest::newRow("blanks count") << "abc"
                                      << "abc " << true << false;
        QTest::newRow("quote inside") << "O'Neil"
                                      << "o'neil" << true << true;
    }
    void recordExistsWithAndWithoutCase()
    {
        QFETCH(QString, stored);
        QFETCH(QString, sought);
        QFETCH(bool, ignoreCase);
        QFETCH(bool, found);
        TempProgramFolder folder;
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Product (Name) values (?)"), {stored}));
        QCOMPARE(RecordExists(QStringLiteral("tb_Product"), QStringLiteral("Name"), sought, ignoreCase),
                 found);
    }

    void failuresComeBackAsTextAndAreNeutral()
    {
        TempProgramFolder folder;
        // An update that matches nothing is a plain false, not an error.
        QString error = QStringLiteral("stale");
        QVERIFY(!ExecSql(QStringLiteral("update tb_School set Name = ? where ID = ?"),
                         {QStringLiteral("x"), 999}, &error));
        QVERIFY(error.isEmpty());

        // A query that failed to run returns false from next(), and its error names the missing
        // table.
        QSqlQuery bad = GetQuery(QStringLiteral("select * from tb_Missing"), {}, &error);
        QVERIFY(!bad.next());
        QVERIFY2(error.contains(QStringLiteral("tb_Missing")), qPrintable(error));

        error.clear();
        QVERIFY(!ExecSql(QStringLiteral("delete from tb_Missing"), {}, &error));
        QVERIFY(!error.isEmpty());

        error.clear();
        QVERIFY(!SqlHasRows(QStringLiteral("select * from tb_Missing"), {}, &error));
        QVERIFY(!error.isEmpty());

        // A table or column name that is not a plain identifier never
        // reaches SQL.
        error.clear();
        // The table name is refused before any SQL runs; tb_User still having rows shows the
        // appended statement never ran.
        QVERIFY(!RecordExists(QStringLiteral("tb_School; drop table tb_User"), QStringLiteral("Name"),
                              QString(), true, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(SqlHasRows(QStringLiteral("select * from tb_User")));

        error.clear();
        const QByteArray blob("x");
        QVERIFY(!ExecSqlWithBlob(QStringLiteral("update tb_Missing set Logo = :Logo"), QStringLiteral("Logo"),
                                 &blob, {}, &error));
        QVERIFY(!error.isEmpty());
    }

    void blobsAreStoredAndCleared()
    {
        TempProgramFolder folder;
        // The length is given, so the bytes after the embedded NULs are kept; that makes 16 bytes
        // in all.
        const QByteArray picture("\x89PNG\r\n\x1a\n\0\0binary", 16);
        QVERIFY(ExecSqlWithBlob(QStringLiteral("update tb_Setting set Logo = :Logo"), QStringLiteral("Logo"),
                                &picture));
        QSqlQuery q = GetQuery(QStringLiteral("select Logo from tb_Setting where id = 1"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toByteArray(), picture);
        // nullptr stores NULL, checked below with "Logo is null".
        QVERIFY(ExecSqlWithBlob(QStringLiteral("update tb_Setting set Logo = :Logo"), QStringLiteral("Logo"),
                                nullptr));
        QSqlQuery cleared = GetQuery(QStringLiteral("select Logo is null from tb_Setting where id = 1"));
        QVERIFY(cleared.next());
        QCOMPARE(cleared.value(0).toInt(), 1);
    }

    void namesSortInPinyinOrder()
    {
        TempProgramFolder folder;
        for (const QString& name : {QStringLiteral("张三"), QStringLiteral("阿明"), QStringLiteral("李四"),
                                    QStringLiteral("bob"), QStringLiteral("钱七")})
            QVERIFY(ExecSql(QStringLiteral("insert into tb_Teacher (Name) values (?)"), {name}));
        // PinyinOrder returns the ordering expression to append after "order by" for the given
        // column.
        QStringList items = QueryToStrings(QStringLiteral("select Name from tb_Teacher order by ") +
                                           SqlDialect::PinyinOrder(QStringLiteral("Name")));
        QCOMPARE(items.size(), 5);
        // Chinese names in pinyin order (a-ming, li-si, zhang-san); Latin names
        // stay together, where the collation puts that script.
        items.removeAll(QStringLiteral("bob"));
        QCOMPARE(items, QStringList({QStringLiteral("阿明"), QStringLiteral("李四"), QStringLiteral("钱七"),
                                     QStringLiteral("张三")}));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
