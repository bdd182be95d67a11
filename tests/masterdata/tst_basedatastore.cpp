/*
 * Tests BaseDataStore directly, each case in its own program folder. It covers the table-name
 * whitelist, pinyin ordering in Load, the case-insensitive NameExists, refusal of non-numeric
 * keys, and the split between results. A false result with an empty error means the statement ran
 * but touched no rows, while a set error means the input or statement was refused.
 */
#include "TestSupport.h"

#include "data/Schema.h"
#include "data/SqlHelpers.h"
#include "masterdata/BaseDataStore.h"

#include <QTest>

class TestBaseDataStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Only the eleven lookup tables are reached; any other text, however it
    // is dressed, gives a store that refuses every call.
    void onlyLookupTables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("valid");
        for (const QString& t : Schema::LookupTables())
            QTest::newRow(qPrintable(t)) << t << true;
        QTest::newRow("accounts") << "tb_User" << false;
        QTest::newRow("other letter case") << "TB_SCHOOL" << false;
        QTest::newRow("statement") << "tb_School; drop table tb_User" << false;
        QTest::newRow("empty") << "" << false;
    }
    // An invalid store must fail Load and Insert with an error text. tb_User must still hold its 2
    // rows, so the statement-like name never ran.
    void onlyLookupTables()
    {
        QFETCH(QString, table);
        QFETCH(bool, valid);
        TempProgramFolder folder;
        const BaseDataStore store(table);
        QCOMPARE(store.isValid(), valid);
        QString error;
        QCOMPARE(store.Load(&error).has_value(), valid);
        QCOMPARE(store.Insert({QString(), QStringLiteral("名字")}, &error), valid);
        QCOMPARE(error.isEmpty(), valid);
        QCOMPARE(QueryToStrings(QStringLiteral("select count(*) from tb_User")).value(0),
                 QStringLiteral("2"));
    }

    void loadOrdersByPinyin()
    {
        TempProgramFolder folder;
        const BaseDataStore store(QStringLiteral("tb_Teacher"));
        QString error;
        // An empty Id asks the database to assign one, which Load then returns as a positive
        // number.
        for (const char* name : {"张老师", "Anna", "李老师", "陈老师"})
            QVERIFY(store.Insert({QString(), QString::fromUtf8(name)}, &error));
        const std::optional<QList<TBaseData>> rows = store.Load(&error);
        QVERIFY(rows);
        QStringList names;
        for (const TBaseData& row : *rows) {
            QVERIFY(row.Id.toInt() > 0);
            names << row.Name;
        }
        // Chinese names in pinyin order come before Latin ones, as in the editor's boxes.
        QCOMPARE(names, (QStringList{"陈老师", "李老师", "张老师", "Anna"}));
    }

    void duplicatesIgnoreLetterCase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("exists");
        // Matching folds case beyond ASCII, including full-width letters. '%' and '_' are compared
        // literally.
        QTest::newRow("same") << "abc"
                              << "abc" << true;
        QTest::newRow("ASCII capitals") << "abc"
                                        << "ABC" << true;
        QTest::newRow("beyond ASCII") << "Ärger"
                                      << "äRGER" << true;
        QTest::newRow("full-width letters") << "ＡＢ"
                                            << "ａｂ" << true;
        QTest::newRow("wildcard is no wildcard") << "a%"
                                                 << "ab" << false;
        QTest::newRow("underscore is no wildcard") << "a_c"
                                                   << "abc" << false;
        QTest::newRow("different") << "张三"
                                   << "张四" << false;
    }
    void duplicatesIgnoreLetterCase()
    {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(bool, exists);
        TempProgramFolder folder;
        const BaseDataStore store(QStringLiteral("tb_School"));
        QString error;
        QVERIFY(store.Insert({QString(), stored}, &error));
        QCOMPARE(store.NameExists(asked, &error), std::optional<bool>(exists));
    }

    // Keys that are not numbers never reach a statement.
    void badKeys_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "";
        QTest::newRow("text") << "abc";
        QTest::newRow("statement") << "1 or 1=1";
    }
    // Each bad key makes Delete and Update fail with an error, and the stored row stays unchanged.
    void badKeys()
    {
        QFETCH(QString, id);
        TempProgramFolder folder;
        const BaseDataStore store(QStringLiteral("tb_Grade"));
        QString error;
        QVERIFY(store.Insert({QString(), QStringLiteral("初一")}, &error));
        QVERIFY(!store.Delete(id, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!store.Update({id, QStringLiteral("初二")}, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(QueryToStrings(QStringLiteral("select Name from tb_Grade")), QStringList{"初一"});
    }

    void writesReportAffectedRows()
    {
        TempProgramFolder folder;
        const BaseDataStore store(QStringLiteral("tb_Paytype"));
        QString error;
        // The first call removes the five preset rows. The second runs but affects none, so it
        // returns false with no error.
        QVERIFY(store.DeleteAll(&error)); // the five preset payment types
        QVERIFY(!store.DeleteAll(&error));
        QVERIFY(error.isEmpty()); // ran, touched nothing
        // Row 1 went with the presets, so Update affects nothing and reports no error.
        QVERIFY(!store.Update({QStringLiteral("1"), QStringLiteral("现金")}, &error));
        QVERIFY(error.isEmpty());
        // Blank-only and 256-character names are refused with an error. Exactly 255 characters are
        // accepted.
        QVERIFY(!store.Insert({QString(), QStringLiteral("   ")}, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!store.Insert({QString(), QString(256, QLatin1Char('x'))}, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(store.Insert({QString(), QString(255, QLatin1Char('x'))}, &error));
    }
};

QTEST_GUILESS_MAIN(TestBaseDataStore)
#include "tst_basedatastore.moc"
