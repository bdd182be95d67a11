#pragma once

#include "data/SqlHelpers.h"
#include "grid/GridStore.h"
#include "receipts/ReceiptListStore.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

/// The statements of the receipt statistics: the receipts a filter finds,
/// and their lines. The sales and the timetable are worked out from those
/// rows (StatRows.h), so the two large tables are read once.
namespace StatStore {

using Statement = ReceiptListStore::Statement;

/// The conditions of one run; an unset member is not a condition. Both date
/// bounds belong to the range. A text matches the receipt's value exactly as
/// given: no wildcards, and an empty text matches only empty values. Void
/// receipts count only with includeVoid.
struct StatFilter
{
    bool includeVoid = false;
    std::optional<QDateTime> begin;
    std::optional<QDateTime> end;
    std::optional<QString> paytype;
    std::optional<QString> accountant;
    std::optional<QString> recheck;
    std::optional<QString> cashier;

    /// Conditions beyond the one on void receipts: a run without them reads
    /// every line, and the lines of receipts not listed (void ones) are
    /// left out when lines are matched to receipts.
    bool hasConditions() const;
    /// The conditions in words, as the window shows them beside its
    /// results: "所用条件：起始日期 2018-06-01 00:00:00；付款方式 = 现金",
    /// "所用条件：无（全部收据）" without any.
    QString describe() const;
};

/// The receipts, newest first (by date, then the later entered first: the
/// date index gives that order without sorting).
Statement ReceiptStatement(const StatFilter& filter);
/// The lines of those receipts (the fields of DetailColumns and the
/// receipt number), in no particular order. Without conditions this reads
/// every line, also those of no receipt: whoever matches lines to receipts
/// leaves them out.
Statement LinesStatement(const StatFilter& filter);

/// The columns of the four views.
QList<GridColumnSpec> ReceiptColumns();
QList<GridColumnSpec> DetailColumns();
QList<GridColumnSpec> SaleColumns();
QList<GridColumnSpec> TimetableColumns();

} // namespace StatStore
