#include "StatFixture.h"
#include "TestSupport.h"

#include "data/ProgramFolder.h"
#include "grid/GridLoader.h"
#include "stats/StatFigures.h"
#include "stats/StatStore.h"

#include <QTest>

#include <set>

using StatStore::StatFilter;

namespace {

struct Loaded
{
    std::shared_ptr<GridStore> store;
    QString text(int row, const char* field) const
    {
        return store->column(store->columnOfField(QString::fromLatin1(field))).text(row);
    }
    qint64 fen(int row, const char* field) const
    {
        const GridColumnData& c = store->column(store->columnOfField(QString::fromLatin1(field)));
        return c.integerValue(c.entry(row));
    }
    double number(int row, const char* field) const
    {
        const GridColumnData& c = store->column(store->columnOfField(QString::fromLatin1(field)));
        return c.doubleValue(c.entry(row));
    }
    int rows() const { return store ? store->rowCount() : -1; }
};

// Runs a statement the way the grids load it.
Loaded load(const StatStore::Statement& s, QList<GridColumnSpec> columns)
{
    GridColumnSpec link;
    link.field = QStringLiteral("ReceiptNO");
    columns << link;
    const GridLoadResult result = LoadGridRows(DatabaseFile(), s.sql, s.params, columns);
    if (!result.store)
        qWarning() << result.error;
    return {result.store};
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

Q_DECLARE_METATYPE(StatFilter)

class TestStatStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void filters_data();
    void filters();
    void sameItemAtTwoPricesGivesTwoSaleRows();
    void linesFollowTheirReceiptsInOrder();
    void timetableRunsByLinePosition();

    void itemAmountsKeepTheLargestAndJoinTheRest();
    void totalsPerDayOrMonth_data();
    void totalsPerDayOrMonth();

private:
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestStatStore::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(m_folder->isValid());
    m_messages = std::make_unique<MessageRecorder>();
    QVERIFY(StatFixture::Insert());
}

void TestStatStore::cleanup()
{
    QVERIFY2(m_messages->isEmpty(), qPrintable(m_messages->texts(MessageKind::Error).join('\n')));
    m_messages.reset();
    m_folder.reset();
}

void TestStatStore::filters_data()
{
    QTest::addColumn<StatFilter>("filter");
    QTest::addColumn<QStringList>("receipts");

    QTest::newRow("all boxes off count everything")
        << StatFilter() << QStringList{"R1", "R2", "R3", "R4", "R5", "R6", "R7"};
    QTest::newRow("both bounds belong to the range")
        << dates("2018-03-01 00:00:00", "2018-03-31 23:59:59") << QStringList{"R1", "R2", "R3", "R6"};
    QTest::newRow("a second outside either bound leaves the receipt out")
        << dates("2018-03-01 00:00:01", "2018-03-20 07:59:59") << QStringList{"R2"};
    QTest::newRow("a date at midnight is the start of its day")
        << dates("2018-04-01 00:00:00", "2018-04-01 00:00:00") << QStringList{"R4"};
    QTest::newRow("begin after end finds nothing")
        << dates("2018-04-01 00:00:00", "2018-03-01 00:00:00") << QStringList{};
    {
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
        f.paytype = QString();
        QTest::newRow("an empty text matches only empty values") << f << QStringList{"R5"};
    }
    QTest::newRow("a name not in the list finds nothing") << accountant(QStringLiteral("会计C")) << QStringList{};
    QTest::newRow("percent matches only itself") << accountant(QStringLiteral("会计%")) << QStringList{"R3"};
    QTest::newRow("underscore matches only itself") << accountant(QStringLiteral("会计_")) << QStringList{"R6"};
    QTest::newRow("brackets match only themselves") << accountant(QStringLiteral("[会计]")) << QStringList{"R7"};
    // R4 has no lines: it is listed, and neither sold nor timetabled.
    QTest::newRow("a quote is part of the name; a receipt without lines")
        << accountant(QStringLiteral("O'Brien")) << QStringList{"R4"};
}

// Each view counts the same receipts; the sums are checked against the
// fixture's own fen.
void TestStatStore::filters()
{
    QFETCH(StatFilter, filter);
    QFETCH(QStringList, receipts);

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

    const Loaded main = load(StatStore::ReceiptStatement(filter), StatStore::ReceiptColumns());
    QStringList listed;
    qint64 mainFen = 0;
    for (int row = 0; row < main.rows(); ++row) {
        listed << main.text(row, "ReceiptNO");
        mainFen += main.fen(row, "Total");
    }
    QStringList sorted = listed;
    sorted.sort();
    QCOMPARE(sorted, receipts);
    QCOMPARE(mainFen, expectedFen);
    for (int row = 1; row < main.rows(); ++row) // newest first
        QVERIFY(main.text(row - 1, "ReceiptDate") >= main.text(row, "ReceiptDate"));

    const Loaded detail = load(StatStore::DetailStatement(filter), StatStore::DetailColumns());
    QCOMPARE(detail.rows(), expectedLines);
    qint64 detailFen = 0;
    for (int row = 0; row < detail.rows(); ++row) {
        QVERIFY(receipts.contains(detail.text(row, "ReceiptNO")));
        detailFen += detail.fen(row, "SubTotal");
    }
    QCOMPARE(detailFen, expectedFen);

    const Loaded sale = load(StatStore::SaleStatement(filter), StatStore::SaleColumns());
    QCOMPARE(sale.rows(), int(expectedSales.size()));
    qint64 saleFen = 0;
    for (int row = 0; row < sale.rows(); ++row)
        saleFen += sale.fen(row, "SubTotal");
    QCOMPARE(saleFen, expectedFen);

    const Loaded timetable = load(StatStore::TimetableStatement(filter), StatStore::TimetableColumns());
    QCOMPARE(timetable.rows(), expectedLines);
}

void TestStatStore::sameItemAtTwoPricesGivesTwoSaleRows()
{
    const Loaded sale = load(StatStore::SaleStatement(StatFilter()), StatStore::SaleColumns());
    QStringList rows;
    for (int row = 0; row < sale.rows(); ++row) {
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(sale.text(row, "Code"), sale.text(row, "Name"), sale.text(row, "Price"),
                         sale.text(row, "TotalNum"), sale.text(row, "SubTotal"));
    }
    // By code, then price; quantities and amounts summed over R1..R7.
    QCOMPARE(rows, (QStringList{"P1 钢琴课 10.00 3 30.00", "P1 钢琴课 12.00 1 12.00",
                                "P2 舞蹈课 0.01 1 0.01", "P2 舞蹈课 0.10 17 1.70",
                                "P3 美术课 0.20 1 0.20", "P3 美术课 9999999.99 7 69999999.93"}));
}

void TestStatStore::linesFollowTheirReceiptsInOrder()
{
    const Loaded detail = load(StatStore::DetailStatement(StatFilter()), StatStore::DetailColumns());
    QStringList r6;
    for (int row = 0; row < detail.rows(); ++row) {
        if (detail.text(row, "ReceiptNO") == QLatin1String("R6"))
            r6 << detail.text(row, "index") + detail.text(row, "Code");
    }
    QCOMPARE(r6, (QStringList{"1P3", "2P1", "3P2"}));
}

void TestStatStore::timetableRunsByLinePosition()
{
    StatFilter f;
    f.begin = at("2018-03-01 00:00:00");
    const Loaded t = load(StatStore::TimetableStatement(f), StatStore::TimetableColumns());
    QStringList rows;
    for (int row = 0; row < t.rows(); ++row)
        rows << t.text(row, "ReceiptNO") + QLatin1Char(':') + t.text(row, "Code");
    // First lines (newest receipt first), then second lines, then third.
    QCOMPARE(rows, (QStringList{"R3:P2", "R6:P3", "R2:P1", "R1:P1", "R6:P1", "R2:P2", "R1:P2", "R6:P2"}));
    QCOMPARE(t.text(0, "StudentName"), QStringLiteral("学生R3"));
}

void TestStatStore::itemAmountsKeepTheLargestAndJoinTheRest()
{
    QList<GridColumnSpec> columns = StatStore::SaleColumns();
    GridStore store(columns);
    const int code = store.columnOfField(QStringLiteral("Code"));
    const int name = store.columnOfField(QStringLiteral("Name"));
    const int amount = store.columnOfField(QStringLiteral("SubTotal"));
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
        if (i <= 5)
            restFen += i * 100;
    }
    add("I25", 1); // the same item at another price counts with it
    store.finish();

    const QList<StatFigures::ItemAmount> items = StatFigures::ItemAmounts(store);
    QCOMPARE(items.size(), 21);
    QCOMPARE(items.first().code, QStringLiteral("I25"));
    QCOMPARE(items.first().fen, 2501);
    QCOMPARE(items.at(19).code, QStringLiteral("I6"));
    QCOMPARE(items.last().name, QStringLiteral("其他"));
    QCOMPARE(items.last().fen, restFen);

    QCOMPARE(StatFigures::ItemAmounts(store, 30).size(), 25); // no "其他" when all fit
}

void TestStatStore::totalsPerDayOrMonth_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("nonZero"); // "date=fen" of the points with receipts

    QTest::newRow("a month by day, empty days as zero")
        << QDate(2018, 3, 1) << QDate(2018, 3, 31) << 31
        << "2018-03-01=2010 2018-03-15=1230 2018-03-20=7000000994 2018-03-31=30";
    QTest::newRow("a year by day") << QDate(2017, 12, 31) << QDate(2018, 12, 31) << 366
                                   << "2017-12-31=100 2018-02-28=20 2018-03-01=2010 2018-03-15=1230 "
                                      "2018-03-20=7000000994 2018-03-31=30";
    QTest::newRow("longer than a year by month")
        << QDate(2017, 12, 31) << QDate(2019, 1, 1) << 14
        << "2017-12-01=100 2018-02-01=20 2018-03-01=7000004264";
    QTest::newRow("begin after end") << QDate(2018, 4, 1) << QDate(2018, 3, 1) << 0 << "";
}

void TestStatStore::totalsPerDayOrMonth()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, points);
    QFETCH(QString, nonZero);

    const Loaded main = load(StatStore::ReceiptStatement(StatFilter()), StatStore::ReceiptColumns());
    const StatFigures::PeriodTotals totals = StatFigures::Totals(*main.store, first, last);
    QCOMPARE(totals.points.size(), points);
    QStringList seen;
    for (const StatFigures::PeriodTotal& p : totals.points) {
        if (p.fen != 0)
            seen << DateToText(p.date) + QLatin1Char('=') + QString::number(p.fen);
    }
    QCOMPARE(seen.join(QLatin1Char(' ')), nonZero);

    const auto span = StatFigures::DateSpan(*main.store);
    QVERIFY(span);
    QCOMPARE(span->first, QDate(2017, 12, 31));
    QCOMPARE(span->second, QDate(2018, 4, 1));
}

QTEST_GUILESS_MAIN(TestStatStore)
#include "tst_statstore.moc"
