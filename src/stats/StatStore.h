#pragma once

#include "data/SqlHelpers.h"
#include "grid/GridStore.h"
#include "receipts/ReceiptListStore.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

/// The statements of the receipt statistics. Each takes the same filter and
/// counts the same receipts: the receipts themselves, their lines, the sales
/// per charge item and price, and the timetable (one row per line with the
/// receipt's student and class). The window binds them to its grids.
namespace StatStore {

using Statement = ReceiptListStore::Statement;

/// The conditions of one run; an unset member is not a condition. Both date
/// bounds belong to the range. A text matches the receipt's value exactly as
/// given: no wildcards, and an empty text matches only empty values.
struct StatFilter
{
    std::optional<QDateTime> begin;
    std::optional<QDateTime> end;
    std::optional<QString> paytype;
    std::optional<QString> accountant;
    std::optional<QString> recheck;
    std::optional<QString> cashier;
};

/// The receipts, newest first (by date, then the later entered first: the
/// date index gives that order without sorting).
Statement ReceiptStatement(const StatFilter& filter);
/// The lines of those receipts, each receipt's in their order.
Statement DetailStatement(const StatFilter& filter);
/// One row per charge item code, name, unit and price with the quantity
/// (TotalNum) and amount (SubTotal, summed exactly in fen), by code.
Statement SaleStatement(const StatFilter& filter);
/// One row per line with the receipt's number, date, student and class and
/// the line's item; all first lines, then all second lines, and so on.
Statement TimetableStatement(const StatFilter& filter);

/// The columns of the four views.
QList<GridColumnSpec> ReceiptColumns();
QList<GridColumnSpec> DetailColumns();
QList<GridColumnSpec> SaleColumns();
QList<GridColumnSpec> TimetableColumns();

} // namespace StatStore
