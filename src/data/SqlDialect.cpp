#include "data/SqlDialect.h"

#include "core/DateFormats.h"
#include "data/Database.h"

#include <QRegularExpression>

namespace SqlDialect {

QString IndexColumn()
{
    return QStringLiteral("\"index\"");
}

QString Lower(const QString& expression)
{
    return QStringLiteral("lower(%1)").arg(expression);
}

QString PinyinOrder(const QString& column)
{
    if (Db::OnServer())
        return column + QStringLiteral(" collate \"zh-Hans-CN-x-icu\"");
    return column + QStringLiteral(" collate PINYIN");
}

QString CaseSensitive(const QString& column)
{
    if (Db::OnServer())
        return QStringLiteral("cast(%1 as text)").arg(column);
    return column + QStringLiteral(" collate binary");
}

QString LikeEscaped(const QString& column)
{
    return column +
           (Db::OnServer() ? QStringLiteral(" ilike ? escape '\\'") : QStringLiteral(" like ? escape '\\'"));
}

QString ForUpdate()
{
    return Db::OnServer() ? QStringLiteral(" for update") : QString();
}

QString PinyinInitials(const QString& expression)
{
    return QStringLiteral("pinyin_initials(%1)").arg(expression);
}

bool IsIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QString DayStart(const QDate& date)
{
    return DateTimeToText(QDateTime(date, QTime(0, 0, 0)));
}

QString DayEnd(const QDate& date)
{
    return DateTimeToText(QDateTime(date, QTime(23, 59, 59)));
}

} // namespace SqlDialect
