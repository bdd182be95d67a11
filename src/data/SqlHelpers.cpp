/*
 * Wraps QtSql for the stores. Each helper takes this thread's connection from Db::Connection(),
 * runs one statement through RunStatement with every value bound, and turns failures into an empty
 * or false result plus the text in an optional error pointer. The query helpers first clear that
 * error, so a non-empty error after a call means this call failed.
 */
#include "data/SqlHelpers.h"

#include "data/Database.h"
#include "data/SqlDialect.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QThread>

namespace {

// Lets every helper accept a null error pointer.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A connection that never opened may have no error text of its own; then the message names the
// current database's location instead.
QString errorText(const QSqlQuery& query, const QSqlDatabase& db)
{
    if (!db.isOpen())
        return db.lastError().text().isEmpty() ? QStringLiteral("无法打开数据库: ") + Db::Current()->location()
                                               : db.lastError().text();
    return query.lastError().text();
}

} // namespace

bool TestServerConnection(const Db::ServerAddress& address, QString* reason)
{
    return Db::Server(address)->test(address.connectTimeoutSeconds, reason);
}

bool TestConnection(int timeoutSeconds, QString* reason)
{
    return Db::Current()->test(timeoutSeconds, reason);
}

bool RunStatement(QSqlQuery& query, const QString& sql, const SqlParams& params, QString* error)
{
    // A statement without values runs as it stands: a server prepares no
    // table or lock statement, and a one-off statement needs no preparing.
    if (params.isEmpty()) {
        // exec(sql) runs the text directly, with no prepare step.
        if (!query.exec(sql)) {
            setError(error, query.lastError().text());
            return false;
        }
        return true;
    }
    if (!query.prepare(sql)) {
        setError(error, query.lastError().text());
        return false;
    }
    // Values bind in order to the '?' placeholders, each through BindableValue so that null texts
    // become "".
    for (const QVariant& value : params)
        query.addBindValue(BindableValue(value));
    if (!query.exec()) {
        setError(error, query.lastError().text());
        return false;
    }
    return true;
}

QSqlQuery GetQuery(const QString& sql, const SqlParams& params, QString* error)
{
    setError(error, QString());
    QSqlDatabase db = Db::Connection();
    QSqlQuery query(db);
    // Forward-only, because every caller reads the rows once in order.
    query.setForwardOnly(true);
    if (!db.isOpen()) {
        setError(error, errorText(query, db));
        return query;
    }
    if (!RunStatement(query, sql, params, error)) {
        // After a failure the query is reset, so isActive() is false and next() yields nothing;
        // callers can loop over it without checking the error.
        query.finish();
        query.clear();
    }
    return query;
}

QStringList QueryToStrings(const QString& sql, const SqlParams& params, QString* error)
{
    QStringList out;
    QSqlQuery query = GetQuery(sql, params, error);
    // isActive() guards the loop for the reset query from a failed GetQuery.
    while (query.isActive() && query.next())
        out << FieldText(query.value(0));
    return out;
}

bool SqlHasRows(const QString& sql, const SqlParams& params, QString* error)
{
    QSqlQuery query = GetQuery(sql, params, error);
    return query.isActive() && query.next();
}

bool RecordExists(const QString& table, const QString& column, const QString& value, bool ignoreCase,
                  QString* error)
{
    if (!SqlDialect::IsIdentifier(table) || !SqlDialect::IsIdentifier(column)) {
        setError(error, QStringLiteral("无效的表名或列名: ") + table + QLatin1Char('.') + column);
        return false;
    }
    QString sql = QStringLiteral(" select 1 from ") + table;
    SqlParams params;
    // Both sides are folded: the value by Qt's toLower and the column by SQL lower(), for example
    // "ABC" is searched as lower(col) = 'abc'.
    if (ignoreCase) {
        sql += QStringLiteral(" where ") + SqlDialect::Lower(column) + QStringLiteral(" = ?");
        params << value.toLower();
    } else {
        sql += QStringLiteral(" where ") + SqlDialect::CaseSensitive(column) + QStringLiteral(" = ?");
        params << value;
    }
    // One row is enough to answer, so the search stops there.
    sql += QStringLiteral(" limit 1");
    return SqlHasRows(sql, params, error);
}

bool RecordExistsNoCase(const QString& table, const QString& column, const QString& value, QString* error)
{
    return RecordExists(table, column, value, true, error);
}

bool NameExists(const QString& table, const QString& value, QString* error)
{
    return RecordExists(table, QStringLiteral("Name"), value, true, error);
}

bool ExecSql(const QString& sql, const SqlParams& params, QString* error)
{
    setError(error, QString());
    QSqlDatabase db = Db::Connection();
    QSqlQuery query(db);
    if (!db.isOpen()) {
        setError(error, errorText(query, db));
        return false;
    }
    if (!RunStatement(query, sql, params, error))
        return false;
    // Zero affected rows is reported as false with an error left empty, because only RunStatement
    // sets it.
    return query.numRowsAffected() > 0;
}

bool ExecSqlWithBlob(const QString& sql, const QString& blobName, const QByteArray* blob,
                     const QVariantMap& named, QString* error)
{
    setError(error, QString());
    QSqlDatabase db = Db::Connection();
    QSqlQuery query(db);
    if (!db.isOpen()) {
        setError(error, errorText(query, db));
        return false;
    }
    if (!query.prepare(sql)) {
        setError(error, query.lastError().text());
        return false;
    }
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        query.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(),
                        BindableValue(it.value()));
    const QString name = blobName.trimmed();
    if (!name.isEmpty()) {
        const QString placeholder = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
        // A null blob is bound as a null QByteArray variant, so the parameter keeps a binary type
        // while its value is SQL null.
        query.bindValue(placeholder, blob ? QVariant(*blob) : QVariant(QMetaType::fromType<QByteArray>()));
    }
    if (!query.exec()) {
        setError(error, query.lastError().text());
        return false;
    }
    return query.numRowsAffected() > 0;
}

QVariant BindableValue(const QVariant& value)
{
    // Only a null QString changes. An empty but non-null QString, and null values of other types,
    // pass unchanged.
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(QStringLiteral(""));
    return value;
}

QString FieldText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double d = value.toDouble();
        // Fifteen significant digits hide binary rounding: 0.1+0.2 shows as "0.3" and 12.0 as
        // "12".
        return QString::number(d, 'g', 15);
    }
    default:
        return value.toString();
    }
}
