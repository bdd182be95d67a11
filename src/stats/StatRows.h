#pragma once

#include "grid/GridLoader.h"
#include "stats/StatStore.h"

#include <QStringList>

#include <atomic>
#include <memory>

/// One run of the receipt statistics, off the interface thread: the
/// receipts and their lines are read at once, each table once, and the
/// four views' rows are worked out from them.
namespace StatStore {

/// What each view needs loaded (GridView::loadPlan()).
struct StatPlans
{
    GridLoadPlan receipts;  ///< the receipts (key ReceiptNO)
    GridLoadPlan lines;     ///< the lines beneath them (link ReceiptNO)
    GridLoadPlan sales;     ///< one row per charge item code, name, unit and price
    GridLoadPlan timetable; ///< one row per line with its receipt's student and class
};

/// The rows of the four views. Every store is there, empty when the run
/// failed; @p errors holds one text per statement that failed.
struct StatRows
{
    std::shared_ptr<GridStore> receipts;
    std::shared_ptr<GridStore> lines;
    std::shared_ptr<GridStore> sales;
    std::shared_ptr<GridStore> timetable;
    QStringList errors;
};

/// Runs the statistics for @p filter on @p database.
/// - Receipts: as ReceiptStatement finds and orders them.
/// - Lines: those of the receipts listed, receipt by receipt in the
///   receipts' order, each receipt's by position ("index"). A line belongs
///   to the receipt whose number equals its own, ASCII letters in either
///   case (as the database compares them). Its receipt number is shown as
///   the receipt writes it, so it always appears beneath its receipt.
/// - Sales: the lines summed per charge item code, name, unit and price
///   (the same item at two prices makes two rows), by code, name, unit and
///   price; the quantity TotalNum and the amount SubTotal (exact in fen).
/// - Timetable: one row per line, all first lines, then all second lines and
///   so on, each position's in the receipts' order; receipt fields come from
///   the receipt, Code and Name from the line.
/// Fields a plan has beyond these stay empty. Safe on a worker thread; once
/// @p cancel is set the run stops early and its rows are to be dropped.
StatRows RunStat(const Db::Database& database, const StatFilter& filter, const StatPlans& plans,
                 const std::atomic<bool>* cancel = nullptr);

} // namespace StatStore
