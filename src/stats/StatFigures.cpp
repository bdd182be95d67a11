/*
 * Computes the chart figures from rows already loaded into a GridStore, reading columns by field
 * name and adding integer fen so sums stay exact. Item amounts are grouped, sorted largest first
 * and cut to a head plus one merged "其他" entry. Receipt totals first lay out one zero point per
 * day or month of the range, then add each receipt's total into its slot. Dates are parsed once
 * per distinct entry of the date column through entryDays, which Totals and DateSpan share.
 */
#include "stats/StatFigures.h"

#include <QHash>

#include <algorithm>

namespace StatFigures {

namespace {

// "yyyy-MM-dd..." as a date; invalid for anything else.
QDate dayOf(QByteArrayView text)
{
    // Only the shape is checked here; QDate itself turns impossible values such as month 13 or day
    // 32 into an invalid date.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return QDate();
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int sizes[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < sizes[p]; ++i) {
            const char c = text[starts[p] + i];
            if (c < '0' || c > '9')
                return QDate();
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

int monthNumber(const QDate& date)
{
    // Counts months from year zero so two of them subtract to the months between: 2023-11 gives
    // 24286 and 2024-02 gives 24289, three apart.
    return date.year() * 12 + date.month() - 1;
}

// The day of each entry of a date column: rows sharing a date text share
// an entry, so each text is read once. Date-times of one day mostly follow
// each other, so a day is worked out once for all of them.
std::vector<QDate> entryDays(const GridColumnData& dates)
{
    // The loop skips entry 0, the empty entry, so it stays an invalid date and callers drop rows
    // without a date.
    std::vector<QDate> days(size_t(dates.entryCount()));
    QByteArrayView lastDay;
    QDate last;
    for (int e = 1; e < dates.entryCount(); ++e) {
        const QByteArrayView text = dates.entryText(quint32(e));
        const QByteArrayView day = text.first(std::min<qsizetype>(text.size(), 10));
        // Compares only the "yyyy-MM-dd" prefix, so "2024-03-05 17:30" following "2024-03-05
        // 09:00" reuses the date already parsed.
        if (day != lastDay) {
            last = dayOf(text);
            lastDay = day;
        }
        days[size_t(e)] = last;
    }
    return days;
}

} // namespace

QList<ItemAmount> ItemAmounts(const GridStore& sales, int largest)
{
    const int codeColumn = sales.columnOfField(QStringLiteral("Code"));
    const int nameColumn = sales.columnOfField(QStringLiteral("Name"));
    const int amountColumn = sales.columnOfField(QStringLiteral("SubTotal"));
    if (codeColumn < 0 || nameColumn < 0 || amountColumn < 0)
        return {};
    const GridColumnData& codes = sales.column(codeColumn);
    const GridColumnData& names = sales.column(nameColumn);
    const GridColumnData& amounts = sales.column(amountColumn);
    QHash<QPair<QString, QString>, int> index;
    QList<ItemAmount> items;
    for (int row = 0; row < sales.rowCount(); ++row) {
        // Price is not part of the key, so one item sold at two prices sums into a single entry.
        const QPair<QString, QString> key(codes.text(row), names.text(row));
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, int(items.size()));
            items.append({key.first, key.second, 0, 0});
        }
        items[*it].fen += amounts.integerValue(amounts.entry(row));
    }
    // Ties on amount fall back to code, so the order, and which items land in "其他", does not
    // depend on row order.
    std::stable_sort(items.begin(), items.end(), [](const ItemAmount& a, const ItemAmount& b) {
        return a.fen != b.fen ? a.fen > b.fen : a.code < b.code;
    });
    if (items.size() <= largest)
        return items;
    // others records how many items were merged: 25 items with largest 20 give 20 entries plus one
    // holding 5.
    ItemAmount rest{QString(), QStringLiteral("其他"), 0, int(items.size() - largest)};
    for (qsizetype i = largest; i < items.size(); ++i)
        rest.fen += items.at(i).fen;
    items.resize(largest);
    items.append(rest);
    return items;
}

Period PeriodOf(const QDate& first, const QDate& last)
{
    // A range of exactly one year stays daily: 2023-01-01 to 2024-01-01 gives 367 day points; one
    // day more switches to months.
    return first.addYears(1) < last ? Period::Month : Period::Day;
}

PeriodTotals Totals(const GridStore& receipts, const QDate& first, const QDate& last)
{
    PeriodTotals out;
    if (!first.isValid() || !last.isValid() || first > last)
        return out;
    out.period = PeriodOf(first, last);
    const bool byMonth = out.period == Period::Month;
    // Month points are dated the first of their month even when first falls mid-month; receipts
    // before first in that month are still left out below.
    const QDate start = byMonth ? QDate(first.year(), first.month(), 1) : first;
    // E.g. 2023-11-15 to 2024-02-03 by month: 24289 − 24286 + 1 = 4 points, November through
    // February.
    const int count = byMonth ? monthNumber(last) - monthNumber(first) + 1 : int(first.daysTo(last)) + 1;
    for (int i = 0; i < count; ++i)
        out.points.append({byMonth ? start.addMonths(i) : start.addDays(i), 0});

    const int dateColumn = receipts.columnOfField(QStringLiteral("ReceiptDate"));
    const int totalColumn = receipts.columnOfField(QStringLiteral("Total"));
    if (dateColumn < 0 || totalColumn < 0)
        return out;
    const GridColumnData& dates = receipts.column(dateColumn);
    const GridColumnData& totals = receipts.column(totalColumn);
    const std::vector<QDate> days = entryDays(dates);
    for (int row = 0; row < receipts.rowCount(); ++row) {
        const QDate& day = days[dates.entry(row)];
        // Only dates inside first..last pass, which keeps slot within the points laid out above.
        if (!day.isValid() || day < first || day > last)
            continue;
        const int slot = byMonth ? monthNumber(day) - monthNumber(first) : int(first.daysTo(day));
        out.points[slot].fen += totals.integerValue(totals.entry(row));
    }
    return out;
}

std::optional<std::pair<QDate, QDate>> DateSpan(const GridStore& receipts)
{
    const int dateColumn = receipts.columnOfField(QStringLiteral("ReceiptDate"));
    if (dateColumn < 0)
        return std::nullopt;
    std::optional<std::pair<QDate, QDate>> span;
    for (const QDate& day : entryDays(receipts.column(dateColumn))) {
        if (!day.isValid())
            continue;
        if (!span)
            span = std::make_pair(day, day);
        span->first = std::min(span->first, day);
        span->second = std::max(span->second, day);
    }
    return span;
}

} // namespace StatFigures
