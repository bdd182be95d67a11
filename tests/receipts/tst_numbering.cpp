/*
 * Tests receipt numbering. ReceiptNoFormat raises a digit counter and composes a number from a
 * custom prefix, an optional yyMMdd day and the counter, and parses numbers back. The
 * stored-scheme functions read, advance and save the scheme row in tb_ReceiptNO inside a temporary
 * program folder. Counters keep their width with leading zeros and grow only on a carry. Refused
 * input gives no value or an error text, and nothing is written.
 */
#include "TestSupport.h"

#include "core/Clock.h"
#include "data/Database.h"
#include "data/SqlHelpers.h"
#include "receipts/Numbering.h"

#include <QSqlQuery>
#include <QTest>

class TestNumbering : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nextCounter_data();
    void nextCounter();
    void compose_data();
    void compose();
    void composedNumbersParseBack_data();
    void composedNumbersParseBack();
    void newReceiptNoFollowsTheClock();
    void newReceiptNoReadsStoredScheme();
    void advanceStoresNextCounter_data();
    void advanceStoresNextCounter();
    void advanceRefusesBrokenScheme_data();
    void advanceRefusesBrokenScheme();
    void saveSchemeKeepsQuotesAndMakesMissingRow();
};

namespace {

// Updates every row of tb_ReceiptNO. A failed QVERIFY here returns only from this helper, so the
// calling test carries on.
void setScheme(const QVariant& preCustom, const QVariant& preDate, const QVariant& beginNum)
{
    QVERIFY(ExecSql(QStringLiteral("update tb_ReceiptNO set PreCustom = ?, PreDate = ?, BeginNum = ?"),
                    {preCustom, preDate, beginNum}));
}

QString storedBeginNum()
{
    // Gives an empty string when the table has no row.
    return QueryToStrings(QStringLiteral("select BeginNum from tb_ReceiptNO")).value(0);
}

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyMMdd"));
}

} // namespace

void TestNumbering::nextCounter_data()
{
    QTest::addColumn<QString>("counter");
    // Each row pairs a counter with its successor. The width is kept ("009" to "010") until a
    // carry adds a digit ("999" to "1000"), and values past 32 bits must not overflow. Blanks,
    // signs, letters and full-width digits are refused.
    QTest::addColumn<QString>("next"); // empty: refused
    QTest::newRow("001") << "001"
                         << "002";
    QTest::newRow("009") << "009"
                         << "010";
    QTest::newRow("099") << "099"
                         << "100";
    QTest::newRow("999 grows") << "999"
                               << "1000";
    QTest::newRow("0") << "0"
                       << "1";
    QTest::newRow("past 32 bits") << "2147483647"
                                  << "2147483648";
    QTest::newRow("long counter") << "00000000000000000000999"
                                  << "00000000000000000001000";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("letters") << "abc"
                             << "";
    QTest::newRow("blank around digits") << " 12"
                                         << "";
    QTest::newRow("negative") << "-1"
                              << "";
    QTest::newRow("full-width digits") << "００１"
                                       << "";
}

void TestNumbering::nextCounter()
{
    QFETCH(QString, counter);
    QFETCH(QString, next);
    const std::optional<QString> result = ReceiptNoFormat::NextCounter(counter);
    // A value must come back exactly when a successor is expected.
    QCOMPARE(result.has_value(), !next.isEmpty());
    if (result)
        QCOMPARE(*result, next);
}

void TestNumbering::compose_data()
{
    QTest::addColumn<QString>("preCustom");
    QTest::addColumn<bool>("preDate");
    QTest::addColumn<QString>("number");
    // On 2017-12-02 with counter 001 a number is prefix + "171202" + "001", e.g. "SK171202001";
    // the prefix is used as given, with no separator added.
    QTest::newRow("date prefix only") << "" << true << "171202001";
    QTest::newRow("custom and date") << "SK" << true << "SK171202001";
    QTest::newRow("custom only") << "SK-" << false << "SK-001";
    QTest::newRow("counter only") << "" << false << "001";
}

void TestNumbering::compose()
{
    QFETCH(QString, preCustom);
    QFETCH(bool, preDate);
    QFETCH(QString, number);
    const NumberingScheme scheme{preCustom, preDate, QStringLiteral("001")};
    QCOMPARE(ReceiptNoFormat(scheme).Compose(QDate(2017, 12, 2)), number);
}

// Every number the scheme composes is taken apart again into the day and
// counter it was made of, also after its counter grew past its width: the
// register never reports a number missing that the editor gave out.
void TestNumbering::composedNumbersParseBack_data()
{
    QTest::addColumn<QString>("preCustom");
    QTest::addColumn<bool>("preDate");
    QTest::addColumn<QString>("counter");
    QTest::newRow("date only") << "" << true << "001";
    QTest::newRow("prefix and date") << "SJ" << true << "000001";
    QTest::newRow("prefix ending in a digit") << "A1" << true << "07";
    QTest::newRow("prefix only") << "NO-" << false << "0105";
    QTest::newRow("counter only") << "" << false << "9";
    QTest::newRow("Chinese prefix") << "收" << true << "1";
}
void TestNumbering::composedNumbersParseBack()
{
    QFETCH(QString, preCustom);
    QFETCH(bool, preDate);
    QFETCH(QString, counter);
    const QDate day(2018, 6, 1);
    const ReceiptNoFormat stored({preCustom, preDate, counter});
    QString c = counter;
    // 1200 steps from each start carry every counter past its width, e.g. "001" reaches "1201" and
    // "9" grows at the first step.
    for (int i = 0; i < 1200; ++i, c = *ReceiptNoFormat::NextCounter(c)) {
        const ReceiptNoFormat format({preCustom, preDate, c});
        const QString number = format.Compose(day);
        // IsNext also accepts the number in lower case.
        QVERIFY(format.IsNext(number.toLower(), day));
        // With a date prefix, today's number is not the next one tomorrow.
        QVERIFY(!format.IsNext(number, day.addDays(1)) || !preDate);
        // Read back by the scheme as it stands now and as it stood at first.
        for (const ReceiptNoFormat* reader : {&format, &stored}) {
            const std::optional<ReceiptNoFormat::Parts> parts = reader->Parse(number);
            QVERIFY2(parts, qPrintable(number));
            QVERIFY(parts->ownPrefix);
            QCOMPARE(parts->prefixLength, preCustom.size());
            QCOMPARE(parts->day, preDate ? day : QDate());
            QCOMPARE(parts->counter, c.toLongLong());
            // Write rebuilds exactly the composed number from the parsed day, counter and width,
            // so the width survives the round trip.
            QCOMPARE(ReceiptNoFormat::Write(preCustom, parts->day, parts->counter, parts->width), number);
        }
    }
}

void TestNumbering::newReceiptNoReadsStoredScheme()
{
    TempProgramFolder folder;
    QVERIFY(folder.isValid());
    // The delivered scheme: date prefix on, counter 001.
    QCOMPARE(NewReceiptNo(), today() + QStringLiteral("001"));
    // PreDate 0 drops the date, and the quote in the prefix is kept: "O'K" + "0042".
    setScheme(QStringLiteral("O'K"), 0, QStringLiteral("0042"));
    QString error;
    QCOMPARE(NewReceiptNo(&error), QStringLiteral("O'K0042"));
    QCOMPARE(ReadBeginNum(&error), QStringLiteral("0042"));
    QVERIFY(error.isEmpty());
    // Without a scheme there is no number, and the reason comes back.
    QVERIFY(ExecSql(QStringLiteral("delete from tb_ReceiptNO")));
    QCOMPARE(NewReceiptNo(&error), QString());
    QVERIFY2(error.contains(QStringLiteral("收据编号设置不存在")), qPrintable(error));
}

void TestNumbering::newReceiptNoFollowsTheClock()
{
    TempProgramFolder folder;
    QVERIFY(folder.isValid());
    setScheme(QStringLiteral("SJ"), 1, QStringLiteral("001"));
    // A one-day negative clock offset makes NewReceiptNo use yesterday. The offset is reset before
    // any check, so a failing comparison cannot leave it set.
    Clock::SetOffset(-24 * 3600);
    const QString yesterday = NewReceiptNo();
    Clock::SetOffset(0);
    QCOMPARE(yesterday,
             QStringLiteral("SJ") + QDate::currentDate().addDays(-1).toString(QStringLiteral("yyMMdd")) +
                 QStringLiteral("001"));
    QCOMPARE(NewReceiptNo(), QStringLiteral("SJ") + today() + QStringLiteral("001"));
}

void TestNumbering::advanceStoresNextCounter_data()
{
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("next");
    QTest::newRow("001") << "001"
                         << "002";
    QTest::newRow("999 grows") << "999"
                               << "1000";
    QTest::newRow("past 32 bits") << "2147483647"
                                  << "2147483648";
}

void TestNumbering::advanceStoresNextCounter()
{
    QFETCH(QString, counter);
    QFETCH(QString, next);
    TempProgramFolder folder;
    // No custom prefix and the date on; only the counter varies between rows.
    setScheme(QString(), 1, counter);
    QString error;
    NumberingScheme scheme;
    QVERIFY2(ReadNumberingScheme(Db::Connection(), &scheme, &error), qPrintable(error));
    QVERIFY2(AdvanceReceiptNo(Db::Connection(), scheme, &error), qPrintable(error));
    // Advancing writes the successor of the scheme's counter into the stored row.
    QCOMPARE(storedBeginNum(), next);
}

void TestNumbering::advanceRefusesBrokenScheme_data()
{
    QTest::addColumn<bool>("deleteRow");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("message"); // part of the error text
    QTest::newRow("letters") << false << "abc"
                             << "“abc”不是纯数字";
    QTest::newRow("empty") << false << ""
                           << "不是纯数字";
    QTest::newRow("missing row") << true << ""
                                 << "收据编号设置不存在";
}

void TestNumbering::advanceRefusesBrokenScheme()
{
    QFETCH(bool, deleteRow);
    QFETCH(QString, counter);
    QFETCH(QString, message);
    TempProgramFolder folder;
    setScheme(QString(), 1, counter);
    QString error;
    NumberingScheme scheme;
    QVERIFY2(ReadNumberingScheme(Db::Connection(), &scheme, &error), qPrintable(error));
    // The counter of a row deleted since it was read goes nowhere.
    if (deleteRow) {
        // A valid counter is put in the scheme, so the missing row alone causes the refusal.
        scheme.beginNum = QStringLiteral("001");
        QVERIFY(ExecSql(QStringLiteral("delete from tb_ReceiptNO")));
    }
    // The refusal comes back as text, without a box; nothing is written.
    QVERIFY(!AdvanceReceiptNo(Db::Connection(), scheme, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // The stored counter is unchanged; with the row deleted, storedBeginNum gives "", matching
    // that row's empty counter.
    QCOMPARE(storedBeginNum(), counter);
}

void TestNumbering::saveSchemeKeepsQuotesAndMakesMissingRow()
{
    TempProgramFolder folder;
    QString error;
    // The quote in "A'B" is stored as written, and PreDate false is stored as 0, in exactly one
    // row.
    QVERIFY(SaveNumberingScheme({QStringLiteral("A'B"), false, QStringLiteral("007")}, &error));
    QSqlQuery q = GetQuery(QStringLiteral("select PreCustom, PreDate, BeginNum from tb_ReceiptNO"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("A'B"));
    QCOMPARE(q.value(1).toInt(), 0);
    QCOMPARE(q.value(2).toString(), QStringLiteral("007"));
    QVERIFY(!q.next());
    // Ends the select before the table is changed below.
    q.finish();

    // Without its row the table gets one, so numbering works again.
    QVERIFY(ExecSql(QStringLiteral("delete from tb_ReceiptNO")));
    QVERIFY(SaveNumberingScheme({QString(), true, QStringLiteral("100")}, &error));
    QCOMPARE(QueryToStrings(QStringLiteral("select BeginNum from tb_ReceiptNO")), QStringList{"100"});
    // After the saved row is recreated, a new number uses its counter: today's date + "100".
    QCOMPARE(NewReceiptNo(), today() + QStringLiteral("100"));
}

QTEST_GUILESS_MAIN(TestNumbering)
#include "tst_numbering.moc"
