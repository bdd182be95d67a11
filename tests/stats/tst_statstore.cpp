/*
 * Checks the statistics store and the figure helpers without a window. run builds the four load
 * plans a window would make, calls StatStore::RunStat on the current database and wraps each
 * resulting GridStore in Loaded, which reads cells by field name. Expected results come either
 * from StatFixture's receipts and lines or, in agreesWithPlainSql, from separate SQL that reuses
 * the store's own WHERE clause and is loaded by the same loader. StatFigures is tested on a sale
 * store filled by hand and on the receipt store of an unfiltered run. Each test starts from a
 * fresh temporary folder holding the fixture.
 */
#include "StatFixture.h"
#include "TestSupport.h"

#include "data/ProgramFolder.h"
#include "grid/GridLoader.h"
#include "stats/StatFigures.h"
#include "stats/StatRows.h"
#include "stats/StatStore.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <random>
#include <set>

using StatStore::StatFilter;

namespace {

// Read-only access to one loaded store by field name. fen reads a column's integer value, which
// for money columns the tests compare in hundredths.
struct Loaded
{
    std::shared_ptr<const GridStore> store;
    const GridColumnData& column(const char* field) const
    {
        return store->column(store->columnOfField(QString::fromLatin1(field)));
    }
    QString text(int row, const char* field) const { return column(field).text(row); }
    qint64 fen(int row, const char* field) const
    {
        const GridColumnData& c = column(field);
        return c.integerValue(c.entry(row));
    }
    double number(int row, const char* field) const
    {
        const GridColumnData& c = column(field);
        return c.doubleValue(c.entry(row));
    }
    // Returns -1 when nothing was loaded, so a failed load never matches an expected count of zero
    // or more.
    int rows() const { return store ? store->rowCount() : -1; }
    /// Each row's fields joined by spaces.
    QStringList rowTexts(const QList<const char*>& fields) const
    {
        QStringList out;
        for (int row = 0; row < rows(); ++row) {
            QStringList parts;
            for (const char* field : fields)
                parts << text(row, field);
            out << parts.join(QLatin1Char(' '));
        }
        return out;
    }
};

// A plan as a view makes it, with the link column the master and the
// detail are ordered by.
GridLoadPlan plan(QList<GridColumnSpec> columns, const char* link = nullptr)
{
    // When the link field is not among the columns, a hidden column for it is appended and becomes
    // the link. Master and detail can then always be matched by ReceiptNO.
    GridLoadPlan p;
    if (link) {
        p.linkColumn = ColumnOfField(columns, QString::fromLatin1(link));
        if (p.linkColumn < 0) {
            GridColumnSpec hidden;
            hidden.field = QString::fromLatin1(link);
            hidden.visible = false;
            columns << hidden;
            p.linkColumn = int(columns.size()) - 1;
        }
    }
    p.columns = columns;
    return p;
}

struct Run
{
    Loaded receipts, lines, sales, timetable;
};

// One run as the window starts it.
Run run(const StatFilter& filter)
{
    // Receipts and lines are linked by ReceiptNO; sales and timetable get no link column.
    const StatStore::StatPlans plans{plan(StatStore::ReceiptColumns(), "ReceiptNO"),
                                     plan(StatStore::DetailColumns(), "ReceiptNO"),
                                     plan(StatStore::SaleColumns()), plan(StatStore::TimetableColumns())};
    const StatStore::StatRows rows = StatStore::RunStat(*Db::Current(), filter, plans);
    // Errors are only logged here; the comparisons that follow are what fail.
    if (!rows.errors.isEmpty())
        qWarning() << rows.errors;
    return {{rows.receipts}, {rows.lines}, {rows.sales}, {rows.timetable}};
}

// Plain SQL, loaded as it comes: the independent side of a comparison.
Loaded query(const QString& sql, const SqlParams& params, const QList<GridColumnSpec>& columns)
{
    // No link column (-1): rows stay in the order the SQL gives them.
    const GridLoadResult result =
        LoadGridRows(*Db::Current(), sql, params, GridLoadPlan{columns, {}, -1});
    if (!result.store)
        qWarning() << result.error;
    return {result.store};
}

GridColumnSpec spec(const char* field, GridDataKind kind = GridDataKind::Text)
{
    GridColumnSpec c;
    c.field = QString::fromLatin1(field);
    c.kind = kind;
    // Money columns get the 0.00 format, so their texts read as two-decimal amounts like the
    // store's, e.g. 10.00.
    if (kind == GridDataKind::Money)
        c.displayFormat = QStringLiteral("0.00");
    return c;
}

QDateTime at(const char* text)
{
    return TextToDateTime(QString::fromLatin1(text));
}

StatFilter dates(const char* begin, const char* end)
{
    StatFilter f;
    f.begin = at(begin);
    f.end = at(end);
    return f;
}

StatFilter accountant(const QString& name)
{
    StatFilter f;
    f.accountant = name;
    return f;
}

} // namespace

// Lets StatFilter be a column of the data-driven tests.
Q_DECLARE_METATYPE(StatFilter)

class TestStatStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void filters_data();
    void filters();
    void voidReceiptsCountOnlyWhenAsked_data();
    void voidReceiptsCountOnlyWhenAsked();
    void sameItemAtTwoPricesGivesTwoSaleRows();
    void linesFollowTheirReceiptsInOrder();
    void timetableRunsByLinePosition();
    void agreesWithPlainSql_data();
    void agreesWithPlainSql();

    void itemAmountsKeepTheLargestAndJoinTheRest();
    void totalsPerDayOrMonth_data();
    void totalsPerDayOrMonth();

private:
    void countsExactly(const StatFilter& filter, const QStringList& receipts);

    std::unique_ptr<TempProgramFolder> m_folder;
};

void TestStatStore::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(m_folder->isValid());
    QVERIFY(StatFixture::Insert());
}

void TestStatStore::cleanup()
{
    m_folder.reset();
}

void TestStatStore::filters_data()
{
    QTest::addColumn<StatFilter>("filter");
    QTest::addColumn<QStringList>("receipts");

    QTest::newRow("all boxes off count everything")
        << StatFilter() << QStringList{"R1", "R2", "R3", "R4", "R5", "R6", "R7"};
    // Both bounds are inclusive.
    QTest::newRow("both bounds belong to the range")
        << dates("2018-03-01 00:00:00", "2018-03-31 23:59:59") << QStringList{"R1", "R2", "R3", "R6"};
    QTest::newRow("a second outside either bound leaves the receipt out")
        << dates("2018-03-01 00:00:01", "2018-03-20 07:59:59") << QStringList{"R2"};
    // With begin equal to end, a receipt dated that very instant is still found.
    QTest::newRow("a date at midnight is the start of its day")
        << dates("2018-04-01 00:00:00", "2018-04-01 00:00:00") << QStringList{"R4"};
    QTest::newRow("begin after end finds nothing")
        << dates("2018-04-01 00:00:00", "2018-03-01 00:00:00") << QStringList{};
    {
        // The same filter gains more conditions, so the second row checks payment type, cashier,
        // recheck and an end bound together.
        StatFilter f;
        f.paytype = QStringLiteral("现金");
        QTest::newRow("payment type") << f << QStringList{"R1", "R3", "R4", "R6"};
        f.cashier = QStringLiteral("出纳A");
        f.recheck = QStringLiteral("复核B");
        f.end = at("2018-03-31 23:59:59");
        QTest::newRow("conditions together") << f << QStringList{"R3"};
    }
    {
        StatFilter f;
        // Assigning an empty text sets the condition, unlike a default filter; it then matches
        // only receipts with an empty payment type.
        f.paytype = QString();
        QTest::newRow("an empty text matches only empty values") << f << QStringList{"R5"};
    }
    QTest::newRow("a name not in the list finds nothing")
        << accountant(QStringLiteral("会计C")) << QStringList{};
    // LIKE wildcards and brackets are compared as plain characters.
    QTest::newRow("percent matches only itself") << accountant(QStringLiteral("会计%")) << QStringList{"R3"};
    QTest::newRow("underscore matches only itself")
        << accountant(QStringLiteral("会计_")) << QStringList{"R6"};
    QTest::newRow("brackets match only themselves")
        << accountant(QStringLiteral("[会计]")) << QStringList{"R7"};
    // R4 has no lines: it is listed, and neither sold nor timetabled.
    QTest::newRow("a quote is part of the name; a receipt without lines")
        << accountant(QStringLiteral("O'Brien")) << QStringList{"R4"};
}

// Each view counts the same receipts; the sums are checked against the
// fixture's own fen. The line of no receipt is never counted.
void TestStatStore::filters()
{
    QFETCH(StatFilter, filter);
    QFETCH(QStringList, receipts);
    countsExactly(filter, receipts);
}

// Void receipts count in no view unless asked for: neither they nor their
// lines, also when every line is read at once.
void TestStatStore::voidReceiptsCountOnlyWhenAsked_data()
{
    QTest::addColumn<StatFilter>("filter");
    QTest::addColumn<QStringList>("receipts");
    StatFilter all;
    all.includeVoid = false;
    QTest::newRow("no other condition") << all << QStringList{"R1", "R3", "R4", "R5", "R7"};
    all.includeVoid = true;
    QTest::newRow("void ones included") << all << QStringList{"R1", "R2", "R3", "R4", "R5", "R6", "R7"};
    StatFilter march = dates("2018-03-01 00:00:00", "2018-03-31 23:59:59");
    QTest::newRow("with dates") << march << QStringList{"R1", "R3"};
    march.includeVoid = true;
    QTest::newRow("with dates, void ones included") << march << QStringList{"R1", "R2", "R3", "R6"};
}

void TestStatStore::voidReceiptsCountOnlyWhenAsked()
{
    QFETCH(StatFilter, filter);
    QFETCH(QStringList, receipts);
    QVERIFY(
        ExecSql(QStringLiteral("update tb_ReceiptMain set Status = '作废' where ReceiptNO in ('R2', 'R6')")));
    countsExactly(filter, receipts);
}

void TestStatStore::countsExactly(const StatFilter& filter, const QStringList& receipts)
{
    // Expected values come from the fixture: each receipt's fen, its line count and the distinct
    // (code, price) pairs that become sale rows.
    qint64 expectedFen = 0;
    int expectedLines = 0;
    std::set<std::pair<QString, qint64>> expectedSales;
    for (const QString& no : receipts) {
        const StatFixture::Receipt* r = StatFixture::Find(no);
        expectedFen += StatFixture::ReceiptFen(*r);
        expectedLines += int(r->lines.size());
        for (const StatFixture::Line& line : r->lines)
            expectedSales.insert({QString::fromUtf8(line.code), line.priceFen});
    }

    const Run r = run(filter);
    QStringList listed;
    qint64 mainFen = 0;
    for (int row = 0; row < r.receipts.rows(); ++row) {
        listed << r.receipts.text(row, "ReceiptNO");
        mainFen += r.receipts.fen(row, "Total");
    }
    // Order is checked separately below, so the listing is sorted before the set comparison.
    QStringList sorted = listed;
    sorted.sort();
    QCOMPARE(sorted, receipts);
    QCOMPARE(mainFen, expectedFen);
    for (int row = 1; row < r.receipts.rows(); ++row) // newest first
        QVERIFY(r.receipts.text(row - 1, "ReceiptDate") >= r.receipts.text(row, "ReceiptDate"));

    // One line row for each fixture line of the counted receipts, so lines that belong to no
    // receipt are absent.
    QCOMPARE(r.lines.rows(), expectedLines);
    qint64 detailFen = 0;
    for (int row = 0; row < r.lines.rows(); ++row) {
        QVERIFY(receipts.contains(r.lines.text(row, "ReceiptNO"))); // R7's "r7" lines show as R7's
        detailFen += r.lines.fen(row, "SubTotal");
    }
    // Line subtotals, and then sale subtotals, must add up to the same fen as the receipt totals.
    QCOMPARE(detailFen, expectedFen);

    QCOMPARE(r.sales.rows(), int(expectedSales.size()));
    qint64 saleFen = 0;
    for (int row = 0; row < r.sales.rows(); ++row)
        saleFen += r.sales.fen(row, "SubTotal");
    QCOMPARE(saleFen, expectedFen);

    // One timetable row per line, each carrying 学生 followed by its receipt's number.
    QCOMPARE(r.timetable.rows(), expectedLines);
    for (int row = 0; row < r.timetable.rows(); ++row) {
        const StatFixture::Receipt* receipt = StatFixture::Find(r.timetable.text(row, "ReceiptNO"));
        QVERIFY(receipt);
        QCOMPARE(r.timetable.text(row, "StudentName"),
                 QStringLiteral("学生") + QString::fromUtf8(receipt->no));
    }
}

void TestStatStore::sameItemAtTwoPricesGivesTwoSaleRows()
{
    const Run r = run(StatFilter());
    // By code, then price; quantities and amounts summed over R1..R7.
    QCOMPARE(r.sales.rowTexts({"Code", "Name", "Price", "TotalNum", "SubTotal"}),
             (QStringList{"P1 钢琴课 10.00 3 30.00", "P1 钢琴课 12.00 1 12.00", "P2 舞蹈课 0.01 1 0.01",
                          "P2 舞蹈课 0.10 17 1.70", "P3 美术课 0.20 1 0.20",
                          "P3 美术课 9999999.99 7 69999999.93"}));
}

// The lines were written last one first; they show by position, beneath
// receipts in the receipts' order, and the detail view finds them by the
// receipt's number.
void TestStatStore::linesFollowTheirReceiptsInOrder()
{
    const Run r = run(dates("2018-03-01 00:00:00", "2018-03-31 23:59:59"));
    // The March receipts, newest first.
    QCOMPARE(r.receipts.rowTexts({"ReceiptNO"}), (QStringList{"R3", "R6", "R2", "R1"}));
    // Lines sit beneath their receipts in that order, by index within each receipt.
    QCOMPARE(r.lines.rowTexts({"ReceiptNO", "index", "Code"}),
             (QStringList{"R3 1 P2", "R6 1 P3", "R6 2 P1", "R6 3 P2", "R2 1 P1", "R2 2 P2", "R1 1 P1",
                          "R1 2 P2"}));
    QStringList byNumber;
    // linkOrder lists the line rows sorted by receipt number, then index: R1 first, R6 last.
    for (quint32 row : r.lines.store->linkOrder())
        byNumber << r.lines.text(int(row), "ReceiptNO") + r.lines.text(int(row), "index");
    QCOMPARE(byNumber, (QStringList{"R11", "R12", "R21", "R22", "R31", "R61", "R62", "R63"}));

    const Run all = run(StatFilter());
    QStringList r7;
    for (int row = 0; row < all.lines.rows(); ++row) {
        // R7's P2 line of 1.00, 100 fen, is stored under lower-case r7 yet reported under R7.
        if (all.lines.text(row, "Code") == QLatin1String("P2") && all.lines.fen(row, "SubTotal") == 100)
            r7 << all.lines.text(row, "ReceiptNO");
    }
    QCOMPARE(r7, QStringList{"R7"}); // written "r7"
}

void TestStatStore::timetableRunsByLinePosition()
{
    StatFilter f;
    // Only a begin bound: March 1 onwards, with no end.
    f.begin = at("2018-03-01 00:00:00");
    const Run r = run(f);
    // First lines (newest receipt first), then second lines, then third.
    QCOMPARE(r.timetable.rowTexts({"ReceiptNO", "Code"}),
             (QStringList{"R3 P2", "R6 P3", "R2 P1", "R1 P1", "R6 P1", "R2 P2", "R1 P2", "R6 P2"}));
    // The timetable's student name comes from the receipt, 学生 followed by its number.
    QCOMPARE(r.timetable.text(0, "StudentName"), QStringLiteral("学生R3"));
}

void TestStatStore::agreesWithPlainSql_data()
{
    QTest::addColumn<StatFilter>("filter");
    QTest::newRow("everything") << StatFilter();
    // A quarter, about half of the 180 days over which receipt dates are spread.
    QTest::newRow("a quarter") << dates("2019-01-01 00:00:00", "2019-03-31 23:59:59");
    StatFilter paytype;
    paytype.paytype = QStringLiteral("现金");
    QTest::newRow("payment type") << paytype;
}

// Several hundred receipts made at random, their lines written in no
// order, some under the number in other letters, some of no receipt,
// positions repeated, quantities with decimals: every view's rows equal
// what plain SQL (a join, a grouping, an order) gives on the same file.
void TestStatStore::agreesWithPlainSql()
{
    QFETCH(StatFilter, filter);
    // A fixed seed, so the receipts and lines are the same on every run.
    QRandomGenerator random(20181225);
    const char* const paytypes[] = {"现金", "微信", "刷卡"};
    // Codes repeat under another unit or name, so grouping must use code, name, unit and price
    // together.
    const char* const items[][3] = {{"A1", "钢琴课", "节"}, {"A1", "钢琴课", "月"}, {"B2", "舞蹈课", "节"},
                                    {"C3", "美术课", "期"}, {"C3", "书法课", "期"}, {"D4", "教材", "本"}};
    const char* const prices[] = {"10.00", "12.50", "0.01", "199.99", "1000.00"};
    const char* const quantities[] = {"1", "2", "0.5", "1.25", "10", "0.1"};
    struct LineRow
    {
        int index;
        QString no;
        int item, price, num;
    };
    QList<LineRow> lines;
    SqlParams receiptValues;
    for (int r = 0; r < 400; ++r) {
        const QString no = QStringLiteral("SJ%1X").arg(r, 5, 10, QLatin1Char('0'));
        const QDateTime when =
            QDateTime(QDate(2019, 1, 1), QTime(8, 0)).addSecs(qint64(random.bounded(180 * 86400)));
        receiptValues << no << DateTimeToText(when) << QString::fromUtf8(paytypes[random.bounded(3)])
                      << QStringLiteral("学生%1").arg(r);
        // Each receipt gets 0 to 5 lines. About one in ten is written under the lower-case number,
        // and about one in eight reuses position 1.
        const int count = int(random.bounded(6));
        for (int i = 1; i <= count; ++i) {
            const QString written = random.bounded(10) == 0 ? no.toLower() : no;
            lines.append({random.bounded(8) == 0 ? 1 : i, written, int(random.bounded(6)),
                          int(random.bounded(5)), int(random.bounded(6))});
        }
        // About one receipt in twenty also gets a line whose number matches no receipt.
        if (random.bounded(20) == 0)
            lines.append({1, QStringLiteral("GONE%1").arg(r), 0, 0, 0});
    }
    // Shuffled, so the table order says nothing about receipts or positions.
    std::shuffle(lines.begin(), lines.end(), std::mt19937(7));
    SqlParams lineValues;
    for (const LineRow& l : lines) {
        // SubTotal is price times quantity at two decimals, e.g. 10.00 × 1.25 = 12.50.
        const QString subTotal = QString::number(QString::fromLatin1(prices[l.price]).toDouble() *
                                                     QString::fromLatin1(quantities[l.num]).toDouble(),
                                                 'f', 2);
        lineValues << l.index << l.no << QString::fromUtf8(items[l.item][0])
                   << QString::fromUtf8(items[l.item][1]) << QString::fromUtf8(items[l.item][2])
                   << QString::fromLatin1(quantities[l.num]) << QString::fromLatin1(prices[l.price])
                   << subTotal;
    }
    // One statement each, rows in the order made.
    auto rows = [](qsizetype count, const char* row) {
        return QStringList(count, QString::fromLatin1(row)).join(QLatin1Char(','));
    };
    // receiptValues holds four values per receipt and lineValues eight per line, hence the
    // divisions.
    QVERIFY(ExecSql(
        QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Paytype, StudentName, Total) "
                       "values ") +
            rows(receiptValues.size() / 4, "(?, ?, ?, ?, 0)"),
        receiptValues));
    QVERIFY(ExecSql(
        QStringLiteral("insert into tb_ReceiptDetail (\"index\", ReceiptNO, Code, Name, ProUnit, Num, "
                       "Price, SubTotal) values ") +
            rows(lineValues.size() / 8, "(?, ?, ?, ?, ?, ?, ?, ?)"),
        lineValues));

    const Run r = run(filter);
    const StatStore::Statement receipts = StatStore::ReceiptStatement(filter);
    // The WHERE part of the store's own receipt statement, from " where " up to " order ", is
    // reused with its parameters, so both sides apply the same conditions. Without conditions it
    // stays empty.
    const int where = receipts.sql.indexOf(QLatin1String(" where "));
    const QString conditions =
        where < 0 ? QString()
                  : receipts.sql.mid(where, receipts.sql.indexOf(QLatin1String(" order ")) - where);
    const QString join =
        QStringLiteral(" from tb_ReceiptMain m join tb_ReceiptDetail d on d.ReceiptNO = m.ReceiptNO ");

    // Expected lines: newest receipt first with ties broken by Id, then position, then line Id.
    const Loaded lineRows = query(
        QStringLiteral("select m.ReceiptNO, d.\"index\", d.Code, d.Name, d.ProUnit, d.SubTotal") + join +
            conditions + QStringLiteral(" order by m.ReceiptDate desc, m.Id desc, d.\"index\", d.Id"),
        receipts.params,
        {spec("ReceiptNO"), spec("index"), spec("Code"), spec("Name"), spec("ProUnit"),
         spec("SubTotal", GridDataKind::Money)});
    // More than 100 lines, so the comparison covers real data rather than a near-empty result.
    QVERIFY(lineRows.rows() > 100);
    const QList<const char*> lineFields{"ReceiptNO", "index", "Code", "Name", "ProUnit", "SubTotal"};
    QCOMPARE(r.lines.rowTexts(lineFields), lineRows.rowTexts(lineFields));

    // Sales are grouped by code, name, unit and price. Amounts are summed as rounded whole fen, so
    // no floating-point sums are compared.
    const Loaded saleRows =
        query(QStringLiteral("select d.Code, d.Name, d.ProUnit, d.Price, sum(d.Num) as TotalNum, "
                             "sum(cast(round(d.SubTotal * 100) as bigint)) as Fen") +
                  join + conditions +
                  QStringLiteral(" group by d.Code, d.Name, d.ProUnit, d.Price order by 1, 2, 3, 4"),
              receipts.params,
              {spec("Code"), spec("Name"), spec("ProUnit"), spec("Price", GridDataKind::Money),
               spec("TotalNum", GridDataKind::Number), spec("Fen", GridDataKind::Integer)});
    QCOMPARE(r.sales.rowTexts({"Code", "Name", "ProUnit", "Price"}),
             saleRows.rowTexts({"Code", "Name", "ProUnit", "Price"}));
    for (int row = 0; row < saleRows.rows(); ++row) {
        QCOMPARE(r.sales.fen(row, "SubTotal"), saleRows.fen(row, "Fen"));
        // Quantities have decimals, so they are compared within 1e-9.
        QVERIFY(qAbs(r.sales.number(row, "TotalNum") - saleRows.number(row, "TotalNum")) < 1e-9);
    }

    // Timetable order: position first, then newest receipt, so all first lines come before any
    // second line.
    const Loaded timetableRows =
        query(QStringLiteral("select m.ReceiptNO, m.StudentName, d.Code, d.Name") + join + conditions +
                  QStringLiteral(" order by d.\"index\", m.ReceiptDate desc, m.Id desc, d.Id"),
              receipts.params, {spec("ReceiptNO"), spec("StudentName"), spec("Code"), spec("Name")});
    const QList<const char*> timetableFields{"ReceiptNO", "StudentName", "Code", "Name"};
    QCOMPARE(r.timetable.rowTexts(timetableFields), timetableRows.rowTexts(timetableFields));
}

void TestStatStore::itemAmountsKeepTheLargestAndJoinTheRest()
{
    QList<GridColumnSpec> columns = StatStore::SaleColumns();
    GridStore store(columns);
    const int code = store.columnOfField(QStringLiteral("Code"));
    const int name = store.columnOfField(QStringLiteral("Name"));
    const int amount = store.columnOfField(QStringLiteral("SubTotal"));
    // Appends one row: code and name get the same text, the amount is in integer fen and every
    // other column is null. rowAppended then completes the row.
    auto add = [&](const QByteArray& c, qint64 fen) {
        for (int i = 0; i < store.columnCount(); ++i) {
            if (i == code || i == name)
                store.column(i).appendText(c.constData(), int(c.size()));
            else if (i == amount)
                store.column(i).appendInteger(fen);
            else
                store.column(i).appendNull();
        }
        store.rowAppended();
    };
    qint64 restFen = 0;
    for (int i = 1; i <= 25; ++i) { // item Ii sells for i yuan, I25 the most
        add("I" + QByteArray::number(i), i * 100);
        // I1 to I5 are the five smallest and fall outside the twenty largest: 100 + 200 + 300 +
        // 400 + 500 = 1500 fen.
        if (i <= 5)
            restFen += i * 100;
    }
    add("I25", 1); // the same item at another price counts with it
    store.finish();

    const QList<StatFigures::ItemAmount> items = StatFigures::ItemAmounts(store);
    // The twenty largest plus one 其他 entry make 21.
    QCOMPARE(items.size(), 21);
    QCOMPARE(items.first().code, QStringLiteral("I25"));
    // I25's two rows are joined: 2500 + 1 = 2501 fen.
    QCOMPARE(items.first().fen, 2501);
    // The twentieth entry, counting down from I25, is I6.
    QCOMPARE(items.at(19).code, QStringLiteral("I6"));
    QCOMPARE(items.last().name, QStringLiteral("其他"));
    QCOMPARE(items.last().fen, restFen);
    // others counts the items joined into 其他, 5 here, and is 0 on an ordinary entry.
    QCOMPARE(items.last().others, 5);
    QCOMPARE(items.at(19).others, 0);

    // With room for 30, all 25 items stand alone.
    QCOMPARE(StatFigures::ItemAmounts(store, 30).size(), 25); // no "其他" when all fit
}

void TestStatStore::totalsPerDayOrMonth_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // points is the number of periods from first to last, including both ends.
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("nonZero"); // "date=fen" of the points with receipts

    // March 2018 by day: 31 points, four of them with receipts.
    QTest::newRow("a month by day, empty days as zero")
        << QDate(2018, 3, 1) << QDate(2018, 3, 31) << 31
        << "2018-03-01=2010 2018-03-15=1230 2018-03-20=7000000994 2018-03-31=30";
    // 2017-12-31 to 2018-12-31 inclusive is 366 days.
    QTest::newRow("a year by day") << QDate(2017, 12, 31) << QDate(2018, 12, 31) << 366
                                   << "2017-12-31=100 2018-02-28=20 2018-03-01=2010 2018-03-15=1230 "
                                      "2018-03-20=7000000994 2018-03-31=30";
    // Longer than a year: months December 2017 to January 2019, 14 points dated the first of each
    // month. March adds up to 2010 + 1230 + 7000000994 + 30 = 7000004264.
    QTest::newRow("longer than a year by month") << QDate(2017, 12, 31) << QDate(2019, 1, 1) << 14
                                                 << "2017-12-01=100 2018-02-01=20 2018-03-01=7000004264";
    // Begin after end yields no points.
    QTest::newRow("begin after end") << QDate(2018, 4, 1) << QDate(2018, 3, 1) << 0 << "";
}

void TestStatStore::totalsPerDayOrMonth()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, points);
    QFETCH(QString, nonZero);

    // The receipts of an unfiltered run, all seven.
    const Loaded main = run(StatFilter()).receipts;
    const StatFigures::PeriodTotals totals = StatFigures::Totals(*main.store, first, last);
    QCOMPARE(totals.points.size(), points);
    QStringList seen;
    for (const StatFigures::PeriodTotal& p : totals.points) {
        if (p.fen != 0)
            seen << DateToText(p.date) + QLatin1Char('=') + QString::number(p.fen);
    }
    QCOMPARE(seen.join(QLatin1Char(' ')), nonZero);

    // DateSpan gives the first and last receipt dates. R4, at 2018-04-01 with a total of 0, sets
    // the end of the span but never appears among the non-zero points.
    const auto span = StatFigures::DateSpan(*main.store);
    QVERIFY(span);
    QCOMPARE(span->first, QDate(2017, 12, 31));
    QCOMPARE(span->second, QDate(2018, 4, 1));
}

QTEST_GUILESS_MAIN(TestStatStore)
#include "tst_statstore.moc"
