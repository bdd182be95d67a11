#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;
struct pg_conn;
class QSqlError;

/// Connections to the program's database: its own SQLite file, Data/Data.db
/// (the default), or a shared PostgreSQL server that several desks work on.
/// The choice is made once at start (Db::UseServer) and holds for the run.
///
/// Each thread has its own connection, opened on first use and reused for the
/// rest of the thread's life (connections must not cross threads). Opening
/// never creates the file: a missing database stays missing until
/// EnsureDatabase() makes it. Every SQLite connection knows the collation
/// PINYIN, which orders Chinese names as a Chinese reader expects, and the
/// function pinyin_initials(text), GetPinyinInitials inside a query; a server
/// database has the same function (made with its tables) and orders by an
/// ICU collation (SqlDialect says how).
namespace Db {

enum class Backend
{
    Sqlite,
    Postgres,
};

/// Where a database server is and how to log in to it.
struct ServerAddress
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    bool requireTls = false; ///< sslmode=require instead of prefer
    int connectTimeoutSeconds = 5;
};

/// The database a connection opens: a SQLite file or a server.
struct Target
{
    Backend backend = Backend::Sqlite;
    QString file;
    ServerAddress server;
};

/// The program's database: the server when one was chosen, else DatabaseFile().
Target CurrentTarget();
Backend CurrentBackend();
inline bool OnServer()
{
    return CurrentBackend() == Backend::Postgres;
}

/// Makes every connection of the program go to @p server from now on.
void UseServer(const ServerAddress& server);
/// Back to the program's own file (the default).
void UseLocalFile();

/// This thread's connection; not open when the file is missing or unreadable
/// (lastError() says why).
QSqlDatabase Connection();

/// Closes the connections of every thread lazily: each thread reopens on its
/// next use. Called when the program folder changes or the file is replaced.
void CloseConnections();

/// Opens a private connection to @p path (used by worker threads and by
/// TestConnection); removed again by the destructor.
class ScopedConnection
{
public:
    struct Options
    {
        bool readOnly = false;
        bool create = false;
        int busyTimeoutMs = 5000;
    };
    explicit ScopedConnection(const Target& target, const Options& options);
    explicit ScopedConnection(const QString& path, const Options& options);
    explicit ScopedConnection(const QString& path) : ScopedConnection(path, Options{}) {}
    ~ScopedConnection();
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    QSqlDatabase database() const;
    bool isOpen() const;
    QString errorText() const { return m_error; }

private:
    QString m_name;
    QString m_error;
};

/// The SQLite handle behind an open connection (nullptr otherwise), for the
/// few places that read large results straight from SQLite.
sqlite3* NativeHandle(const QSqlDatabase& db);
/// The same for a server connection: libpq's handle, or nullptr.
pg_conn* ServerHandle(const QSqlDatabase& db);

/// A value that changes whenever the database changes: a commit by any
/// other connection or a change made through this thread's connection.
/// Lets a reader keep a large result while the data stay as they were.
quint64 ChangeStamp();

/// True for a failure that says nothing about the data, only that another
/// connection was in the way (a lock held too long, a deadlock): the
/// transaction was rolled back and may simply run again.
bool IsTransient(const QSqlError& error);

/// Opens @p db on @p path; registers the PINYIN collation. Returns false with
/// @p error filled when the file is missing (unless @p create) or no database.
bool OpenFile(QSqlDatabase& db, const QString& path, const ScopedConnection::Options& options,
              QString* error);

/// Opens @p db on @p server; false with @p error (the server's own reason)
/// when that fails within the address's time-out.
bool OpenServer(QSqlDatabase& db, const ServerAddress& server, QString* error);

} // namespace Db

/// Rolls a transaction back unless commit() succeeded. Writes that belong
/// together (a receipt's header and lines) run under one of these. On the
/// SQLite file the transaction takes the write lock at once (another desk's
/// program waits its turn there, rather than failing halfway).
class TransactionGuard
{
public:
    explicit TransactionGuard(QSqlDatabase db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    bool isActive() const { return m_active; }
    bool commit();
    QString errorText() const { return m_error; }
    /// The transaction could not start or end for a transient reason (Db::IsTransient).
    bool transientFailure() const { return m_transient; }

private:
    QSqlDatabase m_db;
    bool m_active = false;
    bool m_committed = false;
    bool m_transient = false;
    QString m_error;
};
