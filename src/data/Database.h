#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

/// Connections to the program's SQLite file, Data/Data.db.
///
/// Each thread has its own connection, opened on first use and reused for the
/// rest of the thread's life (SQLite connections must not cross threads).
/// Opening never creates the file: a missing database stays missing until
/// EnsureDatabase() makes it. Every connection knows the collation PINYIN,
/// which orders Chinese names as a Chinese reader expects, and the function
/// pinyin_initials(text), GetPinyinInitials inside a query.
namespace Db {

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

/// A value that changes whenever the database file changes: a commit by any
/// other connection or a change made through this thread's connection.
/// Lets a reader keep a large result while the data stay as they were.
quint64 ChangeStamp();

/// Opens @p db on @p path; registers the PINYIN collation. Returns false with
/// @p error filled when the file is missing (unless @p create) or no database.
bool OpenFile(QSqlDatabase& db, const QString& path, const ScopedConnection::Options& options,
              QString* error);

} // namespace Db

/// Rolls a transaction back unless commit() succeeded. Writes that belong
/// together (a receipt's header and lines) run under one of these.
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

private:
    QSqlDatabase m_db;
    bool m_active = false;
    bool m_committed = false;
    QString m_error;
};
