#include "stats/StatRows.h"

#include "core/AsciiCase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <thread>
#include <unordered_map>

namespace StatStore {

namespace {

using Rows = std::vector<quint32>;
constexpr qint32 kNoReceipt = -1;

const QString kReceiptNo = QStringLiteral("ReceiptNO");

quint64 foldedHash(QByteArrayView text)
{
    quint64 h = 14695981039346656037ull;
    for (char c : text)
        h = (h ^ quint8(AsciiLower(c))) * 1099511628211ull;
    return h ^ (h >> 29);
}

bool foldedEqual(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

// Receipt rows by their number, without regard to ASCII case (receipt
// numbers are unique that way): the first receipt of a number keeps it.
class ReceiptNumbers
{
public:
    explicit ReceiptNumbers(const GridColumnData& numbers) : m_numbers(numbers)
    {
        size_t size = 1024;
        while (size < size_t(numbers.rowCount()) * 2)
            size *= 2;
        m_mask = size - 1;
        m_slots.assign(size, Slot{0, kNoReceipt});
        for (int row = 0; row < numbers.rowCount(); ++row) {
            const QByteArrayView text = textOf(row);
            const quint64 hash = foldedHash(text);
            for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
                if (m_slots[i].row == kNoReceipt) {
                    m_slots[i] = {quint32(hash >> 32), row};
                    break;
                }
                if (m_slots[i].hash == quint32(hash >> 32) && foldedEqual(textOf(m_slots[i].row), text))
                    break;
            }
        }
    }

    qint32 find(QByteArrayView text) const
    {
        const quint64 hash = foldedHash(text);
        for (size_t i = hash & m_mask; m_slots[i].row != kNoReceipt; i = (i + 1) & m_mask) {
            if (m_slots[i].hash == quint32(hash >> 32) && foldedEqual(textOf(m_slots[i].row), text))
                return m_slots[i].row;
        }
        return kNoReceipt;
    }

    QByteArrayView textOf(qint32 row) const { return m_numbers.entryText(m_numbers.entry(row)); }

private:
    struct Slot
    {
        quint32 hash;
        qint32 row;
    };
    const GridColumnData& m_numbers;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

// The receipt row of each line, or kNoReceipt. Lines come receipt by
// receipt, in the order the receipts were entered or read, so a line's
// receipt is nearly always its predecessor's or one beside it. Where that
// guess fails, the receipts ordered by number find a number written the
// same way; only when that fails too, or guesses fail often, is the table
// of numbers without regard to case made.
std::vector<qint32> receiptOfLines(const GridStore& receipts, int numberColumn, const GridColumnData& lineNos)
{
    constexpr int kSearchesBeforeTable = 4096;
    const GridColumnData& receiptNos = receipts.column(numberColumn);
    const qint32 receiptCount = receiptNos.rowCount();
    auto numberOf = [&receiptNos](qint32 row) { return receiptNos.entryText(receiptNos.entry(row)); };
    const std::vector<quint32>* byNumber =
        receipts.linkColumn() == numberColumn ? &receipts.linkOrder() : nullptr;
    std::unique_ptr<ReceiptNumbers> table;
    int searches = 0;
    auto search = [&](QByteArrayView text) -> qint32 {
        if (!table && byNumber && ++searches <= kSearchesBeforeTable) {
            const auto it = std::partition_point(byNumber->begin(), byNumber->end(), [&](quint32 row) {
                return numberOf(qint32(row)).compare(text) < 0;
            });
            if (it != byNumber->end() && numberOf(qint32(*it)) == text)
                return qint32(*it);
        }
        if (!table)
            table = std::make_unique<ReceiptNumbers>(receiptNos);
        return table->find(text);
    };

    std::vector<qint32> out(size_t(lineNos.rowCount()));
    qint32 last = 0;
    for (size_t row = 0; row < out.size(); ++row) {
        const QByteArrayView text = lineNos.entryText(lineNos.entry(int(row)));
        qint32 found = kNoReceipt;
        for (const qint32 guess : {last, last - 1, last + 1}) {
            if (guess >= 0 && guess < receiptCount && foldedEqual(numberOf(guess), text)) {
                found = guess;
                break;
            }
        }
        if (found == kNoReceipt)
            found = search(text);
        out[row] = found;
        if (found != kNoReceipt)
            last = found;
    }
    return out;
}

// The position of each entry of a line's "index" column among the
// column's values: equal values share a position, an empty value comes
// first. Every line's position is then a small number to count by.
std::vector<quint32> positionRanks(const GridColumnData* index, quint32* count)
{
    if (!index) {
        *count = 1;
        return {};
    }
    const int entries = index->entryCount();
    auto key = [index](quint32 e) {
        return e == 0 ? std::numeric_limits<qint64>::min() : index->integerValue(e);
    };
    Rows order(static_cast<size_t>(entries));
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return key(a) < key(b); });
    std::vector<quint32> rank(size_t(entries), 0);
    quint32 r = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && key(order[i - 1]) != key(order[i]))
            ++r;
        rank[order[i]] = r;
    }
    *count = r + 1;
    return rank;
}

// Counting sort: the rows of @p rows by @p keyOf (below @p keys), rows of
// equal keys in their order in @p rows.
template <typename KeyOf> Rows countedInto(const Rows& rows, size_t keys, KeyOf keyOf)
{
    std::vector<quint32> start(keys + 1, 0);
    for (quint32 row : rows)
        ++start[keyOf(row) + 1];
    for (size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    Rows out(rows.size());
    for (quint32 row : rows)
        out[start[keyOf(row)]++] = row;
    return out;
}

const GridColumnData* columnNamed(const GridStore& store, const QString& field)
{
    const int c = store.columnOfField(field);
    return c < 0 ? nullptr : &store.column(c);
}

// The lines of receipts found, receipt by receipt in the receipts' order,
// each receipt's by position, lines at the same position as loaded.
Rows linesInReceiptOrder(const std::vector<qint32>& receiptOf, int receipts,
                         const std::vector<quint32>& position, quint32 positions, const GridColumnData* index)
{
    Rows found;
    found.reserve(receiptOf.size());
    for (size_t row = 0; row < receiptOf.size(); ++row) {
        if (receiptOf[row] != kNoReceipt)
            found.push_back(quint32(row));
    }
    if (index) {
        // Positions first, then receipts: both sorts keep the order before.
        found = countedInto(found, positions, [&](quint32 row) { return position[index->entry(int(row))]; });
    }
    return countedInto(found, size_t(receipts), [&](quint32 row) { return quint32(receiptOf[row]); });
}

// The lines (positions in @p receiptOfLine, which runs receipt by receipt)
// ordered by their receipt's number, from the receipts' order by number.
Rows linesByNumber(const GridStore& receipts, const Rows& receiptOfLine)
{
    const std::vector<quint32>& byNumber = receipts.linkOrder();
    std::vector<quint32> place(byNumber.size());
    for (size_t i = 0; i < byNumber.size(); ++i)
        place[byNumber[i]] = quint32(i);
    Rows lines(receiptOfLine.size());
    std::iota(lines.begin(), lines.end(), 0u);
    return countedInto(lines, place.size(), [&](quint32 line) { return place[receiptOfLine[line]]; });
}

// Appends the value of @p source's entry to @p target, of whatever kind.
void appendValue(GridColumnData& target, const GridColumnData& source, quint32 entry)
{
    if (entry == 0) {
        target.appendNull();
        return;
    }
    switch (target.kind()) {
    case GridDataKind::Text: {
        const QByteArrayView text = source.entryText(entry);
        target.appendText(text.data(), int(text.size()));
        return;
    }
    case GridDataKind::Money:
    case GridDataKind::Integer:
        source.isNumeric() && source.kind() != GridDataKind::Number
            ? target.appendInteger(source.integerValue(entry))
            : target.appendNull();
        return;
    case GridDataKind::Number:
        source.isNumeric() ? target.appendNumber(source.doubleValue(entry)) : target.appendNull();
        return;
    }
}

// Entries of equal values share one number (a column stops sharing entries
// when nearly every value differs; equal texts then have entries of their
// own). The empty entry is 0.
std::vector<quint32> sameValueIds(const GridColumnData* column)
{
    if (!column)
        return {};
    std::vector<quint32> ids(size_t(column->entryCount()), 0);
    auto number = [&ids](auto& seen, quint32 e, auto value) {
        ids[e] = seen.try_emplace(value, quint32(seen.size()) + 1).first->second;
    };
    std::unordered_map<qint64, quint32> integers;
    std::unordered_map<double, quint32> numbers;
    std::unordered_map<std::string_view, quint32> texts;
    for (quint32 e = 1; e < quint32(column->entryCount()); ++e) {
        switch (column->kind()) {
        case GridDataKind::Money:
        case GridDataKind::Integer:
            number(integers, e, column->integerValue(e));
            break;
        case GridDataKind::Number:
            number(numbers, e, column->numberValue(e));
            break;
        case GridDataKind::Text: {
            const QByteArrayView text = column->entryText(e);
            number(texts, e, std::string_view(text.data(), size_t(text.size())));
            break;
        }
        }
    }
    return ids;
}

struct Sale
{
    quint32 firstLine = 0;
    double num = 0;
    double numCarry = 0; // compensated summation: quantities keep their decimals
    bool hasNum = false;
    qint64 fen = 0;
    bool hasFen = false;
};

struct SaleKey
{
    quint32 ids[4];
    bool operator==(const SaleKey& o) const { return std::memcmp(ids, o.ids, sizeof ids) == 0; }
};

struct SaleKeyHash
{
    size_t operator()(const SaleKey& k) const
    {
        quint64 h = 0;
        for (quint32 id : k.ids)
            h = (h ^ id) * 0x9E3779B97F4A7C15ull;
        return size_t(h ^ (h >> 32));
    }
};

// The order of sale rows: by code, name and unit (their bytes), then price
// (empty first).
int compareEntries(const GridColumnData* column, quint32 a, quint32 b)
{
    if (!column || a == b)
        return 0;
    if ((a == 0) != (b == 0))
        return a == 0 ? -1 : 1;
    if (column->isNumeric()) {
        const double x = column->doubleValue(a);
        const double y = column->doubleValue(b);
        return x < y ? -1 : y < x ? 1 : 0;
    }
    return column->entryText(a).compare(column->entryText(b));
}

std::shared_ptr<GridStore> salesOf(const GridStore& lines, const Rows& order, const GridLoadPlan& plan)
{
    const QString keyFields[] = {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("ProUnit"),
                                 QStringLiteral("Price")};
    const GridColumnData* keyColumns[4];
    std::vector<quint32> ids[4];
    for (int k = 0; k < 4; ++k) {
        keyColumns[k] = columnNamed(lines, keyFields[k]);
        ids[k] = sameValueIds(keyColumns[k]);
    }
    const GridColumnData* num = columnNamed(lines, QStringLiteral("Num"));
    const GridColumnData* amount = columnNamed(lines, QStringLiteral("SubTotal"));

    std::vector<Sale> sales;
    std::unordered_map<SaleKey, quint32, SaleKeyHash> index;
    for (quint32 line : order) {
        SaleKey key{};
        for (int k = 0; k < 4; ++k)
            key.ids[k] = keyColumns[k] ? ids[k][keyColumns[k]->entry(int(line))] : 0;
        const auto [it, added] = index.try_emplace(key, quint32(sales.size()));
        if (added)
            sales.push_back({line});
        Sale& sale = sales[it->second];
        if (const quint32 e = num ? num->entry(int(line)) : 0) {
            // Neumaier's sum: 0.1 added ten times makes 1.
            const double value = num->doubleValue(e);
            const double sum = sale.num + value;
            sale.numCarry +=
                std::abs(sale.num) >= std::abs(value) ? (sale.num - sum) + value : (value - sum) + sale.num;
            sale.num = sum;
            sale.hasNum = true;
        }
        if (const quint32 e = amount ? amount->entry(int(line)) : 0) {
            sale.fen += amount->integerValue(e);
            sale.hasFen = true;
        }
    }
    std::sort(sales.begin(), sales.end(), [&](const Sale& a, const Sale& b) {
        for (const GridColumnData* column : keyColumns) {
            const int c = column ? compareEntries(column, column->entry(int(a.firstLine)),
                                                  column->entry(int(b.firstLine)))
                                 : 0;
            if (c != 0)
                return c < 0;
        }
        return false;
    });

    auto store = std::make_shared<GridStore>(plan.columns);
    const int totalNum = store->columnOfField(QStringLiteral("TotalNum"));
    const int subTotal = store->columnOfField(QStringLiteral("SubTotal"));
    std::vector<const GridColumnData*> sources;
    for (int c = 0; c < store->columnCount(); ++c)
        sources.push_back(c == totalNum || c == subTotal ? nullptr : columnNamed(lines, store->field(c)));
    for (const Sale& sale : sales) {
        for (int c = 0; c < store->columnCount(); ++c) {
            GridColumnData& target = store->column(c);
            if (c == totalNum) {
                if (!sale.hasNum)
                    target.appendNull();
                else if (target.kind() == GridDataKind::Number)
                    target.appendNumber(sale.num + sale.numCarry);
                else
                    target.appendInteger(qint64(std::llround(sale.num + sale.numCarry)));
            } else if (c == subTotal) {
                sale.hasFen&& target.kind() == GridDataKind::Money ? target.appendInteger(sale.fen)
                                                                   : target.appendNull();
            } else if (sources[size_t(c)]) {
                appendValue(target, *sources[size_t(c)], sources[size_t(c)]->entry(int(sale.firstLine)));
            } else {
                target.appendNull();
            }
        }
        store->rowAppended();
    }
    store->finish();
    ArrangeLoadedStore(*store, plan);
    return store;
}

// A store of @p plan's columns, each taken from the first of @p sources
// that has its field (only @p field, when given), for the rows given with
// that source.
struct Source
{
    const GridStore* store;
    const Rows* rows;
    QString field = QString();
};

std::shared_ptr<GridStore> gathered(const GridLoadPlan& plan, std::initializer_list<Source> sources, int rows)
{
    auto store = std::make_shared<GridStore>(plan.columns);
    for (int c = 0; c < store->columnCount(); ++c) {
        const QString field = store->field(c);
        for (const Source& source : sources) {
            if (!source.field.isEmpty() && source.field.compare(field, Qt::CaseInsensitive) != 0)
                continue;
            if (const GridColumnData* column = columnNamed(*source.store, field)) {
                store->gatherColumn(c, *column, *source.rows);
                break;
            }
        }
    }
    store->finishGathered(rows);
    ArrangeLoadedStore(*store, plan);
    return store;
}

// Runs @p work, giving what stopped it: "" when nothing did. A run on a
// thread of its own must not let an exception reach the thread's end.
template <typename Work> QString failureOf(Work&& work)
{
    try {
        work();
        return QString();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("内存不足");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

bool cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load();
}

StatRows emptyRows(const StatPlans& plans, QStringList errors)
{
    return {std::make_shared<GridStore>(plans.receipts.columns),
            std::make_shared<GridStore>(plans.lines.columns),
            std::make_shared<GridStore>(plans.sales.columns),
            std::make_shared<GridStore>(plans.timetable.columns), std::move(errors)};
}

} // namespace

namespace {

StatRows runStat(const Db::Database& database, const StatFilter& filter, const StatPlans& plans,
                 const std::atomic<bool>* cancel)
{
    // The two tables are read at once, each on threads of its own.
    GridLoadPlan linesPlan;
    linesPlan.columns = plans.lines.columns;
    if (ColumnOfField(linesPlan.columns, kReceiptNo) < 0) {
        GridColumnSpec link;
        link.field = kReceiptNo;
        linesPlan.columns << link;
    }
    GridLoadResult lines;
    std::thread linesReader([&] {
        const QString failure = failureOf([&] {
            const Statement s = LinesStatement(filter);
            lines = LoadGridRows(database, s.sql, s.params, linesPlan, cancel);
        });
        if (!failure.isEmpty())
            lines = {nullptr, failure};
    });
    GridLoadResult receipts;
    const QString failure = failureOf([&] {
        const Statement s = ReceiptStatement(filter);
        receipts = LoadGridRows(database, s.sql, s.params, plans.receipts, cancel);
    });
    if (!failure.isEmpty())
        receipts = {nullptr, failure};
    linesReader.join();
    QStringList errors;
    for (const GridLoadResult* load : {&receipts, &lines}) {
        if (!load->store)
            errors << load->error;
    }
    if (!errors.isEmpty() || cancelled(cancel))
        return emptyRows(plans, errors);

    const GridStore& receiptRows = *receipts.store;
    const GridStore& lineRows = *lines.store;
    const int numberColumn = receiptRows.columnOfField(kReceiptNo);
    if (numberColumn < 0)
        return emptyRows(plans, {QStringLiteral("收据统计缺少字段 ReceiptNO")});
    const std::vector<qint32> receiptOf =
        receiptOfLines(receiptRows, numberColumn, *columnNamed(lineRows, kReceiptNo));
    const GridColumnData* index = columnNamed(lineRows, QStringLiteral("index"));
    quint32 positions = 0;
    const std::vector<quint32> position = positionRanks(index, &positions);
    const Rows detailOrder =
        linesInReceiptOrder(receiptOf, receiptRows.rowCount(), position, positions, index);
    Rows detailReceipts(detailOrder.size());
    for (size_t i = 0; i < detailOrder.size(); ++i)
        detailReceipts[i] = quint32(receiptOf[detailOrder[i]]);
    if (cancelled(cancel))
        return emptyRows(plans, {});

    StatRows out;
    out.receipts = receipts.store;
    const int lineCount = int(detailOrder.size());
    // The timetable on a thread of its own while the lines and the sales
    // are made here.
    QString timetableFailure;
    std::thread timetableMaker([&] {
        timetableFailure = failureOf([&] {
            // All first lines, then all second lines...: by position, the
            // receipts' order kept within each.
            Rows order(detailOrder.size());
            std::iota(order.begin(), order.end(), 0u);
            if (index) {
                order = countedInto(order, positions,
                                    [&](quint32 i) { return position[index->entry(int(detailOrder[i]))]; });
            }
            Rows lineOf(order.size());
            Rows receiptOfRow(order.size());
            for (size_t i = 0; i < order.size(); ++i) {
                lineOf[i] = detailOrder[order[i]];
                receiptOfRow[i] = detailReceipts[order[i]];
            }
            out.timetable =
                gathered(plans.timetable, {{&receiptRows, &receiptOfRow}, {&lineRows, &lineOf}}, lineCount);
        });
    });
    const QString linesFailure = failureOf([&] {
        // Beneath a receipt its lines carry its number as it writes it, and
        // come in the receipts' order by number, each receipt's lines together.
        GridLoadPlan linesArranged = plans.lines;
        const bool receiptsByNumber =
            receiptRows.linkColumn() == numberColumn &&
            plans.lines.linkColumn == ColumnOfField(plans.lines.columns, kReceiptNo);
        if (receiptsByNumber)
            linesArranged.linkColumn = -1;
        out.lines =
            gathered(linesArranged, {{&receiptRows, &detailReceipts, kReceiptNo}, {&lineRows, &detailOrder}},
                     lineCount);
        if (receiptsByNumber)
            out.lines->adoptLinkOrder(plans.lines.linkColumn, linesByNumber(receiptRows, detailReceipts));
        out.sales = salesOf(lineRows, detailOrder, plans.sales);
    });
    timetableMaker.join();
    for (const QString& stopped : {linesFailure, timetableFailure}) {
        if (!stopped.isEmpty())
            return emptyRows(plans, {stopped});
    }
    return out;
}

} // namespace

StatRows RunStat(const Db::Database& database, const StatFilter& filter, const StatPlans& plans,
                 const std::atomic<bool>* cancel)
{
    StatRows rows;
    const QString failure = failureOf([&] { rows = runStat(database, filter, plans, cancel); });
    if (failure.isEmpty())
        return rows;
    rows = {};
    return emptyRows(plans, {failure}); // a view of nothing still fits in memory
}

} // namespace StatStore
