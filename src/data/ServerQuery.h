#pragma once

#include "data/SqlHelpers.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct pg_conn;
struct pg_result;

/// Statements run straight through libpq on a server connection (part of
/// ServerDatabase), for reading large results and copying many rows: QtSql
/// builds a QVariant per value, which costs more than the query itself on a
/// list of 100,000 rows. Values are still bound parameters, never part of
/// the SQL text.

/// @p sql with its '?' placeholders numbered as the server wants them ($1,
/// $2 …); a '?' inside a quoted literal or identifier stays as it is.
QByteArray ServerSql(const QString& sql);

/// The parameters of a statement as the texts libpq sends (null for SQL
/// null), converted as RunStatement binds them.
class ServerParams
{
public:
    explicit ServerParams(const SqlParams& params);
    int count() const { return int(m_values.size()); }
    const char* const* values() const { return m_values.data(); }

private:
    std::vector<QByteArray> m_texts;
    std::vector<const char*> m_values;
};

/// One statement's result; the statement runs on construction.
class ServerResult
{
public:
    ServerResult(pg_conn* connection, const QString& sql, const SqlParams& params);
    ~ServerResult();
    ServerResult(const ServerResult&) = delete;
    ServerResult& operator=(const ServerResult&) = delete;

    bool ok() const { return m_ok; }
    QString errorText() const { return m_error; }
    /// The failure as QtSql reports one (its native code the SQLSTATE).
    QSqlError error() const;
    /// How many rows an insert, update or delete touched.
    int rowsChanged() const;
    pg_result* get() const { return m_result; }
    int rows() const;
    int columns() const;
    /// The column is NUMERIC: its texts carry the column's scale ("12.50").
    bool isNumeric(int column) const;

private:
    pg_result* m_result = nullptr;
    bool m_ok = false;
    QString m_error;
    QString m_state; ///< the SQLSTATE of a failure
};

/// The server's message for the last failure on @p connection.
QString ServerErrorText(pg_conn* connection);

/// libpq's handle of an open server connection, or nullptr.
pg_conn* ServerConnectionHandle(const QSqlDatabase& db);

/// libpq's sslmode for @p tls.
QString SslMode(Db::ServerAddress::Tls tls);

/// A value of a connection setting, quoted: nothing in it is read as a
/// setting of its own (a database name holding '=', a path with blanks).
QString QuotedSetting(const QString& value);
