#include "TestSupport.h"

#include "widgets/ComboHelpers.h"
#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/Schema.h"
#include "data/SqlHelpers.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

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
        QVERIFY(!TestConnection(3)); // a missing file is not created by the test
        QVERIFY(!QFile::exists(DatabaseFile()));

        QString error;
        QVERIFY2(EnsureDatabase(&error), qPrintable(error));
        QVERIFY(TestConnection(3));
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
        QCOMPARE(QueryToStrings(QStringLiteral("pragma user_version")),
                 QStringList{QString::number(Schema::kVersion)});
        // Passwords are never kept in clear.
        QVERIFY(QueryToStrings(QStringLiteral("select Password from tb_User"))
                    .first()
                    .startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!QFile::exists(DatabaseFile() + QStringLiteral(".new")));
    }

    void existingFilesAreNeverTouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text file") << QByteArray("this is not a database\n");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("truncated header") << QByteArray("SQLite format 3\0", 16);
    }
    void existingFilesAreNeverTouched()
    {
        QFETCH(QByteArray, content);
        TempProgramFolder folder(false);
        writeFile(DatabaseFile(), content);
        const QByteArray before = fileHash(DatabaseFile());
        QVERIFY(EnsureDatabase());
        QVERIFY(!TestConnection(3));
        MessageRecorder recorder;
        QCOMPARE(QueryToStrings(QStringLiteral("select Realname from tb_User")), QStringList());
        QVERIFY(!ExecSql(QStringLiteral("insert into tb_User (Realname) values (?)"), {QStringLiteral("x")}));
        QCOMPARE(fileHash(DatabaseFile()), before);
        QVERIFY(!recorder.isEmpty()); // the failures were reported
    }

    void lockedDatabaseFailsWithinTimeout()
    {
        TempProgramFolder folder;
        Db::ScopedConnection other(DatabaseFile());
        QSqlQuery lock(other.database());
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
        QTest::newRow("ten thousand characters") << QString(10000, QChar(0x5B66));
        QTest::newRow("empty") << QString();
    }
    void valuesTravelUnchanged()
    {
        QFETCH(QString, value);
        TempProgramFolder folder;
        MessageRecorder recorder;
        QVERIFY(ExecInsert(QStringLiteral("insert into tb_School (Name) values (?)"), {value}));
        QCOMPARE(QueryToStrings(QStringLiteral("select Name from tb_School where Name = ?"), {value}),
                 QStringList{value});
        QVERIFY(RecordExists(QStringLiteral("tb_School"), QStringLiteral("Name"), value, false));
        QVERIFY(NameExists(QStringLiteral("tb_School"), value));
        QVERIFY(SqlHasRows(QStringLiteral("select * from tb_Grade where 1 = 1")) == false);
        QVERIFY(recorder.isEmpty());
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

    void failuresAreReportedAndNeutral()
    {
        TempProgramFolder folder;
        MessageRecorder recorder;
        // An update that matches nothing is a plain false, not an error.
        QVERIFY(!ExecUpdate(QStringLiteral("update tb_School set Name = ? where ID = ?"),
                            {QStringLiteral("x"), 999}));
        QVERIFY(recorder.isEmpty());

        QSqlQuery bad = GetQuery(QStringLiteral("select * from tb_Missing"));
        QVERIFY(!bad.next());
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages[0].title, QStringLiteral("错误"));
        QVERIFY(recorder.messages[0].text.startsWith(QStringLiteral("【方法】GetQuery\r\n\r\n【详情】\r\n")));

        recorder.clear();
        QVERIFY(!ExecDelete(QStringLiteral("delete from tb_Missing")));
        QVERIFY(recorder.messages[0].text.startsWith(QStringLiteral("【方法】ExecSql")));

        recorder.clear();
        QVERIFY(!RecordExists(QStringLiteral("tb_School; drop table tb_User"), QStringLiteral("Name"),
                              QString(), true));
        QVERIFY(!recorder.isEmpty());
        QVERIFY(SqlHasRows(QStringLiteral("select * from tb_User")));
    }

    void blobsAreStoredAndCleared()
    {
        TempProgramFolder folder;
        const QByteArray picture("\x89PNG\r\n\x1a\n\0\0binary", 16);
        QVERIFY(ExecSqlWithBlob(QStringLiteral("update tb_Setting set Logo = :Logo"), QStringLiteral("Logo"),
                                &picture));
        QSqlQuery q = GetQuery(QStringLiteral("select Logo from tb_Setting where id = 1"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toByteArray(), picture);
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
        QComboBox box;
        FillNameCombo(QStringLiteral("tb_Teacher"), &box);
        QStringList items;
        for (int i = 0; i < box.count(); ++i)
            items << box.itemText(i);
        // Chinese names in pinyin order (a-ming, li-si, zhang-san); Latin names
        // stay together, where the collation puts that script.
        items.removeAll(QStringLiteral("bob"));
        QCOMPARE(items, QStringList({QStringLiteral("阿明"), QStringLiteral("李四"), QStringLiteral("钱七"),
                                     QStringLiteral("张三")}));
        QCOMPARE(box.count(), 5);
        QCOMPARE(box.currentIndex(), 0);
    }

    void setComboBoxItemIndex_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("match") << QStringList{"a", "b", "c"} << "b" << 1;
        QTest::newRow("no match selects the first") << QStringList{"a", "b"} << "z" << 0;
        QTest::newRow("case counts") << QStringList{"a", "B"} << "b" << 0;
        QTest::newRow("empty list selects nothing") << QStringList{} << "a" << -1;
    }
    void setComboBoxItemIndex()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QFETCH(int, index);
        MessageRecorder recorder;
        QComboBox box;
        box.addItems(items);
        SetComboBoxItemIndex(&box, text);
        QCOMPARE(box.currentIndex(), index);
        QVERIFY(recorder.isEmpty());
    }

    void bindComboBoxKeepsListOnFailure()
    {
        TempProgramFolder folder;
        MessageRecorder recorder;
        QComboBox box;
        box.addItems({QStringLiteral("kept")});
        BindComboBox1(&box, QStringLiteral("select * from tb_Nothing"), QStringLiteral("Name"));
        QCOMPARE(box.count(), 1);
        QVERIFY(!recorder.isEmpty());
    }

    void listFilesToCombo()
    {
        TempProgramFolder folder;
        const QString dir = DataPath(QStringLiteral("Template"));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/sub.fr3")));
        for (const QString& name : {QStringLiteral("a.fr3"), QStringLiteral("b.FR3"),
                                    QStringLiteral("x.fr3.fr3"), QStringLiteral("notes.txt")})
            writeFile(dir + QLatin1Char('/') + name, "x");
        QComboBox box;
        ListFilesToCombo(dir, &box, true, QStringLiteral(".fr3"));
        QStringList items;
        for (int i = 0; i < box.count(); ++i)
            items << box.itemText(i);
        QCOMPARE(items, QStringList({QStringLiteral("a"), QStringLiteral("x.fr3")}));

        ListFilesToCombo(dir, &box, false, QString());
        QCOMPARE(box.count(), 4);
        ListFilesToCombo(dir + QStringLiteral("/missing"), &box, true, QStringLiteral(".fr3"));
        QCOMPARE(box.count(), 0);
    }
};

QTEST_MAIN(TestDatabase)
#include "tst_database.moc"
