#pragma once

#include "data/SqlHelpers.h"

#include <QString>

#include <functional>

struct sqlite3_stmt;

/// Reads many rows fast: the query runs straight on SQLite (or through
/// libpq on a server) over the given connection, and each row arrives as
/// texts. QtSql builds a
/// QVariant for every value of every row, which costs more than the query
/// itself on lists of 100,000 rows (the student picker).
///
/// @p row receives the @p columns texts of a row (null reads as "", numbers
/// as SQLite writes them: 12, 12.5, also those of a server's NUMERIC). Parameters bind as in RunStatement.
/// The columns set in @p repeatingColumns (bit i for column i) hold few
/// distinct texts (schools, classes): equal texts of those columns share one
/// string, which spares most of the allocations of a long list.
/// Runs on @p connection (of any thread) and reports nothing: a failure
/// gives false with the reason in @p error (rows already delivered stay
/// delivered).
bool ReadTextRows(const QSqlDatabase& connection, const QString& sql, const SqlParams& params, int columns,
                  const std::function<void(const QString* values)>& row, QString* error,
                  quint64 repeatingColumns = 0);

/// Binds @p value to parameter @p index (from 1) of a prepared SQLite
/// statement as RunStatement would: numbers as numbers, texts (an empty one
/// as "") as texts. Returns SQLite's result code.
int BindSqliteValue(sqlite3_stmt* statement, int index, const QVariant& value);
