#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class QSqlError;

using SqlParams = QVariantList;

/// What an upgrade did.
struct UpgradeOutcome
{
    enum Result
    {
        Current,    ///< the database was of this program's version: nothing done
        Upgraded,   ///< brought from fromVersion to the program's version
        Refused,    ///< a version this program does not know (newer, or none): untouched
        Unreadable, ///< missing or not a database: nothing done, whoever opens it reports it
        Failed,     ///< could not be backed up or upgraded: left as it was
    };
    Result result = Failed;
    int fromVersion = 0;
    QString backupFile; ///< the backup made before upgrading
    QString error;      ///< a text for the user when refused or failed
};

/// Reports how far an upgrade (or a restore) has come (0 to 100) and what it
/// is doing. May be called from the thread the work runs on, many times a
/// second.
using UpgradeProgress = std::function<void(int percent, const QString& stage)>;

/// The program's database, as one object chosen once at start: its own
/// SQLite file (Data/Data.db) or a shared PostgreSQL server that several
/// desks work on. Everything that differs between the two lives behind this
/// interface: how a connection is opened, how SQL is spelt (Dialect), where
/// the tables' version is kept, making and upgrading the tables, backups and
/// restores, reading many rows fast, noticing what other desks changed, and
/// how a write waits for another desk. Windows, grids and stores ask the
/// object; nothing else asks which database it is. Another kind of database
/// would be one more implementation of this class.
namespace Db {

class Dialect;
class RowReader;
class ChangeWatcher;

/// Where a database server is and how to log in to it.
struct ServerAddress
{
    /// How the connection uses TLS.
    enum class Tls
    {
        Prefer,     ///< whenever the server offers it
        Require,    ///< refuse a server without TLS
        VerifyFull, ///< also check the server's certificate against caFile and its name
    };
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    Tls tls = Tls::Prefer;
    QString caFile; ///< the authority that signed the server's certificate (VerifyFull)
    int connectTimeoutSeconds = 5;
};

/// How a connection is opened.
struct ConnectionOptions
{
    bool readOnly = false;
    bool create = false;     ///< a missing file is made (SQLite)
    int busyTimeoutMs = 5000; ///< how long a statement waits for another program's lock (SQLite)
};

class Database : public std::enable_shared_from_this<Database>
{
public:
    virtual ~Database();

    // What it is

    /// How the program works on it, for the status bar: "单机版" or "网络版".
    virtual QString modeText() const = 0;
    /// Where it is, for messages: the file's path, or host:port/database.
    virtual QString location() const = 0;
    /// True when @p other is the same database (the same file, the same
    /// server and database and login).
    virtual bool sameAs(const Database& other) const = 0;
    /// How SQL is spelt for it.
    virtual const Dialect& dialect() const = 0;

    // Connections

    /// The QtSql driver of its connections.
    virtual QString driverName() const = 0;
    /// Opens @p db (made for driverName()); false with the reason in @p error.
    virtual bool open(QSqlDatabase& db, const ConnectionOptions& options, QString* error) const = 0;
    /// False for a connection the network or the server has dropped: it is
    /// not used again.
    virtual bool stillConnected(const QSqlDatabase& db) const;
    /// True when a connection opens and answers within @p timeoutSeconds
    /// (a missing file is never made); the reason of a failure in @p reason.
    virtual bool test(int timeoutSeconds, QString* reason) const = 0;
    /// Starts a write transaction on @p db that waits at most @p lockWaitMs
    /// for a lock another desk holds (0: the connection's usual wait).
    virtual bool beginWrite(QSqlDatabase& db, int lockWaitMs, QSqlError* failure) const = 0;
    /// True for a failure that says nothing about the data, only that another
    /// connection was in the way (a lock held too long, a deadlock): the
    /// transaction was rolled back and may simply run again.
    virtual bool isTransient(const QSqlError& error) const = 0;
    /// After a commit failed on @p db: true when the outcome is unknown (the
    /// connection was lost on the way, so the transaction may have been
    /// stored), false when the database refused it (nothing was stored).
    virtual bool commitOutcomeUnknown(const QSqlDatabase& db) const = 0;
    /// A value that changes whenever the data change: a commit by any other
    /// connection or a change through @p db. 0 when it cannot be read.
    virtual quint64 changeStamp(const QSqlDatabase& db) const = 0;
    /// Tells (on the thread that makes it, through its event loop) when
    /// receipts were stored, corrected, voided or deleted by someone else.
    virtual std::unique_ptr<ChangeWatcher> watchChanges() const = 0;

    /// Runs one statement that returns no rows (insert, update, delete) on
    /// @p db, inside whatever transaction it is in, with @p params bound to
    /// its '?' in order; @p changed gets the number of rows it touched. The
    /// writes of a save go through here: on a server it is one round trip
    /// (a prepared QSqlQuery takes three), which counts while the other
    /// desks wait for the numbering.
    virtual bool execute(QSqlDatabase& db, const QString& sql, const SqlParams& params, int* changed,
                         QSqlError* failure) const;

    // Rows

    /// Runs @p sql on @p db (a connection of this database, of any thread)
    /// and hands its rows over in blocks: one reader for every large read
    /// (grids, long lists).
    virtual std::unique_ptr<RowReader> read(const QSqlDatabase& db, const QString& sql,
                                            const SqlParams& params) const = 0;

    // Tables

    /// The version of the tables (0 when none was written).
    virtual bool readVersion(QSqlDatabase db, int* version, QString* error) const = 0;
    virtual bool writeVersion(QSqlDatabase db, int version, QString* error) const = 0;
    /// Makes the database with its tables and preset rows when there is none
    /// yet (a missing file, a server database without tables); an existing
    /// one is left as it is, one that holds other tables is refused.
    virtual bool ensure(QString* error) const = 0;
    /// Brings an older database to this program's version: first a backup
    /// into @p backupFolder, then every step in one transaction. A newer
    /// one is refused and not touched.
    virtual UpgradeOutcome upgrade(const QString& backupFolder, const UpgradeProgress& progress) const = 0;
    /// Inside the caller's transaction on @p db (empty): the tables and
    /// indexes of @p version, the preset rows, the version.
    bool create(QSqlDatabase db, int version, QString* error) const;
    /// Inside the caller's transaction on @p db: the upgrade steps after
    /// version @p from, each writing its version.
    bool runUpgradeSteps(QSqlDatabase db, int from, const UpgradeProgress& progress, QString* error) const;

    // Backups

    /// The ending of its backup files (".bak" for a file copy).
    virtual QString backupExtension() const = 0;
    /// Writes a checked backup into @p folder (made when missing, one level,
    /// readable by its owner only) under the name for @p time; never
    /// replaces a file.
    virtual bool backUp(const QString& folder, const QDateTime& time, QString* made, QString* error) const = 0;
    /// True when @p path is a backup this database can be restored from
    /// (of this program and of a version it can read).
    virtual bool checkBackup(const QString& path, QString* error) const = 0;
    /// What to tell the user when the backup made on closing failed with
    /// @p error; "" to close without a word.
    virtual QString closingBackupFailure(const QString& error) const = 0;
    /// Replaces the data by the backup @p path, keeping a backup of the data
    /// in @p backupFolder first; a backup of an older version is upgraded as
    /// part of the restore. On failure the data stay as they were.
    virtual bool restore(const QString& path, const QString& backupFolder, QString* error) const = 0;

protected:
    /// Calls @p tick now and then while a long statement runs on @p db
    /// (null @p tick: stop). Databases that cannot say do nothing.
    virtual void watchLongStatement(QSqlDatabase& db, const std::function<void()>& tick) const;
};

using DatabasePtr = std::shared_ptr<const Database>;

/// The SQLite file @p path; with an empty path the program's Data/Data.db,
/// wherever the program folder is when a connection opens.
DatabasePtr LocalFile(const QString& path = QString());
/// The database at @p server.
DatabasePtr Server(const ServerAddress& server);

/// The database the program works on: chosen once at start (Use), the
/// program's own file until then.
DatabasePtr Current();
/// Makes every connection of the program go to @p database from now on.
void Use(DatabasePtr database);
void UseServer(const ServerAddress& server);
/// Back to the program's own file (the default).
void UseLocalFile();

/// The database that opened @p db (a connection of Connection() or of a
/// ScopedConnection); null for any other.
DatabasePtr DatabaseOf(const QSqlDatabase& db);

/// This thread's connection to Current(); not open when the file is missing
/// or unreadable or the server does not answer (lastError() says why).
/// Each thread has its own, opened on first use and reused for the rest of
/// the thread's life (connections must not cross threads). Opening never
/// makes the file: a missing database stays missing until ensure() makes it.
QSqlDatabase Connection();

/// Closes the connections of every thread lazily: each thread reopens on its
/// next use. Called when the program folder changes or the data are replaced.
void CloseConnections();

/// A private connection to a database (worker threads, tests, one-off
/// work), removed again by the destructor. It keeps its database object
/// alive (every database object is made by LocalFile() or Server()).
class ScopedConnection
{
public:
    using Options = ConnectionOptions;
    ScopedConnection(const Database& database, const ConnectionOptions& options = {});
    explicit ScopedConnection(const DatabasePtr& database, const ConnectionOptions& options = {});
    /// To the SQLite file @p file (LocalFile(file)).
    explicit ScopedConnection(const QString& file, const ConnectionOptions& options = {});
    ~ScopedConnection();
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    QSqlDatabase database() const;
    bool isOpen() const;
    QString errorText() const { return m_error; }

private:
    DatabasePtr m_owner;
    QString m_name;
    QString m_error;
};

/// Database::execute() by the database that opened @p db; the failure's
/// text in @p error, and whether only another desk was in the way in
/// @p transient.
bool Execute(QSqlDatabase db, const QString& sql, const SqlParams& params, QString* error,
             int* changed = nullptr, bool* transient = nullptr);

/// The first row of @p sql on @p db (through Database::read), each value as
/// text (null as ""); an empty list when there is none, nullopt with
/// @p error when the statement failed. For the short questions a save asks
/// inside its transaction.
std::optional<QStringList> FirstRow(QSqlDatabase db, const QString& sql, const SqlParams& params,
                                    QString* error);

/// Current()'s changeStamp() on this thread's connection.
quint64 ChangeStamp();
/// Current()'s isTransient().
bool IsTransient(const QSqlError& error);

} // namespace Db

/// Rolls a transaction back unless commit() succeeded. Writes that belong
/// together (a receipt's header and lines) run under one of these. It is a
/// write transaction from the start: on the SQLite file it takes the write
/// lock at once (another program waits its turn there, rather than failing
/// halfway); @p lockWaitMs bounds how long it waits for another desk.
class TransactionGuard
{
public:
    explicit TransactionGuard(QSqlDatabase db, int lockWaitMs = 0);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    bool isActive() const { return m_active; }
    bool commit();
    QString errorText() const { return m_error; }
    /// The transaction could not start or end for a transient reason (Db::IsTransient).
    bool transientFailure() const { return m_transient; }
    /// The commit failed with the connection lost: it may have been stored.
    bool outcomeUnknown() const { return m_unknown; }

private:
    QSqlDatabase m_db;
    Db::DatabasePtr m_owner;
    bool m_active = false;
    bool m_committed = false;
    bool m_transient = false;
    bool m_unknown = false;
    QString m_error;
};
