/*
 * Drives report::expandText and report::evaluate through a ReceiptContext that answers field,
 * variable and aggregate lookups from fixed tables. expandText replaces each bracketed expression
 * in a text with its value, formatted by an inline #n, #d or #b tag or else by the DisplayFormat
 * passed in. A failing bracket becomes empty and adds warnings. The tables check results for
 * well-formed text, the empty output plus warning for bad input, bounded output on hostile input,
 * the exact strings handed to aggregate(), and the types that evaluate() returns.
 */
#include "report/Expression.h"

#include <QDate>
#include <QHash>
#include <QTest>

using report::DisplayFormat;

namespace {

/// A receipt row as the layout would hand it over: amounts as text, a
/// variable that is itself an expression, aggregates answered from a table.
class ReceiptContext : public report::ExprContext
{
public:
    // Keys are "dataSet.name", exactly as field() joins them. Amounts are stored as text, so the
    // arithmetic rows check numeric text conversion. d.Empty holds a null QVariant, which differs
    // from an absent key.
    QHash<QString, QVariant> fields{
        {QStringLiteral("d.Total"), QStringLiteral("1234.50")},
        {QStringLiteral("d.Price"), QStringLiteral("0.10")},
        {QStringLiteral("d.Num"), QStringLiteral("3")},
        {QStringLiteral("d.mReceiptNo"), QStringLiteral("007")},
        {QStringLiteral("d.StudentName"), QStringLiteral("张三")},
        {QStringLiteral("d.Empty"), QVariant()},
        {QStringLiteral("d.Count"), 12},
        {QStringLiteral("d.ReceiptDate"), QStringLiteral("2018-01-25 14:03:09")},
        {QStringLiteral("s.Title"), QStringLiteral("育才学校收据")},
        {QStringLiteral("d.单价"), QStringLiteral("5")},
    };
    // Date is a QDate, so rows can check date arithmetic and date formatting.
    QHash<QString, QVariant> variables{
        {QStringLiteral("Page#"), 2},
        {QStringLiteral("TotalPages#"), 3},
        {QStringLiteral("Date"), QDate(2018, 1, 25)},
        {QStringLiteral("Cashier"), QStringLiteral("李四")},
    };
    // This is mutable because aggregate() is const. Each call is recorded as
    // "function|argument|band" for aggregatesAskTheContext.
    mutable QStringList aggregateCalls;

    // An absent key returns nullopt, which the expander reports as an unknown field. A present key
    // with a null value returns that value, and no warning follows.
    std::optional<QVariant> field(const QString& dataSet, const QString& name) const override
    {
        const auto it = fields.constFind(dataSet + u'.' + name);
        return it == fields.constEnd() ? std::nullopt : std::optional<QVariant>(*it);
    }
    std::optional<QVariant> variable(const QString& name) const override
    {
        // variable("Loop") evaluates "Loop + 1", which asks for Loop again without end. The row
        // expects a depth limit and a warning containing 过深, not a stack overflow.
        if (name == QLatin1String("Loop")) // a variable whose value names itself
            return report::evaluate(QStringLiteral("Loop + 1"), *this, nullptr);
        // Each level asks for Twice twice, so the work doubles per level: depth d costs about 2^d
        // lookups unless the limit stops it early.
        if (name == QLatin1String("Twice")) // doubles the work at every level
            return report::evaluate(QStringLiteral("Twice - Twice"), *this, nullptr);
        const auto it = variables.constFind(name);
        return it == variables.constEnd() ? std::nullopt : std::optional<QVariant>(*it);
    }
    std::optional<QVariant> aggregate(const QString& function, const QString& argument,
                                      const QString& band) const override
    {
        // The call is logged before the band check, so calls for unknown bands are recorded too.
        aggregateCalls << function + u'|' + argument + u'|' + band;
        // Only MasterData1 is known. The "aggregate of unknown band" row expects any other band to
        // end in a warning that names it.
        if (band != QLatin1String("MasterData1"))
            return std::nullopt;
        // The argument is never evaluated here: COUNT answers 4 and every other function answers
        // the text "5000.25".
        return function == QLatin1String("COUNT") ? QVariant(4) : QVariant(QStringLiteral("5000.25"));
    }
};

// By default this uses an empty DisplayFormat and collects no warnings.
QString expand(const QString& text, const ReceiptContext& ctx, QStringList* warnings = nullptr,
               const DisplayFormat& format = {})
{
    return report::expandText(text, ctx, format, warnings);
}

} // namespace

class TestExpression : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void expands_data();
    void expands();
    void failuresWarnAndShowEmpty_data();
    void failuresWarnAndShowEmpty();
    void badInputNeverHangsOrCrashes_data();
    void badInputNeverHangsOrCrashes();
    void aggregatesAskTheContext();
    void memoFormatAppliesToEveryValue();
    void evaluateKeepsTypes();
};

void TestExpression::expands_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain text") << "合计人民币（大写）:" << "合计人民币（大写）:";
    // A field is a data-set name, a dot and a double-quoted field name, and angle brackets around
    // it give the same value.
    QTest::newRow("field") << "NO.[d.\"mReceiptNo\"]" << "NO.007";
    QTest::newRow("angle field") << "[<d.\"StudentName\">]同学" << "张三同学";
    QTest::newRow("chinese field name") << "[d.\"单价\" * 2]" << "10";
    QTest::newRow("two settings fields") << "[s.\"Title\"]-[d.\"StudentName\"]" << "育才学校收据-张三";
    QTest::newRow("page of pages") << "第 [Page#] 页 共 [TotalPages#] 页" << "第 2 页 共 3 页";
    QTest::newRow("variable") << "出纳：[Cashier]" << "出纳：李四";
    QTest::newRow("angle variable") << "[<Cashier>]" << "李四";
    // A null field value yields empty text without a warning, even inside doubled brackets.
    QTest::newRow("null field is empty") << "[[d.\"Empty\"]]" << "";
    // Amounts arrive as text and still add up exactly to the fen.
    QTest::newRow("numeric text arithmetic") << "[<d.\"Num\"> * <d.\"Price\">]" << "0.3";
    // A comparison result prints as True.
    QTest::newRow("0.1+0.2") << "[0.1 + 0.2 = 0.3]" << "True";
    // 1234.50 + 0.10 prints as 1234.6, because unformatted numbers drop trailing zeros.
    QTest::newRow("text fields add as numbers") << "[d.\"Total\" + d.\"Price\"]" << "1234.6";
    // With a quoted string on either side, + joins texts, so "007" keeps its zeros. Two field
    // texts alone add as numbers.
    QTest::newRow("receipt number keeps its zeros") << "['NO.' + d.\"mReceiptNo\"]" << "NO.007";
    QTest::newRow("quoted texts join") << "['1' + '2']" << "12";
    QTest::newRow("text and number join") << "['共' + IntToStr(3) + '项']" << "共3项";
    // A doubled single quote inside a string stands for one quote.
    QTest::newRow("quote in string") << "['It''s']" << "It's";
    // #13#10 directly after a string appends the characters with codes 13 and 10.
    QTest::newRow("char codes") << "['a'#13#10'b']" << "a\r\nb";
    // A ']' inside a quoted string does not close the bracket.
    QTest::newRow("bracket inside string") << "[IIF(1 = 1, '[x]', 'y')]" << "[x]";
    // 2 * 3 binds first: 1 + 6 - 3 = 4.
    QTest::newRow("precedence") << "[1 + 2 * 3 - (4 - 1)]" << "4";
    // div and mod bind like *, so the sum is 3 + 2 * 10 = 23.
    QTest::newRow("div and mod") << "[17 div 5 + 17 mod 5 * 10]" << "23";
    QTest::newRow("division") << "[7 / 2]" << "3.5";
    QTest::newRow("comparisons") << "[IIF((2 >= 2) and (1 <> 2) and not (3 < 1), 'ok', 'no')]" << "ok";
    QTest::newRow("comparison binds tighter than and") << "[IIF(d.\"Num\" = 3 and d.\"Total\" > 1000, 'y', 'n')]" << "y";
    QTest::newRow("numeric text equals number") << "[IIF(d.\"Price\" = 0.1, 'y', 'n')]" << "y";
    QTest::newRow("nested IIF") << "[IIF(d.\"Num\" > 5, '多', IIF(d.\"Num\" > 2, '中', '少'))]" << "中";
    // The unchosen branch is not evaluated, so 1 / 0 adds no warning. expands() requires an empty
    // warnings list.
    QTest::newRow("IIF skips the other branch") << "[IIF(1 = 1, 'a', 1 / 0)]" << "a";
    // Round(0.10 * 100) gives 10, so the result is -10%.
    QTest::newRow("IIF from fixture") << "[IIF(d.\"Price\"=0,'','-'+IntToStr(Round(d.\"Price\"*100))+'%')]" << "-10%";
    // Copy counts characters from 1: start 3, length 2.
    QTest::newRow("Copy") << "[Copy('育才学校收据', 3, 2)]" << "学校";
    // Copy is clipped at the end: from 3 for 10 gives "c", and a start past the end gives empty
    // text without a warning.
    QTest::newRow("Copy beyond end") << "[Copy('abc', 3, 10)][Copy('abc', 9, 1)]" << "c";
    QTest::newRow("Length and Pos") << "[Length(d.\"StudentName\")]/[Pos('校', s.\"Title\")]" << "2/4";
    QTest::newRow("case functions") << "[UpperCase('ab') + LowerCase('CD') + Trim('  x  ')]" << "ABcdx";
    // Ties round to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, while 2.51 gives 3.
    QTest::newRow("Round is banker's") << "[Round(2.5)] [Round(3.5)] [Round(-2.5)] [Round(2.51)]" << "2 4 -2 3";
    // StrToInt trims the spaces around the number, giving 12 + 0.5.
    QTest::newRow("StrToInt StrToFloat") << "[StrToInt(' 12 ') + StrToFloat('0.5')]" << "12.5";
    QTest::newRow("FloatToStr") << "[FloatToStr(1234.5)]" << "1234.5";
    QTest::newRow("FormatFloat") << "[FormatFloat('#,##0.00', d.\"Total\")]" << "1,234.50";
    QTest::newRow("FormatDateTime") << "[FormatDateTime('yyyy\"年\"mm\"月\"dd\"日\"', d.\"ReceiptDate\")]" << "2018年01月25日";
    QTest::newRow("FormatDateTime minutes after hours") << "[FormatDateTime('hh:mm', d.\"ReceiptDate\")]" << "14:03";
    // DateToStr gives the date part and TimeToStr the time part, and the literal space between the
    // brackets joins them.
    QTest::newRow("DateToStr TimeToStr") << "[DateToStr(d.\"ReceiptDate\")] [TimeToStr(d.\"ReceiptDate\")]" << "2018-01-25 14:03:09";
    QTest::newRow("Date from the context") << "[Date]" << "2018-01-25";
    // #n and the format after it apply to this value alone, and text outside the brackets is kept.
    QTest::newRow("inline numeric tag") << "￥[d.\"Total\" #n%2.2n]" << "￥1,234.50";
    QTest::newRow("inline tag with comma") << "[d.\"Total\" #n%2,2f]" << "1234.50";
    QTest::newRow("inline pattern tag") << "[d.\"Num\" #n#000]" << "003";
    QTest::newRow("inline date tag") << "[Date #dyyyy-mm-dd]" << "2018-01-25";
    // The tag runs to the closing bracket, spaces included.
    QTest::newRow("inline date tag chinese") << "[Date #dyyyy 年 mm 月 dd 日]" << "2018 年 01 月 25 日";
    QTest::newRow("inline boolean tag") << "[d.\"Num\" > 1 #b否,是]" << "是";
    // Without a closing bracket, the text is kept verbatim and no warning is added.
    QTest::newRow("unclosed bracket kept") << "合计 [d.\"Total\"" << "合计 [d.\"Total\"";
    // The unclosed quote swallows the ']', so the whole bracket is kept literally.
    QTest::newRow("unclosed string keeps the rest") << "x[IIF(1=1, 'a, 'b')]" << "x[IIF(1=1, 'a, 'b')]";
    // A ']' with no opening '[' is plain text.
    QTest::newRow("stray closing bracket kept") << "a ] b [d.\"Num\"]" << "a ] b 3";
    QTest::newRow("negative") << "[-d.\"Num\" + -(-1)]" << "-2";
    // Adding a number to a date adds days: 25 January + 7 gives 1 February.
    QTest::newRow("date plus days") << "[Date + 7]" << "2018-02-01";
}

void TestExpression::expands()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    ReceiptContext ctx;
    QStringList warnings;
    QCOMPARE(expand(text, ctx, &warnings), expected);
    // Every well-formed row must expand with no warnings at all.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

void TestExpression::failuresWarnAndShowEmpty_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // This is a substring that the joined warnings must contain, so the messages may carry more
    // context.
    QTest::addColumn<QString>("warningNames");

    // Only the failing bracket is blanked, and the text around it stays.
    QTest::newRow("unknown function") << "a[Foo(1)]b" << "ab" << "Foo";
    QTest::newRow("unknown variable") << "[Nobody]" << "" << "Nobody";
    QTest::newRow("unknown field") << "[d.\"Missing\"]" << "" << "Missing";
    // For an unknown data set, the warning contains the set's prefix "x.".
    QTest::newRow("unknown data set") << "[x.\"Total\"]" << "" << "x.";
    QTest::newRow("division by zero") << "[1 / 0]" << "" << "除数为零";
    QTest::newRow("mod by zero") << "[5 mod 0]" << "" << "mod";
    // Non-numeric text in arithmetic is an error rather than zero.
    QTest::newRow("text in arithmetic") << "[d.\"StudentName\" * 2]" << "" << "张三";
    QTest::newRow("wrong argument count") << "[Copy('abc')]" << "" << "Copy";
    QTest::newRow("StrToInt of text") << "[StrToInt('abc')]" << "" << "abc";
    // 1e300 is beyond integer range, so IntToStr refuses it.
    QTest::newRow("IntToStr of huge") << "[IntToStr(1e300)]" << "" << "超出整数范围";
    QTest::newRow("number too large") << "[1e999]" << "" << "超出范围";
    // The product overflows the double range and is reported instead of printing infinity.
    QTest::newRow("overflowing product") << "[1e300 * 1e300]" << "" << "超出范围";
    QTest::newRow("unbalanced parenthesis") << "[(1 + 2]" << "" << "缺少";
    QTest::newRow("empty brackets") << "[]" << "" << "为空";
    QTest::newRow("recursive variable") << "[Loop]" << "" << "过深";
    QTest::newRow("variable naming itself twice") << "[Twice]" << "" << "过深";
    QTest::newRow("aggregate of unknown band") << "[SUM(<d.\"Total\">, Nowhere)]" << "" << "Nowhere";
    QTest::newRow("operator only") << "[+]" << "" << "不完整";
}

void TestExpression::failuresWarnAndShowEmpty()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, warningNames);
    ReceiptContext ctx;
    QStringList warnings;
    QCOMPARE(expand(text, ctx, &warnings), expected);
    QVERIFY(!warnings.isEmpty());
    QVERIFY2(warnings.join(u'\n').contains(warningNames), qPrintable(warnings.join(u'\n')));
}

void TestExpression::badInputNeverHangsOrCrashes_data()
{
    QTest::addColumn<QString>("text");

    // These rows have no expected text. The only checks are that expansion returns and that its
    // output and warnings stay bounded.
    QTest::newRow("many open brackets") << QString(100000, u'[');
    QTest::newRow("many closing brackets") << QString(100000, u']');
    // 10000 levels go far deeper than the limit that stops the Loop row.
    QTest::newRow("10000-deep parentheses")
        << u'[' + QString(10000, u'(') + u'1' + QString(10000, u')') + u']';
    QTest::newRow("10000 nested calls") << u'[' + QStringLiteral("Abs(").repeated(10000) + u'1'
                                               + QString(10000, u')') + u']';
    QTest::newRow("10000 signs") << u'[' + QString(10000, u'-') + u'1' + u']';
    QTest::newRow("10000 nots") << u'[' + QStringLiteral("not ").repeated(10000) + QStringLiteral("True]");
    // A flat chain of 1500 additions, long rather than deep.
    QTest::newRow("long sum chain") << u'[' + QStringLiteral("1+").repeated(1500) + QStringLiteral("1]");
    QTest::newRow("nested brackets") << QStringLiteral("[[[[[[1]]]]]]").repeated(1000);
    // A width and precision near a billion. The output cap in the check below means such a width
    // cannot be honoured in full.
    QTest::newRow("huge width") << QStringLiteral("[1 #n%999999999.999999999f]");
    // A 5000-digit literal, beyond the double range.
    QTest::newRow("huge number text") << u'[' + QString(5000, u'9') + u']';
    QTest::newRow("angle without end") << QStringLiteral("[<d.\"Total\"]");
    QTest::newRow("lone quote") << QStringLiteral("['] ok [']");
    QTest::newRow("lone double quote") << QStringLiteral("[d.\"Total] x");
}

void TestExpression::badInputNeverHangsOrCrashes()
{
    QFETCH(QString, text);
    ReceiptContext ctx;
    QStringList warnings;
    const QString out = expand(text, ctx, &warnings);
    // Output may exceed the input by at most 1000 characters, and at most 100 warnings may appear.
    QVERIFY(out.size() <= text.size() + 1000);
    QVERIFY(warnings.size() <= 100);
}

void TestExpression::aggregatesAskTheContext()
{
    ReceiptContext ctx;
    QStringList warnings;
    DisplayFormat money{DisplayFormat::Numeric, QStringLiteral("%2.2n"), {}};
    // The argument reaches the context as written, angle brackets included. The answer "5000.25"
    // then takes the memo format %2.2n and shows as 5,000.25.
    QCOMPARE(expand(QStringLiteral("[SUM(<d.\"Num\"> * <d.\"Price\">, MasterData1)]"), ctx, &warnings, money),
             QStringLiteral("5,000.25"));
    // COUNT with only a band passes an empty argument.
    QCOMPARE(expand(QStringLiteral("[COUNT(MasterData1)]"), ctx, &warnings), QStringLiteral("4"));
    // MAX's third argument is not passed on. The answer text is used as a number, so 5000.25 + 1 =
    // 5001.25.
    QCOMPARE(expand(QStringLiteral("[MAX(d.\"Total\", MasterData1, 1) + 1]"), ctx, &warnings),
             QStringLiteral("5001.25"));
    // The unary minus and the parentheses stay in the argument text, and AVG's answer comes back
    // unchanged.
    QCOMPARE(expand(QStringLiteral("[AVG(-(d.\"Num\" + 1) * d.\"Price\", MasterData1)]"), ctx, &warnings),
             QStringLiteral("5000.25"));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    const QStringList expected = {
        QStringLiteral("SUM|<d.\"Num\"> * <d.\"Price\">|MasterData1"),
        QStringLiteral("COUNT||MasterData1"),
        QStringLiteral("MAX|d.\"Total\"|MasterData1"),
        QStringLiteral("AVG|-(d.\"Num\" + 1) * d.\"Price\"|MasterData1"),
    };
    // The calls are compared in the order they were made.
    QCOMPARE(ctx.aggregateCalls, expected);
}

void TestExpression::memoFormatAppliesToEveryValue()
{
    ReceiptContext ctx;
    const DisplayFormat money{DisplayFormat::Numeric, QStringLiteral("%2.2n"), {}};
    // The memo format applies to each bracket separately: "3" becomes 3.00, and a non-numeric name
    // stays as it is.
    QCOMPARE(expand(QStringLiteral("[d.\"Total\"] / [d.\"Num\"] / [d.\"StudentName\"]"), ctx, nullptr, money),
             QStringLiteral("1,234.50 / 3.00 / 张三"));
    const DisplayFormat comma{DisplayFormat::Numeric, QStringLiteral("%2.2n"), QStringLiteral(",")};
    QCOMPARE(expand(QStringLiteral("[d.\"Total\"]"), ctx, nullptr, comma), QStringLiteral("1.234,50"));
    // An inline tag wins over the memo's format.
    QCOMPARE(expand(QStringLiteral("[d.\"Total\" #n0]"), ctx, nullptr, money), QStringLiteral("1235"));
}

void TestExpression::evaluateKeepsTypes()
{
    ReceiptContext ctx;
    QStringList warnings;
    // evaluate returns a field's text as text, without converting it.
    QCOMPARE(report::evaluate(QStringLiteral("d.\"Total\""), ctx, &warnings), QVariant(QStringLiteral("1234.50")));
    // The int 12 plus 1 gives the double 13.0, so arithmetic results are doubles.
    QCOMPARE(report::evaluate(QStringLiteral("d.\"Count\" + 1"), ctx, &warnings), QVariant(13.0));
    QCOMPARE(report::evaluate(QStringLiteral("1 < 2"), ctx, &warnings), QVariant(true));
    QCOMPARE(report::evaluate(QStringLiteral("Date"), ctx, &warnings), QVariant(QDate(2018, 1, 25)));
    QVERIFY(warnings.isEmpty());
    // A syntax error returns a null QVariant and adds exactly one warning.
    QVERIFY(report::evaluate(QStringLiteral("Foo("), ctx, &warnings).isNull());
    QCOMPARE(warnings.size(), 1);
    // A null warnings list is allowed, and an unknown name still yields null.
    QVERIFY(report::evaluate(QStringLiteral("x"), ctx, nullptr).isNull()); // no list, no crash
}

QTEST_GUILESS_MAIN(TestExpression)
#include "tst_expression.moc"
