#include "data/Database.h"

#include "core/Pinyin.h"
#include "data/ProgramFolder.h"

#include <QAtomicInt>
#include <QCollator>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <optional>

namespace {

QAtomicInt g_generation{1};
QAtomicInt g_serial{0};

// The server chosen at start; none means the program's own file.
QMutex g_targetMutex;
std::optional<Db::ServerAddress> g_server;
QAtomicInt g_onServer{0};

const QString kSqliteDriver = QStringLiteral("QSQLITE");
const QString kServerDriver = QStringLiteral("QPSQL");

/// Opens @p db (made for the target's driver) on @p target.
bool openTarget(QSqlDatabase& db, const Db::Target& target, const Db::ScopedConnection::Options& options,
                QString* error)
{
    if (target.backend == Db::Backend::Postgres)
        return Db::OpenServer(db, target.server, error);
    return Db::OpenFile(db, target.file, options, error);
}

QString driverFor(const Db::Target& target)
{
    return target.backend == Db::Backend::Postgres ? kServerDriver : kSqliteDriver;
}

/// A server connection that the server or the network dropped is not
/// reused: the next statement gets a new one.
bool stillConnected(const QSqlDatabase& db)
{
    pg_conn* server = Db::ServerHandle(db);
    return !server || PQstatus(server) == CONNECTION_OK;
}

struct ThreadConnection
{
    QString name;
    int generation = 0;
    ~ThreadConnection()
    {
        if (!name.isEmpty() && QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
};
thread_local ThreadConnection t_connection;

int pinyinCompare(void* arg, int len1, const void* s1, int len2, const void* s2)
{
    auto* collator = static_cast<QCollator*>(arg);
    const QString a = QString::fromUtf16(static_cast<const char16_t*>(s1), len1 / 2);
    const QString b = QString::fromUtf16(static_cast<const char16_t*>(s2), len2 / 2);
    const int c = collator->compare(a, b);
    if (c != 0)
        return c;
    return QString::compare(a, b); // equal under the collator: keep a stable order
}

void deleteCollator(void* arg)
{
    delete static_cast<QCollator*>(arg);
}

using TextTransform = QString (*)(const QString&);

// A function of one text for SQL: the transform travels as the function's
// user data; null stays null.
void textFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto transform = reinterpret_cast<TextTransform>(sqlite3_user_data(context));
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    const QString result = transform(QString::fromUtf16(text, bytes / 2));
    sqlite3_result_text16(context, result.utf16(), int(result.size() * 2), SQLITE_TRANSIENT);
}

QString lowerText(const QString& text)
{
    return text.toLower();
}

void addTextFunction(sqlite3* sqlite, const char* name, TextTransform transform)
{
    sqlite3_create_function_v2(sqlite, name, 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC,
                               reinterpret_cast<void*>(transform), textFunction, nullptr, nullptr, nullptr);
}

void registerCollations(QSqlDatabase& db)
{
    sqlite3* sqlite = Db::NativeHandle(db);
    if (!sqlite)
        return;
    auto* collator = new QCollator(QLocale(QLocale::Chinese, QLocale::China));
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    collator->setNumericMode(true);
    sqlite3_create_collation_v2(sqlite, "PINYIN", SQLITE_UTF16_ALIGNED, collator, pinyinCompare,
                                deleteCollator);
    // pinyin_initials(text): the initials GetPinyinInitials gives, so that a
    // search by initials can run inside a query.
    addTextFunction(sqlite, "pinyin_initials", &GetPinyinInitials);
    // lower(text) folds every letter, as a server database does, not only
    // the ASCII ones: a name compared without letter case is found whatever
    // its script ("Émile" and "émile", full-width "ＡＢ" and "ａｂ").
    addTextFunction(sqlite, "lower", &lowerText);
}

QString uriFor(const QString& path, const Db::ScopedConnection::Options& options)
{
    QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    uri += options.readOnly ? QStringLiteral("?mode=ro")
           : options.create ? QStringLiteral("?mode=rwc")
                            : QStringLiteral("?mode=rw");
    return uri;
}

} // namespace

namespace Db {

Target CurrentTarget()
{
    QMutexLocker lock(&g_targetMutex);
    Target target;
    if (g_server) {
        target.backend = Backend::Postgres;
        target.server = *g_server;
    } else {
        target.file = DatabaseFile();
    }
    return target;
}

Backend CurrentBackend()
{
    return g_onServer.loadAcquire() ? Backend::Postgres : Backend::Sqlite;
}

void UseServer(const ServerAddress& server)
{
    {
        QMutexLocker lock(&g_targetMutex);
        g_server = server;
        g_onServer.storeRelease(1);
    }
    CloseConnections();
}

void UseLocalFile()
{
    {
        QMutexLocker lock(&g_targetMutex);
        g_server.reset();
        g_onServer.storeRelease(0);
    }
    CloseConnections();
}

bool OpenServer(QSqlDatabase& db, const ServerAddress& server, QString* error)
{
    db.setHostName(server.host);
    db.setPort(server.port > 0 ? server.port : 5432);
    db.setDatabaseName(server.database);
    db.setUserName(server.user);
    db.setPassword(server.password);
    // The password travels encrypted whenever the server offers TLS; with
    // requireTls a server without it is refused.
    db.setConnectOptions(QStringLiteral("connect_timeout=%1;sslmode=%2;application_name=Tallyquill")
                             .arg(qMax(1, server.connectTimeoutSeconds))
                             .arg(server.requireTls ? QStringLiteral("require") : QStringLiteral("prefer")));
    if (db.open())
        return true;
    if (error) {
        const QSqlError e = db.lastError();
        *error = (e.databaseText().isEmpty() ? e.text() : e.databaseText()).trimmed();
    }
    return false;
}

pg_conn* ServerHandle(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<pg_conn* const*>(handle.data());
}

bool IsTransient(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    if (code.isEmpty())
        return false;
    // SQLSTATE: serialization failure, deadlock, lock not available.
    if (code == QLatin1String("40001") || code == QLatin1String("40P01") || code == QLatin1String("55P03"))
        return true;
    bool number = false;
    const int sqlite = code.toInt(&number);
    return number && ((sqlite & 0xff) == SQLITE_BUSY || (sqlite & 0xff) == SQLITE_LOCKED);
}

sqlite3* NativeHandle(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

quint64 ChangeStamp()
{
    QSqlDatabase db = Connection();
    if (ServerHandle(db)) {
        // The write-ahead log grows with every commit on the server, of any desk.
        QSqlQuery query(db);
        if (!query.exec(
                QStringLiteral("select cast(pg_current_wal_lsn() - cast('0/0' as pg_lsn) as bigint)")) ||
            !query.next())
            return 0;
        return query.value(0).toULongLong() + 1;
    }
    sqlite3* handle = NativeHandle(db);
    if (!handle)
        return 0;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("pragma data_version")) || !query.next())
        return 0;
    const quint64 others = query.value(0).toULongLong();
    const auto own = static_cast<quint64>(sqlite3_total_changes64(handle));
    return (others << 40) ^ own;
}

bool OpenFile(QSqlDatabase& db, const QString& path, const ScopedConnection::Options& options, QString* error)
{
    if (!options.create && !QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("数据库文件不存在: ") + path;
        return false;
    }
    db.setDatabaseName(uriFor(path, options));
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // A file that is not a database opens fine and fails on the first read.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
        if (error)
            *error = probe.lastError().text();
        probe.finish();
        db.close();
        return false;
    }
    probe.finish();
    registerCollations(db);
    return true;
}

QSqlDatabase Connection()
{
    const int generation = g_generation.loadAcquire();
    if (!t_connection.name.isEmpty()) {
        if (t_connection.generation == generation && QSqlDatabase::contains(t_connection.name)) {
            QSqlDatabase db = QSqlDatabase::database(t_connection.name, false);
            if (db.isOpen() && stillConnected(db))
                return db;
        }
        QSqlDatabase::database(t_connection.name, false).close();
        QSqlDatabase::removeDatabase(t_connection.name);
        t_connection.name.clear();
    }
    t_connection.name = QStringLiteral("tq-thread-%1").arg(g_serial.fetchAndAddRelaxed(1));
    t_connection.generation = generation;
    const Target target = CurrentTarget();
    QSqlDatabase db = QSqlDatabase::addDatabase(driverFor(target), t_connection.name);
    QString error;
    openTarget(db, target, ScopedConnection::Options{}, &error);
    return db;
}

void CloseConnections()
{
    g_generation.fetchAndAddOrdered(1);
    if (!t_connection.name.isEmpty() && QSqlDatabase::contains(t_connection.name)) {
        QSqlDatabase::database(t_connection.name, false).close();
        QSqlDatabase::removeDatabase(t_connection.name);
    }
    t_connection.name.clear();
}

ScopedConnection::ScopedConnection(const Target& target, const Options& options)
    : m_name(QStringLiteral("tq-scoped-%1").arg(g_serial.fetchAndAddRelaxed(1)))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(driverFor(target), m_name);
    openTarget(db, target, options, &m_error);
}

ScopedConnection::ScopedConnection(const QString& path, const Options& options)
    : ScopedConnection(Target{Backend::Sqlite, path, {}}, options)
{
}

ScopedConnection::~ScopedConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase ScopedConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool ScopedConnection::isOpen() const
{
    return database().isOpen();
}

} // namespace Db

TransactionGuard::TransactionGuard(QSqlDatabase db) : m_db(std::move(db))
{
    if (!m_db.isOpen()) {
        m_error =
            m_db.lastError().text().isEmpty() ? QStringLiteral("数据库未打开") : m_db.lastError().text();
        return;
    }
    QSqlError failure;
    if (Db::NativeHandle(m_db)) {
        // The write lock up front: two programs that each read first and
        // then want to write would otherwise have one of them refused.
        QSqlQuery begin(m_db);
        m_active = begin.exec(QStringLiteral("begin immediate"));
        failure = begin.lastError();
    } else {
        m_active = m_db.transaction();
        failure = m_db.lastError();
    }
    if (!m_active) {
        m_error = failure.text();
        m_transient = Db::IsTransient(failure);
    }
}

TransactionGuard::~TransactionGuard()
{
    if (m_active && !m_committed)
        m_db.rollback();
}

bool TransactionGuard::commit()
{
    if (!m_active || m_committed)
        return false;
    m_committed = m_db.commit();
    if (!m_committed) {
        m_error = m_db.lastError().text();
        m_transient = Db::IsTransient(m_db.lastError());
        m_db.rollback();
    }
    return m_committed;
}
