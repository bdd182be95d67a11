#pragma once

#include "data/Database.h"
#include "data/SqlHelpers.h"
#include "grid/GridStore.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

/// What a view needs loaded: its store's columns, the columns it sorts
/// and groups by (ranked in advance) and, for a master or detail view, the
/// column its rows are ordered by for the link between the two (or -1).
struct GridLoadPlan
{
    QList<GridColumnSpec> columns;
    QList<int> rankColumns;
    int linkColumn = -1;
};

struct GridLoadResult
{
    std::shared_ptr<GridStore> store; ///< null when the query failed
    QString error;
};

/// Runs @p sql with @p params on a connection of its own to @p database
/// (the program's: Db::Current()) through its reader of rows, and loads the
/// fields of the plan's columns (by name, letter case not counting; a field
/// the query lacks stays empty). Safe to run on a worker thread. The plan's
/// sort and group columns are ranked in advance and the rows ordered by its
/// link column, so the interface thread does not have to.
GridLoadResult LoadGridRows(const Db::Database& database, const QString& sql, const SqlParams& params,
                            const GridLoadPlan& plan, const std::atomic<bool>* cancel = nullptr);

/// A store of rows worked out in memory, as a query would have given them:
/// @p cell gives the value of a row in a column (null for none); texts go
/// to text columns, money and numbers as numbers or their text.
std::shared_ptr<GridStore> StoreFromValues(const QList<GridColumnSpec>& columns, int rows,
                                           const std::function<QVariant(int row, int column)>& cell);

/// Readies a finished store as the plan asks: ranks its sort and group
/// columns and orders its rows for the link, so the interface thread does
/// not have to.
void ArrangeLoadedStore(GridStore& store, const GridLoadPlan& plan);

/// Hands memory freed by large loads and sorts back to the system (glibc
/// keeps it otherwise, and a million rows leave hundreds of megabytes).
void ReturnFreedMemory();
