#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

/// The few places where SQL differs between database systems, kept in one
/// spot so that a server database can be added later. Values never go into
/// SQL text: they are bound parameters.
namespace SqlDialect {

/// The reserved column "index" of tb_ReceiptDetail, quoted for use in SQL.
QString IndexColumn();

/// Lower-case of a column expression, for comparisons without letter case.
QString Lower(const QString& expression);

/// An ORDER BY term that sorts names in pinyin order.
QString PinyinOrder(const QString& column);

/// The pinyin initials of a column expression ("张三" gives "ZS"), for
/// searches by initials; a function every connection of the program knows.
QString PinyinInitials(const QString& expression);

/// True for a plain identifier (table or column name): letters, digits, '_'.
/// Identifiers cannot be bound, so helpers that take them refuse anything else.
bool IsIdentifier(const QString& name);

/// The type of a table's generated whole-number key column.
QString KeyColumnType();

/// A text type whose comparisons ignore letter case (numbers, names).
QString NoCaseTextType();

/// The version of the database's tables, 0 for a database that has none.
/// SQLite keeps it in PRAGMA user_version; a server keeps it in a table.
bool ReadSchemaVersion(QSqlDatabase db, int* version, QString* error);

/// Writes the version; inside a transaction it is kept or undone with the
/// rest of it.
bool WriteSchemaVersion(QSqlDatabase db, int version, QString* error);

/// Statements that make the rows of @p table unchangeable: an update or a
/// delete fails with @p message, only inserts pass.
QStringList ProtectRowsStatements(const QString& table, const QString& message);

/// Date-times are stored as "yyyy-MM-dd HH:mm:ss" text; the bounds of a date
/// range are the first second of the first day and the last of the last day.
QString DayStart(const QDate& date);
QString DayEnd(const QDate& date);

} // namespace SqlDialect
