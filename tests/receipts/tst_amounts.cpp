/*
 * Checks, row by row, how amounts become Chinese capitals and receipt boxes. Each _data slot
 * declares QTest columns and adds named rows, and its paired slot fetches one row and compares.
 * MoneyToChinese is tested both with a parsed Money and with a double. In both cases half a fen
 * rounds away from zero before conversion, and any magnitude from 10^13 up gets one fixed refusal
 * message. DigitAtPosition, SubTotalBoxes and TotalBigBoxes are checked for placing characters
 * counted from the right, with blanks and a ￥ sign where the amount runs out.
 */
#include "receipts/Amounts.h"

#include <QTest>

class TestAmounts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void moneyToChinese_data();
    void moneyToChinese();
    void moneyToChineseFromDouble_data();
    void moneyToChineseFromDouble();
    void digitAtPosition_data();
    void digitAtPosition();
    void subTotalBoxes_data();
    void subTotalBoxes();
    void totalBigBoxes_data();
    void totalBigBoxes();
};

void TestAmounts::moneyToChinese_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("capitals");
    // Zero converts to an empty string, not to a zero-yuan phrase, so blank capitals mean nothing
    // to pay.
    QTest::newRow("0") << "0"
                       << "";
    QTest::newRow("0.05") << "0.05"
                          << "伍分";
    QTest::newRow("0.50") << "0.50"
                          << "伍角";
    QTest::newRow("1.00") << "1.00"
                          << "壹元整";
    QTest::newRow("10.00") << "10.00"
                           << "壹拾元整";
    // A zero jiao between yuan and a non-zero fen is written as one 零, and 整 appears only when
    // jiao and fen are both zero, as the 1.00 and 10.00 rows show.
    QTest::newRow("10.01") << "10.01"
                           << "壹拾元零壹分";
    QTest::newRow("10.50") << "10.50"
                           << "壹拾元伍角";
    QTest::newRow("100.50") << "100.50"
                            << "壹佰元伍角";
    // The three zero digits inside 10001 collapse into a single 零 between 万 and the last digit.
    QTest::newRow("10001.00") << "10001.00"
                              << "壹万零壹元整";
    QTest::newRow("12345.67") << "12345.67"
                              << "壹万贰仟叁佰肆拾伍元陆角柒分";
    // Zeros that end the 万 group and stand before 元 are dropped with no 零, so 100000.10 reads
    // 壹拾万元壹角.
    QTest::newRow("100000.10") << "100000.10"
                               << "壹拾万元壹角";
    QTest::newRow("1000000.00") << "1000000.00"
                                << "壹佰万元整";
    QTest::newRow("101000000.00") << "101000000.00"
                                  << "壹亿零壹佰万元整";
    // Above 亿 the units repeat, so 10^12 is written 壹万亿.
    QTest::newRow("1000000000000.00") << "1000000000000.00"
                                      << "壹万亿元整";
    // Thirteen integer digits is the widest amount accepted.
    QTest::newRow("largest") << "9999999999999.99"
                             << "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
    // Money paid back: "负" and the capitals of its size, spelt alike.
    QTest::newRow("-0.01") << "-0.01"
                           << "负壹分";
    // -0.005 rounds to -0.01, away from zero, before conversion.
    QTest::newRow("-0.005 rounds away from zero") << "-0.005"
                                                  << "负壹分";
    // -0.004 rounds to zero, and zero keeps its empty result with no 负 in front.
    QTest::newRow("-0.004 rounds to zero") << "-0.004"
                                           << "";
    QTest::newRow("-10.00") << "-10.00"
                            << "负壹拾元整";
    QTest::newRow("-10.01") << "-10.01"
                            << "负壹拾元零壹分";
    QTest::newRow("-12.50") << "-12.50"
                            << "负壹拾贰元伍角";
    QTest::newRow("-1000000.00") << "-1000000.00"
                                 << "负壹佰万元整";
    QTest::newRow("-101000000.00") << "-101000000.00"
                                   << "负壹亿零壹佰万元整";
    QTest::newRow("largest negative") << "-9999999999999.99"
                                      << "负玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
    QTest::newRow("-10^13 refused") << "-10000000000000"
                                    << "金额过大，不能转换为大写";
    QTest::newRow("negative large refused") << "-20000000000000"
                                            << "金额过大，不能转换为大写";
    // Fifteen places of fen hold no more than 9999999999999.99 yuan.
    QTest::newRow("10^13 refused") << "10000000000000"
                                   << "金额过大，不能转换为大写";
    // Rounding to fen comes before conversion: 0.125 becomes 0.13 and reads 壹角叁分.
    QTest::newRow("half fen rounds up first") << "0.125"
                                              << "壹角叁分";
}

void TestAmounts::moneyToChinese()
{
    QFETCH(QString, amount);
    QFETCH(QString, capitals);
    // Every row here must parse, because a failed parse ends the row before any conversion is
    // compared.
    const std::optional<Money> money = Money::parse(amount);
    QVERIFY(money);
    QCOMPARE(MoneyToChinese(*money), capitals);
}

void TestAmounts::moneyToChineseFromDouble_data()
{
    QTest::addColumn<double>("yuan");
    QTest::addColumn<QString>("capitals");
    // 1.005 and 0.125 are not exact in binary; the decimal the user typed counts.
    QTest::newRow("1.005") << 1.005 << "壹元零壹分";
    // 0.125 is exact in binary and still rounds half up to 0.13.
    QTest::newRow("0.125") << 0.125 << "壹角叁分";
    // The sum lands a hair above 0.3 in binary, rounds to 0.30 and reads 叁角.
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "叁角";
    QTest::newRow("12345.67") << 12345.67 << "壹万贰仟叁佰肆拾伍元陆角柒分";
    // This rounds to zero, so the result is empty and carries no 负.
    QTest::newRow("tiny negative rounds to zero") << -0.001 << "";
    QTest::newRow("-12.5") << -12.5 << "负壹拾贰元伍角";
    QTest::newRow("-1.005") << -1.005 << "负壹元零壹分";
    QTest::newRow("-1e13") << -1e13 << "金额过大，不能转换为大写";
    QTest::newRow("1e13") << 1e13 << "金额过大，不能转换为大写";
    // Values far past 10^13, and infinity below, get the same refusal as 10^13 itself.
    QTest::newRow("1e300") << 1e300 << "金额过大，不能转换为大写";
    QTest::newRow("infinity") << qInf() << "金额过大，不能转换为大写";
}

void TestAmounts::moneyToChineseFromDouble()
{
    QFETCH(double, yuan);
    QFETCH(QString, capitals);
    QCOMPARE(MoneyToChinese(yuan), capitals);
}

void TestAmounts::digitAtPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("result");
    // Positions count from the right starting at 1: in 1234.50, position 1 is the last 0, position
    // 3 the point and position 7 the leading 1.
    QTest::newRow("last character") << "1234.50" << 1 << "0";
    QTest::newRow("decimal point") << "1234.50" << 3 << ".";
    QTest::newRow("first character") << "1234.50" << 7 << "1";
    // The place just left of the text holds the ￥ sign, while anything further left, and any
    // position below 1, gives an empty string.
    QTest::newRow("currency sign left of text") << "1234.50" << 8 << "￥";
    QTest::newRow("beyond") << "1234.50" << 9 << "";
    // With empty text, position 1 is already the place left of it, so it yields the sign.
    QTest::newRow("empty text gets sign") << "" << 1 << "￥";
    QTest::newRow("position zero") << "45.00" << 0 << "";
    QTest::newRow("negative position") << "45.00" << -1 << "";
}

void TestAmounts::digitAtPosition()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, result);
    QCOMPARE(DigitAtPosition(text, position), result);
}

void TestAmounts::subTotalBoxes_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QStringList>("boxes"); // SubTotal9 … SubTotal1
    const QString e;
    // The point is dropped: 45.00 fills four boxes as 4,5,0,0 from the right, ￥ takes the fifth,
    // and the four leftmost boxes stay empty.
    QTest::newRow("45.00") << "45.00" << QStringList{e, e, e, e, "￥", "4", "5", "0", "0"};
    QTest::newRow("1234.50") << "1234.50" << QStringList{e, e, "￥", "1", "2", "3", "4", "5", "0"};
    QTest::newRow("0.00") << "0.00" << QStringList{e, e, e, e, e, "￥", "0", "0", "0"};
    QTest::newRow("1234567.00 has no sign box")
        << "1234567.00" << QStringList{"1", "2", "3", "4", "5", "6", "7", "0", "0"};
    // The minus sign counts as a character and sits between ￥ and the digits.
    QTest::newRow("minus takes a box") << "-5.00" << QStringList{e, e, e, e, "￥", "-", "5", "0", "0"};
}

void TestAmounts::subTotalBoxes()
{
    QFETCH(QString, amount);
    QFETCH(QStringList, boxes);
    // Rows carry only amounts that Money::parse accepts, since its result is dereferenced here.
    QCOMPARE(SubTotalBoxes(*Money::parse(amount)), boxes);
}

void TestAmounts::totalBigBoxes_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("boxes"); // TotalBig9 … TotalBig1
    const QString e;
    // Boxes run from fen on the right upward: the seven digits of 12345.67 fill the seven right
    // boxes and the two left ones stay blank.
    QTest::newRow("12345.67") << "12345.67" << true
                              << QStringList{e, e, "壹", "贰", "叁", "肆", "伍", "陆", "柒"};
    // Zero digits below the highest non-zero digit show 零, while places above it stay blank.
    QTest::newRow("10.00 zeros below the highest digit")
        << "10.00" << true << QStringList{e, e, e, e, e, "壹", "零", "零", "零"};
    QTest::newRow("10001.00") << "10001.00" << true
                              << QStringList{e, e, "壹", "零", "零", "零", "壹", "零", "零"};
    QTest::newRow("0.05 nothing above fen") << "0.05" << true << QStringList{e, e, e, e, e, e, e, e, "伍"};
    // A zero amount leaves all nine boxes blank, and QStringList(9) holds nine empty strings.
    QTest::newRow("zero is blank") << "0" << true << QStringList(9);
    QTest::newRow("millions fill all boxes")
        << "1234567.89" << true << QStringList{"壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
    // The 亿 digit has no box, but the nine zeros below it still show 零 because a higher digit
    // exists.
    QTest::newRow("above the millions no box")
        << "100000000.00" << true << QStringList{"零", "零", "零", "零", "零", "零", "零", "零", "零"};
    QTest::newRow("largest") << "9999999999999.99" << true << QStringList(9, QStringLiteral("玖"));
    // A refused amount sets the flag false and returns nine blanks.
    QTest::newRow("negative refused") << "-1.00" << false << QStringList(9);
    QTest::newRow("10^13 refused") << "10000000000000" << false << QStringList(9);
}

void TestAmounts::totalBigBoxes()
{
    QFETCH(QString, amount);
    QFETCH(bool, ok);
    QFETCH(QStringList, boxes);
    // The flag starts as the opposite of the expected value, so a row passes only if TotalBigBoxes
    // actually writes it.
    bool valid = !ok;
    QCOMPARE(TotalBigBoxes(*Money::parse(amount), &valid), boxes);
    QCOMPARE(valid, ok);
}

QTEST_GUILESS_MAIN(TestAmounts)
#include "tst_amounts.moc"
