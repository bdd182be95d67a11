#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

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

/// Date-times are stored as "yyyy-MM-dd HH:mm:ss" text; the bounds of a date
/// range are the first second of the first day and the last of the last day.
QString DayStart(const QDate& date);
QString DayEnd(const QDate& date);

} // namespace SqlDialect
