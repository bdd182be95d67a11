#pragma once

#include "data/Database.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

/// The few places where SQL differs between the program's own SQLite file
/// and a PostgreSQL server, kept in one spot; each function answers for the
/// database the program works on (Db::CurrentBackend()). Values never go
/// into SQL text: they are bound parameters.
namespace SqlDialect {

/// The reserved column "index" of tb_ReceiptDetail, quoted for use in SQL.
QString IndexColumn();

/// Lower-case of a column expression, for comparisons without letter case.
QString Lower(const QString& expression);

/// An ORDER BY term that sorts names in pinyin order: the collation PINYIN
/// of every SQLite connection, ICU's Chinese collation on the server.
QString PinyinOrder(const QString& column);

/// @p column as an expression that compares with letter case, also where the
/// column itself compares without (SQLite NOCASE, the server's citext).
QString CaseSensitive(const QString& column);

/// "column like ? escape '\'": contains the bound pattern, ASCII letters
/// without case, as SQLite's LIKE does (ILIKE on the server).
QString LikeEscaped(const QString& column);

/// " for update" on the server, where a select that precedes a write must
/// lock its rows against other desks; "" on SQLite, whose write transaction
/// already holds the whole file.
QString ForUpdate();

/// The pinyin initials of a column expression ("张三" gives "ZS"), for
/// searches by initials; a function every connection of the program knows.
QString PinyinInitials(const QString& expression);

/// True for a plain identifier (table or column name): letters, digits, '_'.
/// Identifiers cannot be bound, so helpers that take them refuse anything else.
bool IsIdentifier(const QString& name);

/// The type of a table's generated whole-number key column on @p backend.
QString KeyColumnType(Db::Backend backend);

/// A text type whose comparisons ignore letter case (numbers, names).
QString NoCaseTextType(Db::Backend backend);

/// Statements that make the rows of @p table unchangeable on @p backend: an
/// update or a delete fails with @p message, only inserts pass.
QStringList ProtectRowsStatements(Db::Backend backend, const QString& table, const QString& message);

/// Date-times are stored as "yyyy-MM-dd HH:mm:ss" text; the bounds of a date
/// range are the first second of the first day and the last of the last day.
QString DayStart(const QDate& date);
QString DayEnd(const QDate& date);

} // namespace SqlDialect
