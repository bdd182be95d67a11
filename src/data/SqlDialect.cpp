#include "data/SqlDialect.h"

#include "core/DateFormats.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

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
    return column + QStringLiteral(" collate PINYIN");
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

QString KeyColumnType()
{
    return QStringLiteral("integer primary key autoincrement");
}

QString NoCaseTextType()
{
    return QStringLiteral("text collate nocase");
}

bool ReadSchemaVersion(QSqlDatabase db, int* version, QString* error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("pragma user_version")) || !query.next()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    *version = query.value(0).toInt();
    return true;
}

bool WriteSchemaVersion(QSqlDatabase db, int version, QString* error)
{
    // A pragma takes no bound values; the version is a number we write ourselves.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("pragma user_version = %1").arg(version))) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    return true;
}

QStringList ProtectRowsStatements(const QString& table, const QString& message)
{
    // The message is ours and holds no quote; SQLite's raise() takes a literal only.
    Q_ASSERT(IsIdentifier(table) && !message.contains(QLatin1Char('\'')));
    QStringList out;
    for (const char* action : {"update", "delete"}) {
        out << QStringLiteral(
                   "create trigger tr_%1_no_%2 before %2 on %1 begin select raise(abort, '%3'); end")
                   .arg(table, QLatin1String(action), message);
    }
    return out;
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
