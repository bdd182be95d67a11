#pragma once

#include "data/Database.h"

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

/// The statements that create every table and index of @p version on
/// @p backend: those of the first version, then every upgrade step up to
/// @p version, so a new database and an upgraded one are alike.
QStringList CreateStatements(Db::Backend backend = Db::Backend::Sqlite, int version = kVersion);

/// Creates the tables of @p version and the preset rows in @p db (an empty
/// database of either kind) and marks it with that version, in a
/// transaction of its own.
bool CreateSchema(QSqlDatabase db, QString* error, int version = kVersion);
/// The same inside the caller's transaction.
bool CreateInTransaction(QSqlDatabase db, QString* error, int version = kVersion);

/// A column of the program's tables spelt as its table declares it
/// ("receiptno" gives "ReceiptNO": a server names a result's columns in
/// lower case); other names come back unchanged.
QString DeclaredColumnName(const QString& name);

/// Inside the caller's transaction on a server database: makes the tables
/// and preset rows when it is empty, refuses one that holds other tables and
/// one of a newer version, and upgrades one of an older version. Two desks doing this at once take turns.
bool PrepareServerDatabase(QSqlDatabase db, QString* error);

/// The schema's version: SQLite keeps it in the file's header
/// (PRAGMA user_version), a server in the table tb_Meta.
bool ReadVersion(QSqlDatabase db, int* version, QString* error);
bool WriteVersion(QSqlDatabase db, int version, QString* error);

} // namespace Schema

/// Makes Data/Data.db when it does not exist yet. An existing file is never
/// touched, whatever it holds. Returns false with @p error when the file
/// could not be made (no half-made file is left behind). On a server: makes
/// the tables and preset rows in an empty database, checks the version of a
/// database that has them, and refuses one that holds other tables.
bool EnsureDatabase(QString* error = nullptr);
