#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Db {

/// How SQL is spelt for one kind of database: the few places where the
/// program's own SQLite file and a PostgreSQL server differ. Each database
/// object (Database.h) has one; a new kind of database brings its own.
/// Values never go into SQL text: they are bound parameters.
class Dialect
{
public:
    virtual ~Dialect();

    // Query terms

    /// An ORDER BY term that sorts names in pinyin order.
    virtual QString pinyinOrder(const QString& column) const = 0;
    /// @p column as an expression that compares with letter case, also where
    /// the column itself compares without.
    virtual QString caseSensitive(const QString& column) const = 0;
    /// "column like ? escape '\'": contains the bound pattern, ASCII letters
    /// without case.
    virtual QString likeEscaped(const QString& column) const = 0;
    /// What a select that precedes a write adds to lock its rows against
    /// other desks ("" where the write transaction holds everything).
    virtual QString forUpdate() const = 0;

    // Column types

    /// A table's generated whole-number key column.
    virtual QString keyType() const = 0;
    /// A text type whose comparisons ignore letter case (numbers, names).
    virtual QString noCaseTextType() const = 0;
    /// Binary data.
    virtual QString blobType() const = 0;

    // Statements

    /// What a new database runs before its tables (extensions, functions,
    /// the table that keeps the version where the database has no header
    /// for it).
    virtual QStringList preamble() const = 0;
    /// Statements that make the rows of @p table unchangeable: an update or a
    /// delete fails with @p message, only inserts pass.
    virtual QStringList protectRowsStatements(const QString& table, const QString& message) const = 0;
};

} // namespace Db

/// The spellings of the database the program works on (Db::Current()), for
/// the statements of the stores, and the few that are the same everywhere.
namespace SqlDialect {

/// The reserved column "index" of tb_ReceiptDetail, quoted for use in SQL.
QString IndexColumn();

/// Lower-case of a column expression, for comparisons without letter case
/// (every connection folds every letter, not only the ASCII ones).
QString Lower(const QString& expression);

/// The pinyin initials of a column expression ("张三" gives "ZS"), for
/// searches by initials; a function every connection of the program knows.
QString PinyinInitials(const QString& expression);

/// Db::Dialect's terms of the current database.
QString PinyinOrder(const QString& column);
QString CaseSensitive(const QString& column);
QString LikeEscaped(const QString& column);
QString ForUpdate();

/// True for a plain identifier (table or column name): letters, digits, '_'.
/// Identifiers cannot be bound, so helpers that take them refuse anything else.
bool IsIdentifier(const QString& name);

/// Date-times are stored as "yyyy-MM-dd HH:mm:ss" text; the bounds of a date
/// range are the first second of the first day and the last of the last day.
QString DayStart(const QDate& date);
QString DayEnd(const QDate& date);

} // namespace SqlDialect
