/*
 * Builds the SQL pieces the stores share. Some are fixed spellings, and the rest ask the dialect
 * of the database that is current at the moment of the call, so the same code gives SQLite or
 * server SQL depending on Db::Current().
 */
#include "data/SqlDialect.h"

#include "core/DateFormats.h"
#include "data/Database.h"

#include <QRegularExpression>

Db::Dialect::~Dialect() = default;

namespace SqlDialect {

QString IndexColumn()
{
    return QStringLiteral("\"index\"");
}

QString Lower(const QString& expression)
{
    return QStringLiteral("lower(%1)").arg(expression);
}

QString PinyinInitials(const QString& expression)
{
    return QStringLiteral("pinyin_initials(%1)").arg(expression);
}

// Looked up on each call, not cached, so a change of current database changes the SQL that is
// produced.
QString PinyinOrder(const QString& column)
{
    return Db::Current()->dialect().pinyinOrder(column);
}

QString CaseSensitive(const QString& column)
{
    return Db::Current()->dialect().caseSensitive(column);
}

QString LikeEscaped(const QString& column)
{
    return Db::Current()->dialect().likeEscaped(column);
}

QString ForUpdate()
{
    return Db::Current()->dialect().forUpdate();
}

bool IsIdentifier(const QString& name)
{
    // Anchored at both ends: "tb_User" passes, while "tb User", "1a" and "a;b" fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QString DayStart(const QDate& date)
{
    return DateTimeToText(QDateTime(date, QTime(0, 0, 0)));
}

// Whole seconds, so a range compared with <= DayEnd covers the last day up to 23:59:59.
QString DayEnd(const QDate& date)
{
    return DateTimeToText(QDateTime(date, QTime(23, 59, 59)));
}

} // namespace SqlDialect
