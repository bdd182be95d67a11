#pragma once

#include "data/Database.h"
#include "data/SqlDialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

/// The database's tables, declared once, and the making of a new database
/// file with the rows that must exist beforehand.
namespace Schema {

/// The version of the tables this program makes and works on. A database of
/// an older version is upgraded step by step (SchemaUpgrade.h).
inline constexpr int kVersion = 3;

/// The eleven lookup tables, in the order of the "基础资料" menu.
QStringList LookupTables();

/// The statements that create every table and index of @p version, spelt
/// by @p dialect: the dialect's preamble, the tables of the first version,
/// then every upgrade step up to @p version, so a new database and an
/// upgraded one are alike.
QStringList CreateStatements(const Db::Dialect& dialect, int version = kVersion);

/// Creates the tables of @p version and the preset rows in @p db (an empty
/// database of either kind, opened by its database object) and marks it
/// with that version, in a transaction of its own.
bool CreateSchema(QSqlDatabase db, QString* error, int version = kVersion);

/// The rows a new database starts with: the two preset accounts, the
/// receipt header, the numbering scheme, the payment types.
bool InsertPresetRows(QSqlDatabase db, QString* error);

/// A column of the program's tables spelt as its table declares it
/// ("receiptno" gives "ReceiptNO": a server names a result's columns in
/// lower case); other names come back unchanged.
QString DeclaredColumnName(const QString& name);

/// The version of the tables in @p db, where its database keeps it.
bool ReadVersion(QSqlDatabase db, int* version, QString* error);

/// A text for the user about a database of @p version that this program
/// cannot work on (newer, or none it knows); "" for a version it can.
QString VersionRefusal(int version);

} // namespace Schema

/// Makes the program's database when there is none yet (Database::ensure
/// of Db::Current()): a new Data/Data.db, or the tables and preset rows in
/// an empty server database. An existing one is never touched, whatever it
/// holds; a server database with other tables is refused. False with
/// @p error when nothing could be made (no half-made file is left behind).
bool EnsureDatabase(QString* error = nullptr);
