#pragma once

#include "grid/GridStore.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

/// The figures behind the statistics charts, computed from the rows the
/// grids loaded (so the charts always show what the grids count). Amounts
/// stay exact in fen.
namespace StatFigures {

/// One bar: a charge item (or "其他") and its amount.
struct ItemAmount
{
    QString code;
    QString name;
    qint64 fen = 0;
    int others = 0; ///< "其他": how many items it holds (0 for one item)
};

/// The amount per charge item over the sale rows (fields Code, Name,
/// SubTotal); an item sold at several prices counts once. Largest first (by
/// code where equal): the @p largest items and, when there are more, the
/// rest together as one entry named "其他" (code empty).
QList<ItemAmount> ItemAmounts(const GridStore& sales, int largest = 20);

enum class Period
{
    Day,
    Month,
};

/// One point of the totals: the first day of its day or month.
struct PeriodTotal
{
    QDate date;
    qint64 fen = 0;
};

struct PeriodTotals
{
    Period period = Period::Day;
    QList<PeriodTotal> points;
};

/// The period of a range: days, or months when it is longer than a year.
Period PeriodOf(const QDate& first, const QDate& last);

/// The receipts' totals (fields ReceiptDate, Total) per day from @p first to
/// @p last, both included, or per month (PeriodOf); every period of the
/// range has a point, periods without receipts a zero. Receipts outside the
/// range or without a readable date are left out. Empty when first > last.
PeriodTotals Totals(const GridStore& receipts, const QDate& first, const QDate& last);

/// The earliest and latest receipt date among the rows; nullopt for none.
std::optional<std::pair<QDate, QDate>> DateSpan(const GridStore& receipts);

} // namespace StatFigures
