/*
 * Checks report::formatValue and report::isZero against tables of rows. Each formats_data row
 * gives a value, a DisplayFormat kind, a format string, a decimal separator and the expected text,
 * and formats() builds a DisplayFormat from the middle three and compares the result. The rows
 * cover printf-style specifiers, digit patterns with sections, date-time patterns, boolean word
 * pairs and the plain text kind. They also cover null, empty and non-numeric input, which comes
 * back empty or unchanged. zeros_data pairs values with whether isZero should call them zero.
 */
#include "report/DisplayFormat.h"

#include <QDateTime>
#include <QTest>

using report::DisplayFormat;

// Registers Kind with the meta-type system so that it can be a column type for QTest::addColumn
// and QFETCH.
Q_DECLARE_METATYPE(DisplayFormat::Kind)

class TestDisplayFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formats_data();
    void formats();
    void zeros_data();
    void zeros();
};

void TestDisplayFormat::formats_data()
{
    // The five columns are filled in this order by every newRow below, and QFETCH reads them back
    // by name and type.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<DisplayFormat::Kind>("kind");
    QTest::addColumn<QString>("formatStr");
    // Rows with an empty separator expect '.' decimals and ',' grouping. The "decimal comma" row
    // passes "," and expects both marks swapped: 1.234,50.
    QTest::addColumn<QString>("decimalSeparator");
    QTest::addColumn<QString>("expected");

    // One-letter aliases keep each row on one line.
    const auto N = DisplayFormat::Numeric;
    const auto D = DisplayFormat::DateTime;
    const auto B = DisplayFormat::Boolean;
    const auto T = DisplayFormat::Text;
    // The amount is text, not a number, so the n, f, m and s rows check that numeric text is
    // formatted as a number.
    const QVariant amount(QStringLiteral("1234.50"));

    // Delphi Format() specifiers.
    QTest::newRow("%2.2n text amount") << amount << N << "%2.2n" << "" << "1,234.50";
    // .891 rounds to .89, and grouping inserts a comma every three digits leftward from the
    // decimal point.
    QTest::newRow("%2.2n million") << QVariant(1234567.891) << N << "%2.2n" << "" << "1,234,567.89";
    QTest::newRow("%2.2n negative") << QVariant(-1234.5) << N << "%2.2n" << "" << "-1,234.50";
    QTest::newRow("%2.2n small") << QVariant(5) << N << "%2.2n" << "" << "5.00";
    QTest::newRow("%2.2f") << amount << N << "%2.2f" << "" << "1234.50";
    // A comma between width and precision is accepted and read like a dot.
    QTest::newRow("%2,2f reads as %2.2f") << amount << N << "%2,2f" << "" << "1234.50";
    QTest::newRow("%2.2m yuan") << amount << N << "%2.2m" << "" << "￥1,234.50";
    // The currency sign is placed before the minus sign: -3 gives ￥-3.00.
    QTest::newRow("%2.2m negative") << QVariant(-3) << N << "%2.2m" << "" << "￥-3.00";
    // 41.6 gives 42, so %d rounds rather than truncates.
    QTest::newRow("%d rounds") << QVariant(41.6) << N << "%d" << "" << "42";
    // The width counts the whole result: "7.0" has three characters, so one space is padded on the
    // left to reach 4.
    QTest::newRow("%4.1f pads") << QVariant(7) << N << "%4.1f" << "" << " 7.0";
    QTest::newRow("%5d pads") << QVariant(42) << N << "%5d" << "" << "   42";
    // With %d, the precision is the minimum digit count, zero-filled: 42 becomes 0042.
    QTest::newRow("%.4d zeros") << QVariant(42) << N << "%.4d" << "" << "0042";
    // As a double, 0.1 + 0.2 is 0.30000000000000004, and %g still shows 0.3.
    QTest::newRow("%g") << QVariant(0.1 + 0.2) << N << "%g" << "" << "0.3";
    QTest::newRow("%s") << amount << N << "%s" << "" << "1234.50";
    QTest::newRow("text around specifier") << amount << N << "合计%2.2n元" << "" << "合计1,234.50元";
    // %% emits one literal percent sign after the formatted number.
    QTest::newRow("%% literal") << QVariant(12.5) << N << "%2.1f%%" << "" << "12.5%";
    // Rounding is decimal: 1.005 and 0.125 are what a person wrote.
    QTest::newRow("1.005 rounds up") << QVariant(1.005) << N << "%2.2f" << "" << "1.01";
    // 0.125 is an exact tie, and the expected 0.13 shows that ties round up here rather than to
    // even.
    QTest::newRow("0.125 rounds up") << QVariant(0.125) << N << "%2.2f" << "" << "0.13";
    QTest::newRow("0.1+0.2") << QVariant(0.1 + 0.2) << N << "%2.2f" << "" << "0.30";
    // 0.07 * 100 is 7.000000000000001 as a double, and %.0f still shows 7.
    QTest::newRow("sum of fen") << QVariant(0.07 * 100) << N << "%.0f" << "" << "7";
    // -0.001 rounds to zero at two places, and the sign is dropped instead of printing -0.00.
    QTest::newRow("-0.001 shows no sign") << QVariant(-0.001) << N << "%2.2f" << "" << "0.00";
    // 1e20 prints all 21 integer digits, grouped, with no exponent form.
    QTest::newRow("huge") << QVariant(1e20) << N << "%2.2n" << "" << "100,000,000,000,000,000,000.00";
    QTest::newRow("decimal comma") << amount << N << "%2.2n" << "," << "1.234,50";
    // FormatFloat patterns.
    QTest::newRow(",0.00") << amount << N << ",0.00" << "" << "1,234.50";
    QTest::newRow("#,##0.00") << QVariant(1234567.5) << N << "#,##0.00" << "" << "1,234,567.50";
    QTest::newRow("#,##0.00 small") << QVariant(0.5) << N << "#,##0.00" << "" << "0.50";
    QTest::newRow("0.00## two") << QVariant(1.5) << N << "0.00##" << "" << "1.50";
    // 0 places are always shown and # places only when needed: 1.5 keeps two places, while 1.23456
    // rounds to four, 1.2346.
    QTest::newRow("0.00## four") << QVariant(1.23456) << N << "0.00##" << "" << "1.2346";
    // 2.5 becomes 3: a half rounds away from zero in patterns.
    QTest::newRow("0") << QVariant(2.5) << N << "0" << "" << "3";
    QTest::newRow("#000") << QVariant(7) << N << "#000" << "" << "007";
    // A # before the point prints nothing for a zero integer part, so 0.5 gives .5.
    QTest::newRow("#.## of half") << QVariant(0.5) << N << "#.##" << "" << ".5";
    // Text in double quotes is copied through verbatim.
    QTest::newRow("quoted literal") << amount << N << "\"￥\"#,##0.00" << "" << "￥1,234.50";
    // Sections separated by ';' apply to positive, negative and zero values. The negative section
    // gets the absolute value, so -5 prints (5.00).
    QTest::newRow("negative section") << QVariant(-5) << N << "0.00;(0.00)" << "" << "(5.00)";
    // The third section is used for an exact zero and can be pure text.
    QTest::newRow("zero section") << QVariant(0) << N << "0.00;-0.00;\"无\"" << "" << "无";
    // With only one section, a negative value gets a leading minus.
    QTest::newRow("pattern negative") << QVariant(-1234.5) << N << "#,##0.00" << "" << "-1,234.50";
    // Text that is not a number passes through a Numeric format unchanged.
    QTest::newRow("text under numeric stays") << QVariant(QStringLiteral("免费")) << N << "%2.2n" << "" << "免费";
    QTest::newRow("null is empty") << QVariant() << N << "%2.2n" << "" << "";
    QTest::newRow("empty text is empty") << QVariant(QString()) << N << "%2.2n" << "" << "";
    // FormatDateTime patterns.
    const QVariant when(QDateTime(QDate(2018, 1, 5), QTime(14, 3, 9)));
    QTest::newRow("yyyy-mm-dd") << when << D << "yyyy-mm-dd" << "" << "2018-01-05";
    // '/' in a pattern stands for the date separator, not a literal slash, and the formatter's
    // separator is '-'.
    QTest::newRow("dd/mm/yyyy uses date separator") << when << D << "dd/mm/yyyy" << "" << "05-01-2018";
    QTest::newRow("chinese quoted") << when << D << "yyyy\"年\"mm\"月\"dd\"日\"" << "" << "2018年01月05日";
    // Unquoted non-Latin text passes through, and single m and d drop leading zeros.
    QTest::newRow("chinese unquoted") << when << D << "yyyy 年 m 月 d 日" << "" << "2018 年 1 月 5 日";
    QTest::newRow("mm after hh is minutes") << when << D << "hh:mm:ss" << "" << "14:03:09";
    QTest::newRow("nn minutes") << when << D << "yy-mm-dd hh:nn" << "" << "18-01-05 14:03";
    // am/pm switches to a 12-hour clock, so hour 14 shows as 2 and the marker keeps the pattern's
    // lower case.
    QTest::newRow("am/pm") << when << D << "h:nn am/pm" << "" << "2:03 pm";
    QTest::newRow("long day name") << when << D << "dddd" << "" << "星期五";
    // Date text in "yyyy-MM-dd hh:mm:ss" form is parsed before it is formatted.
    QTest::newRow("date text from database") << QVariant(QStringLiteral("2018-01-25 14:03:09")) << D
                                             << "yyyy.mm.dd" << "" << "2018.01.25";
    // Text that does not parse as a date is returned as given.
    QTest::newRow("not a date stays") << QVariant(QStringLiteral("明天")) << D << "yyyy" << "" << "明天";
    // Booleans and plain text.
    QTest::newRow("boolean true") << QVariant(true) << B << "否,是" << "" << "是";
    // A number 0 counts as false.
    QTest::newRow("boolean false number") << QVariant(0) << B << "否,是" << "" << "否";
    // The Text kind ignores the format string and prints doubles in shortest form, so 3.0 shows as
    // 3.
    QTest::newRow("text kind number") << QVariant(1234.5) << T << "" << "" << "1234.5";
    QTest::newRow("text kind whole") << QVariant(3.0) << T << "" << "" << "3";
    // A date-time at midnight prints as the date alone.
    QTest::newRow("text kind date at midnight") << QVariant(QDateTime(QDate(2018, 1, 5), QTime(0, 0))) << T << "" << ""
                                                << "2018-01-05";
    // Byte-array values print as empty text.
    QTest::newRow("text kind blob") << QVariant(QByteArray("\xff\xd8")) << T << "" << "" << "";
}

void TestDisplayFormat::formats()
{
    QFETCH(QVariant, value);
    QFETCH(DisplayFormat::Kind, kind);
    QFETCH(QString, formatStr);
    QFETCH(QString, decimalSeparator);
    QFETCH(QString, expected);
    // The braces fill DisplayFormat in the order kind, format string, decimal separator.
    QCOMPARE(report::formatValue(value, DisplayFormat{kind, formatStr, decimalSeparator}), expected);
}

void TestDisplayFormat::zeros_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("zero");
    QTest::newRow("0") << QVariant(0) << true;
    QTest::newRow("0.00 text") << QVariant(QStringLiteral("0.00")) << true;
    // 0.1 + 0.2 - 0.3 is about 5.55e-17, and isZero must still call it zero.
    QTest::newRow("rounding noise") << QVariant(0.1 + 0.2 - 0.3) << true;
    // 0.01 is not zero, so the tolerance lies below one hundredth.
    QTest::newRow("one fen") << QVariant(QStringLiteral("0.01")) << false;
    // Empty text and non-numeric text are not zero.
    QTest::newRow("empty") << QVariant(QString()) << false;
    QTest::newRow("text") << QVariant(QStringLiteral("零")) << false;
}

void TestDisplayFormat::zeros()
{
    QFETCH(QVariant, value);
    QFETCH(bool, zero);
    QCOMPARE(report::isZero(value), zero);
}

// Runs under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
