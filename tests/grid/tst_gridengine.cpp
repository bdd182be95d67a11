#include "grid/GridEngine.h"
#include "grid/GridFormat.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <numeric>

namespace {

// A store of (name, amount in fen) rows; an empty name is a null. With
// @p initials the names are also found by their pinyin initials.
std::shared_ptr<GridStore> makeStore(const QList<QPair<QString, qint64>>& rows, bool initials = false)
{
    auto store = std::make_shared<GridStore>(QList<GridColumnSpec>{
        {QStringLiteral("Name"), {}, 100, true, GridDataKind::Text, {}, initials},
        {QStringLiteral("Total"), {}, 100, true, GridDataKind::Money, QStringLiteral(",0.00")},
    });
    for (const auto& row : rows) {
        const QByteArray name = row.first.toUtf8();
        store->column(0).appendText(name.constData(), int(name.size()));
        store->column(1).appendInteger(row.second);
        store->rowAppended();
    }
    store->finish();
    return store;
}

QStringList names(const GridResult& result)
{
    QStringList out;
    for (quint32 row : result.rows)
        out << result.store->column(0).text(int(row));
    return out;
}

} // namespace

class TestGridEngine : public QObject
{
    Q_OBJECT
private slots:
    void formatsMoney_data();
    void formatsMoney();
    void parsesFen_data();
    void parsesFen();
    void findMatchesWithinOneValueOnly();
    void findNarrowsAndWidensConsistently();
    void findAfterSharingStops();
    void findAgreesWithPlainSearch_data();
    void findAgreesWithPlainSearch();
    void findByInitials_data();
    void findByInitials();
    void findByInitialsNarrowsConsistently();
    void sortsByRankStably();
    void sortsChineseInPinyinOrder();
    void sortsAsIndependentComparisons_data();
    void sortsAsIndependentComparisons();
    void rankingStopsWhenCancelled();
    void linkOrderIsStableByText();
    void groupsWithCountsAndSums();
    void rowsMarkedUncountedLeaveEverySum();
    void rowsCountByTheirWeight();
};

void TestGridEngine::formatsMoney_data()
{
    QTest::addColumn<qint64>("fen");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("separators") << qint64(123456789) << ",0.00"
                                << "1,234,567.89";
    QTest::newRow("under a thousand") << qint64(99950) << ",0.00"
                                      << "999.50";
    QTest::newRow("negative") << qint64(-123450) << ",0.00"
                              << "-1,234.50";
    QTest::newRow("negative fen only") << qint64(-5) << ",0.00"
                                       << "-0.05";
    QTest::newRow("zero") << qint64(0) << ",0.00"
                          << "0.00";
    QTest::newRow("no separators") << qint64(123450) << "0.00"
                                   << "1234.50";
    QTest::newRow("as stored drops zeros") << qint64(1250) << ""
                                           << "12.5";
    QTest::newRow("as stored whole") << qint64(12000) << ""
                                     << "120";
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "0.00"
                              << "-92233720368547758.08";
}

void TestGridEngine::formatsMoney()
{
    QFETCH(qint64, fen);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromUtf8(FormatFen(fen, GridNumberFormat::parse(format))), expected);
}

void TestGridEngine::parsesFen_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("fen");
    QTest::addColumn<bool>("ok");
    QTest::newRow("two decimals") << QByteArray("12.34") << qint64(1234) << true;
    QTest::newRow("rounds half up") << QByteArray("0.125") << qint64(13) << true;
    QTest::newRow("rounds half away from zero") << QByteArray("-0.125") << qint64(-13) << true;
    QTest::newRow("blanks") << QByteArray(" 7 ") << qint64(700) << true;
    QTest::newRow("letters") << QByteArray("12a") << qint64(0) << false;
    QTest::newRow("empty") << QByteArray("") << qint64(0) << false;
    QTest::newRow("two dots") << QByteArray("1.2.3") << qint64(0) << false;
}

void TestGridEngine::parsesFen()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, fen);
    QFETCH(bool, ok);
    const std::optional<qint64> parsed = ParseFen(text);
    QCOMPARE(parsed.has_value(), ok);
    if (ok)
        QCOMPARE(*parsed, fen);
}

// Values lie back to back in one block; a search must not match across the
// end of one value and the start of the next.
void TestGridEngine::findMatchesWithinOneValueOnly()
{
    GridEngine engine;
    engine.setStore(
        makeStore({{QStringLiteral("ab"), 100}, {QStringLiteral("cd"), 200}, {QStringLiteral("bc"), 0}}));
    engine.setFind(QStringLiteral("bc"), {0});
    QCOMPARE(names(*engine.compute()), QStringList{QStringLiteral("bc")});
    engine.setFind(QStringLiteral("BC"), {0});
    QCOMPARE(names(*engine.compute()), QStringList{QStringLiteral("bc")});
    // Amounts are searched as shown.
    engine.setFind(QStringLiteral("2.00"), {0, 1});
    QCOMPARE(names(*engine.compute()), QStringList{QStringLiteral("cd")});
}

// Typing narrows from the last matches; deleting a character searches anew.
// Either way the rows must equal a fresh search for the same text.
void TestGridEngine::findNarrowsAndWidensConsistently()
{
    QList<QPair<QString, qint64>> rows;
    for (int i = 0; i < 3000; ++i)
        rows.append({QStringLiteral("Item%1").arg(i), i});
    const auto store = makeStore(rows);
    GridEngine typed;
    typed.setStore(store);
    const QStringList steps = {QStringLiteral("i"),      QStringLiteral("it"),    QStringLiteral("item1"),
                               QStringLiteral("item12"), QStringLiteral("item1"), QStringLiteral("m29"),
                               QStringLiteral("m299"),   QStringLiteral("")};
    for (const QString& text : steps) {
        typed.setFind(text, {0});
        GridEngine fresh;
        fresh.setStore(store);
        fresh.setFind(text, {0});
        QCOMPARE(names(*typed.compute()), names(*fresh.compute()));
    }
    typed.setFind(QStringLiteral("item12"), {0});
    QCOMPARE(typed.compute()->rows.size(), size_t(111)); // 12, 120-129, 1200-1299
}

// Past a few thousand rows of different values a column stops sharing
// entries; values seen again after that must still be found and sorted.
void TestGridEngine::findAfterSharingStops()
{
    QList<QPair<QString, qint64>> rows;
    for (int i = 0; i < 10000; ++i)
        rows.append({QStringLiteral("N%1").arg(i), 0});
    rows.append({QStringLiteral("N5"), 0});
    rows.append({QStringLiteral("Zed"), 0});
    GridEngine engine;
    engine.setStore(makeStore(rows));
    QVERIFY(engine.store()->column(0).entryCount() > 10000); // the second "N5" has an entry of its own
    engine.setFind(QStringLiteral("n5"), {0});
    QCOMPARE(engine.compute()->rows.size(), size_t(1 + 10 + 100 + 1000 + 1));
    engine.setFind(QString(), {0});
    engine.setOrder({{0, true}}, 0);
    const auto result = engine.compute();
    QCOMPARE(result->store->column(0).text(int(result->rows.front())), QStringLiteral("Zed"));
    engine.setOrder({{0, false}, {1, false}}, 1);
    QCOMPARE(engine.compute()->groups.size(), size_t(10001)); // both "N5" rows in one group
}

// Long and short values, capitals, Chinese and repeated letters, searched
// by one text after another as typing does: every result must equal a plain
// case-insensitive search, in the rows' order. Columns whose only capitals
// are ASCII ones are searched in place; letters beyond ASCII that have a
// case (Ä, Ω, full-width Ａ) need the lower-case copy.
void TestGridEngine::findAgreesWithPlainSearch_data()
{
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("needleCount");
    QTest::newRow("ASCII capitals") << QStringLiteral("aAbB01张伟-. Zz") << 3000 << 40;
    QTest::newRow("capitals beyond ASCII") << QStringLiteral("aAbÄäΩω张Ａａ0 Zz") << 3000 << 40;
    // Megabytes of texts: searched in stretches, by two threads at once.
    QTest::newRow("several megabytes") << QStringLiteral("aAbB01张伟-. Zz") << 400000 << 8;
}

void TestGridEngine::findAgreesWithPlainSearch()
{
    QFETCH(QString, alphabet);
    QFETCH(int, rowCount);
    QFETCH(int, needleCount);
    QRandomGenerator random(7);
    QList<QPair<QString, qint64>> rows;
    for (int i = 0; i < rowCount; ++i) {
        QString text;
        const int length = int(random.bounded(45));
        for (int k = 0; k < length; ++k)
            text += alphabet.at(int(random.bounded(alphabet.size())));
        rows.append({text, 0});
    }
    GridEngine engine;
    engine.setStore(makeStore(rows));
    if (rowCount > 100000)
        QVERIFY(engine.store()->column(0).searchArena().size() > 8 * 1024 * 1024);
    QStringList needles;
    for (int i = 0; i < needleCount; ++i) {
        const QString& source = rows.at(int(random.bounded(rows.size()))).first;
        const int from = source.isEmpty() ? 0 : int(random.bounded(source.size()));
        needles << source.mid(from, 1 + int(random.bounded(6)));
        needles << needles.last().left(1) << needles.last() + QStringLiteral("b");
    }
    for (const QString& needle : std::as_const(needles)) {
        QStringList expected;
        for (const auto& row : std::as_const(rows)) {
            if (!needle.isEmpty() && row.first.contains(needle, Qt::CaseInsensitive))
                expected << row.first;
        }
        engine.setFind(needle, {0});
        const QStringList found = names(*engine.compute());
        if (needle.isEmpty())
            QCOMPARE(found.size(), rows.size());
        else
            QCOMPARE(found, expected);
    }
}

namespace {

const QList<QPair<QString, qint64>> kPeople = {
    {QStringLiteral("张三"), 0},
    {QStringLiteral("李四"), 0},
    {QStringLiteral("Wang Wu"), 0},
    {QStringLiteral("单田芳"), 0},
    {QStringLiteral("钢琴课·初级"), 0},
    {QStringLiteral("Tom张"), 0},
    {QString(), 0},
};

} // namespace

// Letters typed into the find box also find a name by the pinyin initials
// GetPinyinInitials gives it (单 is read "dan" there, whatever the surname's
// reading).
void TestGridEngine::findByInitials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("zs") << "zs" << QStringList{"张三"};
    QTest::newRow("ZS") << "ZS" << QStringList{"张三"};
    QTest::newRow("inside the initials") << "s" << QStringList{"张三", "李四"};
    QTest::newRow("polyphonic as the table gives it") << "dtf" << QStringList{"单田芳"};
    QTest::newRow("other reading of a polyphonic character") << "stf" << QStringList{};
    QTest::newRow("mixed Latin and Chinese") << "tomz" << QStringList{"Tom张"};
    QTest::newRow("Latin name as typed") << "wang" << QStringList{"Wang Wu"};
    QTest::newRow("course name") << "gqk" << QStringList{"钢琴课·初级"};
    QTest::newRow("Chinese text in the names only") << "张" << QStringList{"张三", "Tom张"};
    QTest::newRow("punctuation is no initial") << "k·" << QStringList{};
    QTest::newRow("no match") << "xyz" << QStringList{};
}

void TestGridEngine::findByInitials()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    GridEngine engine;
    engine.setStore(makeStore(kPeople, true));
    engine.setFind(text, {0});
    QCOMPARE(names(*engine.compute()), found);
}

// Narrowing from the last matches covers the initials as well; a column
// told not to keep initials is searched by its texts only.
void TestGridEngine::findByInitialsNarrowsConsistently()
{
    QList<QPair<QString, qint64>> rows;
    for (int i = 0; i < 400; ++i) {
        for (const auto& person : kPeople)
            rows.append({person.first + QString::number(i), 0});
    }
    const auto store = makeStore(rows, true);
    GridEngine typed;
    typed.setStore(store);
    for (const QString& text :
         {QStringLiteral("z"), QStringLiteral("zs"), QStringLiteral("zs1"), QStringLiteral("zs12"),
          QStringLiteral("zs1"), QStringLiteral("s"), QStringLiteral("s39"), QStringLiteral("")}) {
        typed.setFind(text, {0});
        GridEngine fresh;
        fresh.setStore(store);
        fresh.setFind(text, {0});
        QCOMPARE(names(*typed.compute()), names(*fresh.compute()));
    }
    typed.setFind(QStringLiteral("zs12"), {0});
    QCOMPARE(typed.compute()->rows.size(), size_t(11)); // 张三12, 张三120-129

    GridColumnSpec plain{QStringLiteral("StudentName"), {}, 100, true, GridDataKind::Text, {}};
    QVERIFY(FindsInitials(plain)); // name columns do unless told otherwise
    QVERIFY(!FindsInitials({QStringLiteral("School"), {}, 100, true, GridDataKind::Text, {}}));
    plain.findInitials = false;
    auto texts = std::make_shared<GridStore>(QList<GridColumnSpec>{plain});
    const QByteArray name = QStringLiteral("张三").toUtf8();
    texts->column(0).appendText(name.constData(), int(name.size()));
    texts->rowAppended();
    texts->finish();
    GridEngine engine;
    engine.setStore(texts);
    engine.setFind(QStringLiteral("zs"), {0});
    QCOMPARE(engine.compute()->rows.size(), size_t(0));
}

void TestGridEngine::sortsByRankStably()
{
    GridEngine engine;
    engine.setStore(makeStore({{QStringLiteral("a"), 2000},
                               {QStringLiteral("b"), 100},
                               {QStringLiteral("c"), 2000},
                               {QString(), 300},
                               {QStringLiteral("d"), -50}}));
    engine.setOrder({{1, false}}, 0);
    // Numbers sort as numbers (2000 after 300); equal amounts keep their order.
    QCOMPARE(names(*engine.compute()), QStringList({"d", "b", "", "a", "c"}));
    engine.setOrder({{1, true}}, 0);
    QCOMPARE(names(*engine.compute()), QStringList({"a", "c", "", "b", "d"}));
    engine.setOrder({{0, false}}, 0);
    QCOMPARE(names(*engine.compute()), QStringList({"", "a", "b", "c", "d"})); // empty first
}

void TestGridEngine::sortsChineseInPinyinOrder()
{
    GridEngine engine;
    engine.setStore(
        makeStore({{QStringLiteral("张三"), 0}, {QStringLiteral("阿明"), 0}, {QStringLiteral("李四"), 0}}));
    engine.setOrder({{0, false}}, 0);
    QCOMPARE(names(*engine.compute()), QStringList({"阿明", "李四", "张三"}));
}

// Random texts sorted by the engine come out as an independent stable sort
// puts them: Latin texts ignoring case (then by their bytes), texts with
// Chinese in Qt's pinyin collation ignoring case.
void TestGridEngine::sortsAsIndependentComparisons_data()
{
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<QString>("beginning"); // what every text starts with
    QTest::newRow("ASCII") << QStringLiteral("aAbBzZ09 -_") << QString();
    QTest::newRow("Chinese and Latin") << QStringLiteral("张章李阿明单田芳aAbB1 ") << QString();
    // Addresses of one district: their keys agree far into the text.
    QTest::newRow("Chinese sharing a long beginning")
        << QStringLiteral("张章李阿明单田芳aAbB1 ") << QStringLiteral("广东省广州市天河区");
}

void TestGridEngine::sortsAsIndependentComparisons()
{
    QFETCH(QString, alphabet);
    QFETCH(QString, beginning);
    QRandomGenerator random(11);
    QList<QPair<QString, qint64>> rows;
    for (int i = 0; i < 2000; ++i) {
        QString text = beginning;
        const int length = 1 + int(random.bounded(8));
        for (int k = 0; k < length; ++k)
            text += alphabet.at(int(random.bounded(alphabet.size())));
        rows.append({text, 0});
    }
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const bool ascii = QStringView(alphabet + beginning).toLatin1() == (alphabet + beginning).toUtf8();
    QStringList expected;
    for (const auto& row : std::as_const(rows))
        expected << row.first;
    std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
        const int c = ascii ? qstrcmp(a.toLower().toUtf8(), b.toLower().toUtf8()) : collator.compare(a, b);
        return c != 0 ? c < 0 : a.toUtf8() < b.toUtf8();
    });
    GridEngine engine;
    engine.setStore(makeStore(rows));
    engine.setOrder({{0, false}}, 0);
    QCOMPARE(names(*engine.compute()), expected);
}

void TestGridEngine::rankingStopsWhenCancelled()
{
    QList<QPair<QString, qint64>> rows;
    for (int i = 0; i < 5000; ++i)
        rows.append({QStringLiteral("学生%1").arg(i), 0});
    const auto store = makeStore(rows);
    const std::atomic<bool> cancel{true};
    QVERIFY(store->column(0).sortRanks(&cancel).ranks.empty());
    const std::atomic<bool> go{false};
    QCOMPARE(store->column(0).sortRanks(&go).ranks.size(), size_t(store->column(0).entryCount()));
}

// Detail rows are found by their master's key in the rows ordered by text.
// Past the first thousands of nearly all different texts a column stops
// sharing entries, so equal texts then sit in different entries.
void TestGridEngine::linkOrderIsStableByText()
{
    QRandomGenerator random(5);
    QList<QPair<QString, qint64>> rows;
    for (int i = 0; i < 20000; ++i) {
        const int key = i < 9000 ? i : int(random.bounded(12000));
        // Some alike in their first sixteen bytes and more.
        const QString format = key % 7 == 0 ? QStringLiteral("RECEIPT-2018-06-%1") : QStringLiteral("SJ%1");
        rows.append({format.arg(key, 6, 10, QLatin1Char('0')), 0});
    }
    rows.append({QString(), 0});
    const auto store = makeStore(rows);
    QVERIFY(store->column(0).entryCount() > 12000); // sharing stopped
    store->buildLinkOrder(0);
    std::vector<quint32> expected(size_t(rows.size()));
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(), [&](quint32 a, quint32 b) {
        return rows.at(int(a)).first.toUtf8() < rows.at(int(b)).first.toUtf8();
    });
    QCOMPARE(store->linkColumn(), 0);
    QVERIFY(store->linkOrder() == expected);
}

void TestGridEngine::groupsWithCountsAndSums()
{
    GridEngine engine;
    engine.setStore(makeStore({{QStringLiteral("x"), 100},
                               {QStringLiteral("y"), 250},
                               {QStringLiteral("x"), 5},
                               {QStringLiteral("y"), -50},
                               {QStringLiteral("x"), 1}}));
    engine.setOrder({{0, true}, {1, false}}, 1);
    engine.setSummaries({{1, SummaryKind::Sum}, {1, SummaryKind::Count}, {1, SummaryKind::Max}});
    const auto r = engine.compute();
    QCOMPARE(r->groups.size(), size_t(2));
    QCOMPARE(names(*r), QStringList({"y", "y", "x", "x", "x"}));
    QCOMPARE(r->groups[0].count(), 2u);
    QCOMPARE(r->groupSummary(0, 0).integer, qint64(200));
    QCOMPARE(r->groupSummary(1, 0).integer, qint64(106));
    QCOMPARE(r->groupSummary(1, 1).integer, qint64(3));
    QCOMPARE(r->groupSummary(1, 2).integer, qint64(100));
    QCOMPARE(r->totals[0].type, GridSummaryValue::Type::Fen);
    QCOMPARE(r->totals[0].integer, qint64(306));
    // Sums follow the find box.
    engine.setFind(QStringLiteral("y"), {0});
    QCOMPARE(engine.compute()->totals[0].integer, qint64(200));
}

// Rows with a value in the uncounted column (void receipts) stay shown but
// count in no sum, count, maximum or group summary.
void TestGridEngine::rowsMarkedUncountedLeaveEverySum()
{
    auto store = std::make_shared<GridStore>(QList<GridColumnSpec>{
        {QStringLiteral("Name"), {}, 100, true, GridDataKind::Text, {}, false},
        {QStringLiteral("Total"), {}, 100, true, GridDataKind::Money, QStringLiteral(",0.00")},
        {QStringLiteral("Status"), {}, 100, true, GridDataKind::Text, {}, false},
    });
    const struct
    {
        const char* name;
        qint64 fen;
        const char* status;
    } rows[] = {{"x", 100, ""}, {"y", 250, "作废"}, {"x", 5, ""}, {"y", -50, ""}, {"x", 900, "作废"}};
    for (const auto& row : rows) {
        const QByteArray name = QByteArray(row.name), status = QByteArray(row.status);
        store->column(0).appendText(name.constData(), int(name.size()));
        store->column(1).appendInteger(row.fen);
        status.isEmpty() ? store->column(2).appendNull()
                         : store->column(2).appendText(status.constData(), int(status.size()));
        store->rowAppended();
    }
    store->finish();
    GridEngine engine;
    engine.setStore(store);
    engine.setOrder({{0, false}}, 1);
    engine.setSummaries({{1, SummaryKind::Sum}, {1, SummaryKind::Count}, {1, SummaryKind::Max}});
    engine.setUncountedColumn(2);
    const auto r = engine.compute();
    QCOMPARE(r->rows.size(), size_t(5)); // still shown
    QCOMPARE(r->totals[0].integer, qint64(55));
    QCOMPARE(r->totals[1].integer, qint64(3));
    QCOMPARE(r->totals[2].integer, qint64(100));
    QCOMPARE(r->groupSummary(0, 0).integer, qint64(105)); // x: 100 + 5, not 900
    QCOMPARE(r->groupSummary(1, 0).integer, qint64(-50)); // y: -50, not 250
    engine.setUncountedColumn(-1);
    QCOMPARE(engine.compute()->totals[0].integer, qint64(1205));
}

// A row weight asked of a column's texts: rows weighing -1 are taken off
// every sum of the footer and of their groups, rows weighing 0 count in
// nothing, whatever text they hold; the rule is asked once per text.
void TestGridEngine::rowsCountByTheirWeight()
{
    auto store = std::make_shared<GridStore>(QList<GridColumnSpec>{
        {QStringLiteral("Name"), {}, 100, true, GridDataKind::Text, {}, false},
        {QStringLiteral("Total"), {}, 100, true, GridDataKind::Money, QStringLiteral(",0.00")},
        {QStringLiteral("Num"), {}, 100, true, GridDataKind::Number, {}, false},
        {QStringLiteral("Status"), {}, 100, true, GridDataKind::Text, {}, false},
    });
    const struct
    {
        const char* name;
        qint64 fen;
        double num;
        const char* status;
    } rows[] = {{"x", 1000, 1.5, ""}, {"x", 300, 1, "back"}, {"y", 250, 2, "void"}, {"y", 40, 0.5, "?"},
                {"x", 5, 3, ""},      {"y", 70, 1, "back"},  {"y", 100, 4, ""}};
    for (const auto& row : rows) {
        const QByteArray name = QByteArray(row.name), status = QByteArray(row.status);
        store->column(0).appendText(name.constData(), int(name.size()));
        store->column(1).appendInteger(row.fen);
        store->column(2).appendNumber(row.num);
        store->column(3).appendText(status.constData(), int(status.size()));
        store->rowAppended();
    }
    store->finish();
    int asked = 0;
    GridEngine engine;
    engine.setStore(store);
    engine.setOrder({{0, false}}, 1);
    engine.setSummaries(
        {{1, SummaryKind::Sum}, {1, SummaryKind::Count}, {1, SummaryKind::Min}, {2, SummaryKind::Sum}});
    engine.setRowWeight(3, [&asked](QByteArrayView text) {
        ++asked;
        return text.isEmpty() ? 1 : text == "back" ? -1 : 0;
    });
    const auto r = engine.compute();
    QCOMPARE(asked, store->column(3).entryCount());
    QCOMPARE(r->rows.size(), size_t(7)); // every row still shown
    QCOMPARE(r->totals[0].integer, qint64(1000 - 300 + 5 - 70 + 100));
    QCOMPARE(r->totals[1].integer, qint64(5));
    QCOMPARE(r->totals[2].integer, qint64(-300));
    QCOMPARE(r->totals[3].number, 1.5 - 1 + 3 - 1 + 4);
    QCOMPARE(r->groupSummary(0, 0).integer, qint64(1000 - 300 + 5)); // x
    QCOMPARE(r->groupSummary(1, 0).integer, qint64(-70 + 100));      // y: not the void 250 nor the 40
    QCOMPARE(r->groupSummary(1, 1).integer, qint64(2));
    engine.setRowWeight(-1, {});
    QCOMPARE(engine.compute()->totals[0].integer, qint64(1765));
}

QTEST_GUILESS_MAIN(TestGridEngine)
#include "tst_gridengine.moc"
