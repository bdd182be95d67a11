/*
 * Checks four things: Money's parsing of decimal text into whole fen, its plain and grouped
 * formatting, MultiplyAmount's rounded product of two decimal texts, and ExactDecimalText's
 * normalised form of a price. Each check is a data-driven Qt test: a _data function lists rows and
 * its partner fetches and compares them. Refused input is expected as an empty optional, and in
 * parse and multiply the expected value is then ignored or left empty.
 */
#include "core/Money.h"

#include <QTest>

class TestMoney : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void multiply_data();
    void multiply();
    void exactText_data();
    void exactText();
};

// Amounts are counted in fen, a hundredth of the unit: "120.5" gives 12050.
void TestMoney::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("fen");
    QTest::newRow("whole") << "120" << true << qint64(12000);
    QTest::newRow("one decimal") << "120.5" << true << qint64(12050);
    QTest::newRow("blanks trimmed") << " 12.00 " << true << qint64(1200);
    QTest::newRow("plus sign") << "+5" << true << qint64(500);
    QTest::newRow("leading point") << ".5" << true << qint64(50);
    QTest::newRow("trailing point") << "5." << true << qint64(500);
    // Half a fen goes away from zero; binary floating point would give 0.12 and 1.00.
    QTest::newRow("0.125 up") << "0.125" << true << qint64(13);
    QTest::newRow("1.005 up") << "1.005" << true << qint64(101);
    QTest::newRow("-0.125 away from zero") << "-0.125" << true << qint64(-13);
    // 0.12499999 lies below 0.125, so it rounds down to 12 fen.
    QTest::newRow("below half down") << "0.12499999" << true << qint64(12);
    // -0.001 is under half a fen, so it rounds to zero.
    QTest::newRow("tiny negative is zero") << "-0.001" << true << qint64(0);
    // The largest accepted row: fifteen digits of fen, 999999999999999.
    QTest::newRow("largest spelt amount") << "9999999999999.99" << true << qint64(999999999999999);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("lone minus") << "-" << false << qint64(0);
    QTest::newRow("lone point") << "." << false << qint64(0);
    QTest::newRow("two points") << "1.2.3" << false << qint64(0);
    QTest::newRow("thousands separator") << "1,000" << false << qint64(0);
    QTest::newRow("exponent") << "1e3" << false << qint64(0);
    QTest::newRow("letters") << "abc" << false << qint64(0);
    // Only ASCII digits are read as digits.
    QTest::newRow("full-width digits") << "１２" << false << qint64(0);
    // Twenty digits of yuan exceed what qint64 fen can hold, so parsing refuses the text rather
    // than wrapping.
    QTest::newRow("overflow") << "99999999999999999999" << false << qint64(0);
    QTest::newRow("1000 characters") << QString(1000, QLatin1Char('9')) << false << qint64(0);
}

void TestMoney::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, fen);
    const std::optional<Money> money = Money::parse(text);
    QCOMPARE(money.has_value(), valid);
    // For refused rows the fen column is not checked.
    if (valid)
        QCOMPARE(money->fen(), fen);
}

void TestMoney::format_data()
{
    QTest::addColumn<qint64>("fen");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("display");
    // toText writes a sign and two decimals with no grouping. toDisplay adds a comma every three
    // digits of the whole part: 123456789 fen gives 1,234,567.89.
    QTest::newRow("zero") << qint64(0) << "0.00"
                          << "0.00";
    QTest::newRow("fen only") << qint64(5) << "0.05"
                              << "0.05";
    QTest::newRow("negative fen") << qint64(-5) << "-0.05"
                                  << "-0.05";
    QTest::newRow("thousands") << qint64(123450) << "1234.50"
                               << "1,234.50";
    QTest::newRow("millions") << qint64(123456789) << "1234567.89"
                              << "1,234,567.89";
    QTest::newRow("negative thousands") << qint64(-100000) << "-1000.00"
                                        << "-1,000.00";
    QTest::newRow("hundreds not grouped") << qint64(99999) << "999.99"
                                          << "999.99";
}

void TestMoney::format()
{
    QFETCH(qint64, fen);
    QFETCH(QString, text);
    QFETCH(QString, display);
    QCOMPARE(Money::fromFen(fen).toText(), text);
    QCOMPARE(Money::fromFen(fen).toDisplay(), display);
}

void TestMoney::multiply_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount"); // empty: refused
    QTest::newRow("3 x 12.5") << "3"
                              << "12.5"
                              << "37.50";
    QTest::newRow("1 x 0.125 rounds up") << "1"
                                         << "0.125"
                                         << "0.13";
    // 3 x 0.335 is exactly 1.005 in decimal, and rounding half away from zero gives 1.01.
    QTest::newRow("3 x 0.335 is exactly 1.005") << "3"
                                                << "0.335"
                                                << "1.01";
    // 1.5 x 2.25 = 3.375, which rounds up to 3.38.
    QTest::newRow("1.5 x 2.25") << "1.5"
                                << "2.25"
                                << "3.38";
    QTest::newRow("0.1 x 0.1") << "0.1"
                               << "0.1"
                               << "0.01";
    // 2 x -0.125 = -0.25 exactly, so no rounding happens.
    QTest::newRow("negative price") << "2"
                                    << "-0.125"
                                    << "-0.25";
    QTest::newRow("negative both") << "-2"
                                   << "-3"
                                   << "6.00";
    QTest::newRow("tiny product") << "0.0001"
                                  << "0.0001"
                                  << "0.00";
    // 0.333333333333 x 3 = 0.999999999999, which rounds to 1.00.
    QTest::newRow("many decimals") << "0.333333333333"
                                   << "3"
                                   << "1.00";
    // 9999999990000.00 is 999999999000000 fen, still inside the range.
    QTest::newRow("large exact") << "1000000"
                                 << "9999999.99"
                                 << "9999999990000.00";
    QTest::newRow("lone minus price") << "1"
                                      << "-"
                                      << "";
    QTest::newRow("lone point quantity") << "."
                                         << "5"
                                         << "";
    QTest::newRow("empty quantity") << ""
                                    << "5"
                                    << "";
    // The product is near 1e22 yuan, far past what qint64 fen can hold, so the multiplication is
    // refused.
    QTest::newRow("product overflows") << "99999999999"
                                       << "99999999999"
                                       << "";
}

void TestMoney::multiply()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    const std::optional<Money> result = MultiplyAmount(quantity, price);
    // A row with an empty amount expects no result.
    QCOMPARE(result.has_value(), !amount.isEmpty());
    if (result)
        QCOMPARE(result->toText(), amount);
}

// A price is written as exactly as it was given: every digit that counts,
// at least two decimals; the same number always gives the same text.
void TestMoney::exactText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("exact");
    QTest::newRow("whole yuan") << "45" << "45.00";
    QTest::newRow("one decimal") << "12.5" << "12.50";
    QTest::newRow("third decimal kept") << "0.125" << "0.125";
    QTest::newRow("trailing zeros past two") << "0.1250" << "0.125";
    QTest::newRow("many decimals") << "33.333333" << "33.333333";
    QTest::newRow("leading zeros") << "007.50" << "7.50";
    QTest::newRow("point first, minus") << "-.5" << "-0.50";
    QTest::newRow("plus sign") << "+3" << "3.00";
    // Negative zero comes out without a sign.
    QTest::newRow("negative zero") << "-0.000" << "0.00";
    QTest::newRow("blanks around") << " 7. " << "7.00";
    // Text that is no number comes back trimmed and otherwise unchanged.
    QTest::newRow("no number") << " abc " << "abc";
    QTest::newRow("empty") << "" << "";
}

void TestMoney::exactText()
{
    QFETCH(QString, text);
    QFETCH(QString, exact);
    QCOMPARE(ExactDecimalText(text), exact);
    // Feeding the result back in must give the same text, so normalising twice changes nothing.
    QCOMPARE(ExactDecimalText(exact), exact);
}

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
