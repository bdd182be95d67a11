/*
 * Keeps one database object as the program's current one and gives each thread its own QtSql
 * connection to it, found again by name. A global generation counter retires connections lazily:
 * CloseConnections bumps it, and each thread drops and reopens its stale connection on its next
 * Connection() call. A name-to-owner map lets Execute, FirstRow and TransactionGuard find the
 * database that opened any given connection, so they can dispatch to its execute, read, beginWrite
 * and error rules. ScopedConnection uses the same opening path for private connections that live
 * as long as the object.
 */
#include "data/Database.h"

#include "data/ChangeWatcher.h"
#include "data/RowReader.h"
#include "data/SqlHelpers.h"

#include <QAtomicInt>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

// Each CloseConnections bumps this. A thread connection stamped with an older value is dropped and
// reopened on the next call.
QAtomicInt g_generation{1};
// Only ever counts up, so every thread and scoped connection gets a name no other connection has
// had.
QAtomicInt g_serial{0};

// The database chosen at start; none means the program's own file.
QMutex g_currentMutex;
Db::DatabasePtr g_current;

// Which database opened which connection, by the connection's name.
QMutex g_ownersMutex;
// Weak, so the map never keeps a database object alive; lock() yields null once the object is
// gone.
QHash<QString, std::weak_ptr<const Db::Database>> g_owners;

void addOwner(const QString& name, const Db::Database& database)
{
    QMutexLocker lock(&g_ownersMutex);
    g_owners.insert(name, database.weak_from_this());
}

// The owner entry goes first, so DatabaseOf stops answering before the QtSql connection is closed
// and removed. The lookup passes false so it never reopens.
void removeConnection(const QString& name)
{
    {
        QMutexLocker lock(&g_ownersMutex);
        g_owners.remove(name);
    }
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

/// Adds the connection @p name for @p database and opens it.
QSqlDatabase openConnection(const QString& name, const Db::Database& database,
                            const Db::ConnectionOptions& options, QString* error)
{
    // The owner is registered and the connection returned even when opening fails; callers see
    // this through isOpen().
    QSqlDatabase db = QSqlDatabase::addDatabase(database.driverName(), name);
    addOwner(name, database);
    database.open(db, options, error);
    return db;
}

struct ThreadConnection
{
    QString name;
    int generation = 0;
    Db::DatabasePtr database;
    ~ThreadConnection()
    {
        if (!name.isEmpty())
            removeConnection(name);
    }
};
// One per thread; its destructor removes the thread's connection when the thread ends.
thread_local ThreadConnection t_connection;

} // namespace

namespace Db {

Database::~Database() = default;

// The default suits a file, which no network can drop.
bool Database::stillConnected(const QSqlDatabase&) const
{
    return true;
}

void Database::watchLongStatement(QSqlDatabase&, const std::function<void()>&) const {}

// Execution is attempted only when prepare succeeded. failure is filled only on failure, changed
// only on success.
bool Database::execute(QSqlDatabase& db, const QString& sql, const SqlParams& params, int* changed,
                       QSqlError* failure) const
{
    QSqlQuery query(db);
    bool ok = query.prepare(sql);
    for (const QVariant& value : params)
        query.addBindValue(BindableValue(value));
    ok = ok && query.exec();
    if (!ok && failure)
        *failure = query.lastError();
    if (ok && changed)
        *changed = query.numRowsAffected();
    return ok;
}

ChangeWatcher::~ChangeWatcher() = default;

DatabasePtr Current()
{
    QMutexLocker lock(&g_currentMutex);
    if (!g_current)
        g_current = LocalFile();
    return g_current;
}

// The old object lives on in any thread that has not reconnected yet, held there by
// t_connection.database, until that thread's next call.
void Use(DatabasePtr database)
{
    {
        QMutexLocker lock(&g_currentMutex);
        g_current = std::move(database);
    }
    CloseConnections();
}

void UseServer(const ServerAddress& server)
{
    Use(Server(server));
}

void UseLocalFile()
{
    Use(LocalFile());
}

DatabasePtr DatabaseOf(const QSqlDatabase& db)
{
    QMutexLocker lock(&g_ownersMutex);
    return g_owners.value(db.connectionName()).lock();
}

// A connection is reused only when its generation is current, it is still registered, open and
// still connected. Otherwise it is removed and a new one opens under a fresh name. A failed open
// is cached too, but it is not open, so it is retried on the next call. The error text is dropped;
// lastError() keeps it.
QSqlDatabase Connection()
{
    const int generation = g_generation.loadAcquire();
    if (!t_connection.name.isEmpty()) {
        if (t_connection.generation == generation && QSqlDatabase::contains(t_connection.name)) {
            QSqlDatabase db = QSqlDatabase::database(t_connection.name, false);
            if (db.isOpen() && t_connection.database->stillConnected(db))
                return db;
        }
        removeConnection(t_connection.name);
        t_connection.name.clear();
        t_connection.database.reset();
    }
    t_connection.name = QStringLiteral("tq-thread-%1").arg(g_serial.fetchAndAddRelaxed(1));
    t_connection.generation = generation;
    t_connection.database = Current();
    QString error;
    return openConnection(t_connection.name, *t_connection.database, ConnectionOptions{}, &error);
}

// The bump marks every other thread's connection stale; only this thread's connection is removed
// at once.
void CloseConnections()
{
    g_generation.fetchAndAddOrdered(1);
    if (!t_connection.name.isEmpty())
        removeConnection(t_connection.name);
    t_connection.name.clear();
    t_connection.database.reset();
}

// shared_from_this requires the database to be owned by a shared_ptr, so the connection can keep
// it alive. Opening errors stay in m_error.
ScopedConnection::ScopedConnection(const Database& database, const ConnectionOptions& options)
    : m_owner(database.shared_from_this()),
      m_name(QStringLiteral("tq-scoped-%1").arg(g_serial.fetchAndAddRelaxed(1)))
{
    openConnection(m_name, database, options, &m_error);
}

ScopedConnection::ScopedConnection(const DatabasePtr& database, const ConnectionOptions& options)
    : ScopedConnection(*database, options)
{
}

ScopedConnection::ScopedConnection(const QString& file, const ConnectionOptions& options)
    : ScopedConnection(LocalFile(file), options)
{
}

ScopedConnection::~ScopedConnection()
{
    removeConnection(m_name);
}

QSqlDatabase ScopedConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool ScopedConnection::isOpen() const
{
    return database().isOpen();
}

// Without a registered owner nothing runs: the error text says the database is not open, and
// transient stays false.
bool Execute(QSqlDatabase db, const QString& sql, const SqlParams& params, QString* error, int* changed,
             bool* transient)
{
    const DatabasePtr database = DatabaseOf(db);
    QSqlError failure;
    if (database && database->execute(db, sql, params, changed, &failure))
        return true;
    if (error)
        *error = database ? failure.text() : QStringLiteral("数据库未打开");
    if (transient)
        *transient = database && database->isTransient(failure);
    return false;
}

// Asks the reader for one row at most. Reals keep 15 significant digits, so 0.1 reads "0.1". Text
// and decimals come as UTF-8 bytes of the given size. The reader's state is checked after the row
// is taken, so an error while reading wins over a partial row.
std::optional<QStringList> FirstRow(QSqlDatabase db, const QString& sql, const SqlParams& params,
                                    QString* error)
{
    const DatabasePtr database = DatabaseOf(db);
    if (!database) {
        if (error)
            *error = QStringLiteral("数据库未打开");
        return std::nullopt;
    }
    const std::unique_ptr<RowReader> reader = database->read(db, sql, params);
    RowBlock block;
    QStringList row;
    if (reader->next(block, 1)) {
        for (int c = 0; c < block.columnCount(); ++c) {
            const Cell& cell = block.cell(0, c);
            switch (cell.kind) {
            case CellKind::Null:
                row << QString();
                break;
            case CellKind::Integer:
                row << QString::number(cell.integer);
                break;
            case CellKind::Real:
                row << QString::number(cell.real, 'g', 15);
                break;
            case CellKind::Text:
            case CellKind::Decimal:
                row << QString::fromUtf8(cell.text, qsizetype(cell.size));
                break;
            }
        }
    }
    if (!reader->ok()) {
        if (error)
            *error = reader->errorText();
        return std::nullopt;
    }
    return row;
}

// Returns 0 when this thread's connection is not open.
quint64 ChangeStamp()
{
    QSqlDatabase db = Connection();
    return db.isOpen() ? Current()->changeStamp(db) : 0;
}

bool IsTransient(const QSqlError& error)
{
    return Current()->isTransient(error);
}

} // namespace Db

// A connection without a registered owner is refused like a closed one. The driver's own error is
// used when it has one.
TransactionGuard::TransactionGuard(QSqlDatabase db, int lockWaitMs)
    : m_db(std::move(db)), m_owner(Db::DatabaseOf(m_db))
{
    if (!m_db.isOpen() || !m_owner) {
        m_error =
            m_db.lastError().text().isEmpty() ? QStringLiteral("数据库未打开") : m_db.lastError().text();
        return;
    }
    QSqlError failure;
    m_active = m_owner->beginWrite(m_db, lockWaitMs, &failure);
    if (!m_active) {
        m_error = failure.text();
        m_transient = m_owner->isTransient(failure);
    }
}

TransactionGuard::~TransactionGuard()
{
    if (m_active && !m_committed)
        m_db.rollback();
}

// A second call after a successful commit returns false. After a failed commit, the error,
// transient flag and unknown outcome are read from the connection before the rollback can change
// its state.
bool TransactionGuard::commit()
{
    if (!m_active || m_committed)
        return false;
    m_committed = m_db.commit();
    if (!m_committed) {
        const QSqlError failure = m_db.lastError();
        m_error = failure.text();
        m_transient = m_owner->isTransient(failure);
        m_unknown = m_owner->commitOutcomeUnknown(m_db);
        m_db.rollback();
    }
    return m_committed;
}
