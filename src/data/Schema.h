#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

/// The database's tables, declared once, and the making of a new database
/// file with the rows that must exist beforehand.
namespace Schema {

/// The version of the tables this program makes and works on. A database of
/// an older version is upgraded step by step (SchemaUpgrade.h).
inline constexpr int kVersion = 2;

/// The eleven lookup tables, in the order of the "基础资料" menu.
QStringList LookupTables();

/// The statements that create every table and index of @p version: those of
/// the first version, then every upgrade step up to @p version, so a new
/// database and an upgraded one are alike.
QStringList CreateStatements(int version = kVersion);

/// Creates the tables of @p version and the preset rows in @p db (an empty
/// database) and marks it with that version.
bool CreateSchema(QSqlDatabase db, QString* error, int version = kVersion);

} // namespace Schema

/// Makes Data/Data.db when it does not exist yet. An existing file is never
/// touched, whatever it holds. Returns false with @p error when the file
/// could not be made (no half-made file is left behind).
bool EnsureDatabase(QString* error = nullptr);
