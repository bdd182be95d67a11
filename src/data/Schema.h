#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

/// The database's tables, declared once, and the making of a new database
/// file with the rows that must exist beforehand.
namespace Schema {

/// The version written to PRAGMA user_version; later versions migrate from it.
inline constexpr int kVersion = 1;

/// The eleven lookup tables, in the order of the "基础资料" menu.
QStringList LookupTables();

/// The statements that create every table and index.
QStringList CreateStatements();

/// Creates the tables and the preset rows in @p db (an empty database).
bool CreateSchema(QSqlDatabase db, QString* error);

} // namespace Schema

/// Makes Data/Data.db when it does not exist yet. An existing file is never
/// touched, whatever it holds. Returns false with @p error when the file
/// could not be made (no half-made file is left behind).
bool EnsureDatabase(QString* error = nullptr);
