/*
 * Runs SQL straight through libpq on an open QtSql server connection. ServerSql renumbers the '?'
 * placeholders, ServerParams turns the bound values into text, and ServerResult runs one statement
 * when it is built and frees its result when destroyed. The remaining helpers find the libpq
 * handle behind a QSqlDatabase, read the connection's last error, and spell connection settings
 * (sslmode, quoted values).
 */
#include "data/ServerQuery.h"

#include <libpq-fe.h>

#include <QSqlDriver>
#include <QSqlError>

namespace {

// The type oid of NUMERIC (pg_type.h).
constexpr Oid kNumericOid = 1700;

// Bools go as "1"/"0", and floating values go with 17 significant digits, enough to give back the
// same double. Every other type goes as its string in UTF-8.
QByteArray textOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(value.toDouble(), 'g', 17);
    default:
        return value.toString().toUtf8();
    }
}

} // namespace

QByteArray ServerSql(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int number = 0;
    QChar quote;
    for (const QChar c : sql) {
        // Inside a quoted literal or identifier, only the same quote ends it, so a doubled ''
        // closes and reopens. Example: "a = '?' and b = ?" becomes "a = '?' and b = $1".
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++number);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

ServerParams::ServerParams(const SqlParams& params)
{
    // Reserving both vectors up front means appending never reallocates them.
    m_texts.reserve(size_t(params.size()));
    m_values.reserve(size_t(params.size()));
    for (const QVariant& raw : params) {
        const QVariant value = BindableValue(raw);
        // A null value is sent as a nullptr, which libpq passes as SQL null; the empty text keeps
        // m_texts and m_values the same length.
        if (value.isNull()) {
            m_texts.emplace_back();
            m_values.push_back(nullptr);
            continue;
        }
        m_texts.push_back(textOf(value));
        m_values.push_back(m_texts.back().constData());
    }
}

ServerResult::ServerResult(pg_conn* connection, const QString& sql, const SqlParams& params)
{
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        m_error = QStringLiteral("没有连接到数据库服务器");
        return;
    }
    // A statement of QtSql still delivering rows would mix with this one.
    if (PQtransactionStatus(connection) == PQTRANS_ACTIVE) {
        m_error = QStringLiteral("数据库连接正忙");
        return;
    }
    const ServerParams values(params);
    // No parameter types are given, so the server infers them. Parameters and results both travel
    // as text (last argument 0).
    m_result = PQexecParams(connection, ServerSql(sql).constData(), values.count(), nullptr, values.values(),
                            nullptr, nullptr, 0);
    const ExecStatusType status = m_result ? PQresultStatus(m_result) : PGRES_FATAL_ERROR;
    // PGRES_COPY_IN counts as a failure here, so a caller starting a COPY must check the status
    // itself.
    m_ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
    if (!m_ok) {
        m_error = m_result ? QString::fromUtf8(PQresultErrorMessage(m_result)).trimmed()
                           : ServerErrorText(connection);
        // The SQLSTATE becomes the native code of error(), and a caller can test it.
        if (const char* state = m_result ? PQresultErrorField(m_result, PG_DIAG_SQLSTATE) : nullptr)
            m_state = QString::fromLatin1(state);
    }
}

QSqlError ServerResult::error() const
{
    return m_ok ? QSqlError() : QSqlError(QString(), m_error, QSqlError::StatementError, m_state);
}

int ServerResult::rowsChanged() const
{
    // PQcmdTuples gives "" for statements without a row count, which toInt reads as 0.
    return m_result ? QByteArray(PQcmdTuples(m_result)).toInt() : 0;
}

ServerResult::~ServerResult()
{
    PQclear(m_result);
}

int ServerResult::rows() const
{
    return m_result ? PQntuples(m_result) : 0;
}

int ServerResult::columns() const
{
    return m_result ? PQnfields(m_result) : 0;
}

bool ServerResult::isNumeric(int column) const
{
    return m_result && PQftype(m_result, column) == kNumericOid;
}

QString ServerErrorText(pg_conn* connection)
{
    return connection ? QString::fromUtf8(PQerrorMessage(connection)).trimmed()
                      : QStringLiteral("没有连接到数据库服务器");
}

QString SslMode(Db::ServerAddress::Tls tls)
{
    switch (tls) {
    case Db::ServerAddress::Tls::Require:
        return QStringLiteral("require");
    case Db::ServerAddress::Tls::VerifyFull:
        return QStringLiteral("verify-full");
    case Db::ServerAddress::Tls::Prefer:
        break;
    }
    // Prefer, and any value not listed, gives libpq's "prefer".
    return QStringLiteral("prefer");
}

QString QuotedSetting(const QString& value)
{
    QString out = value;
    // Backslashes are doubled before the quotes are escaped, so the backslash added before a quote
    // is not doubled again. Example: it's becomes 'it\'s'.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

pg_conn* ServerConnectionHandle(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The driver's handle is accepted under either spelling of libpq's connection type; any other
    // handle gives nullptr.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<pg_conn* const*>(handle.data());
}
