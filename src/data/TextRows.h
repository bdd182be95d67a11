#pragma once

#include "data/SqlHelpers.h"

#include <QString>

#include <functional>

/// Reads many rows fast, each as texts: through the database's own reader
/// of rows (Database::read), without QtSql's QVariant per value, which
/// costs more than the query itself on lists of 100,000 rows (the student
/// picker).
///
/// @p row receives the @p columns texts of a row: SQL null reads as "" (as
/// FieldText gives it), numbers as SQLite writes them (12, 12.5, also those
/// of a server's NUMERIC). Parameters bind as in RunStatement. The columns
/// set in @p repeatingColumns (bit i for column i) hold few distinct texts
/// (schools, classes): equal texts of those columns share one string, which
/// spares most of the allocations of a long list. Runs on @p connection (a
/// connection of the program's database, of any thread) and reports
/// nothing: a failure gives false with the reason in @p error (rows already
/// delivered stay delivered).
bool ReadTextRows(const QSqlDatabase& connection, const QString& sql, const SqlParams& params, int columns,
                  const std::function<void(const QString* values)>& row, QString* error,
                  quint64 repeatingColumns = 0);
