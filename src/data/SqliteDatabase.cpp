#include "data/SqliteDatabase.h"

#include "core/Pinyin.h"
#include "data/Backup.h"
#include "data/ChangeWatcher.h"
#include "data/DatabaseCopy.h"
#include "data/ProgramFolder.h"
#include "data/RowReader.h"
#include "data/Schema.h"
#include "data/SqlHelpers.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>

#include <sqlite3.h>

#include <optional>

namespace {

// This name opens an in-memory database: open() skips the file check and the URI options for it,
// and ensure() creates nothing.
const QString kMemory = QStringLiteral(":memory:");
// How often the watcher asks whether another connection committed.
constexpr int kWatchIntervalMs = 1000;
// The watcher never waits long for a file another program is writing.
constexpr int kWatchBusyMs = 50;

class Dialect final : public Db::Dialect
{
public:
    // PINYIN exists only on connections that went through open(), which registers it.
    QString pinyinOrder(const QString& column) const override { return column + QStringLiteral(" collate PINYIN"); }
    QString caseSensitive(const QString& column) const override
    {
        return column + QStringLiteral(" collate binary");
    }
    QString likeEscaped(const QString& column) const override
    {
        // In C++ source "'\\\\'" is the SQL text '\', so the bound pattern escapes % and _ with a
        // backslash.
        return column + QStringLiteral(" like ? escape '\\'");
    }
    // A write transaction already holds the whole file.
    QString forUpdate() const override { return QString(); }
    // With autoincrement, SQLite never gives out again the id of a deleted row.
    QString keyType() const override { return QStringLiteral("integer primary key autoincrement"); }
    QString noCaseTextType() const override { return QStringLiteral("text collate nocase"); }
    QString blobType() const override { return QStringLiteral("blob"); }
    // The version is kept in the file's header; the functions are registered
    // on every connection.
    QStringList preamble() const override { return {}; }
    // For a table T it gives two triggers, tr_T_no_update and tr_T_no_delete. Each aborts the
    // statement with the message before any change, so only inserts reach the table.
    QStringList protectRowsStatements(const QString& table, const QString& message) const override
    {
        // The message is ours and holds no quote; raise() takes a literal only.
        Q_ASSERT(SqlDialect::IsIdentifier(table) && !message.contains(QLatin1Char('\'')));
        QStringList out;
        for (const char* action : {"update", "delete"}) {
            out << QStringLiteral(
                       "create trigger tr_%1_no_%2 before %2 on %1 begin select raise(abort, '%3'); end")
                       .arg(table, QLatin1String(action), message);
        }
        return out;
    }
};

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The QSQLITE driver exposes its raw handle as a QVariant named "sqlite3*". A closed connection or
// a different driver gives nullptr, and callers then skip the C-interface work.
sqlite3* handleOf(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

// SQLite passes lengths in bytes of UTF-16, so each is halved to get characters. Numeric mode
// sorts "2" before "10". The binary tie-break keeps strings that differ only in case, such as "a"
// and "A", from comparing equal.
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
    // Called by SQLite when the connection closes or the collation is replaced; each connection's
    // collator is freed this way.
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
    // SQLITE_TRANSIENT makes SQLite copy the text, because result is destroyed when this function
    // returns.
    sqlite3_result_text16(context, result.utf16(), int(result.size() * 2), SQLITE_TRANSIENT);
}

QString lowerText(const QString& text)
{
    return text.toLower();
}

void addTextFunction(sqlite3* sqlite, const char* name, TextTransform transform)
{
    // Deterministic lets SQLite use the function in indexes and fold constant calls. A function
    // registered under an existing name such as "lower" replaces the built-in one on this
    // connection.
    sqlite3_create_function_v2(sqlite, name, 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC,
                               reinterpret_cast<void*>(transform), textFunction, nullptr, nullptr, nullptr);
}

void registerFunctions(sqlite3* sqlite)
{
    // Each connection gets its own collator, owned from here on by SQLite through deleteCollator.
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

QString uriFor(const QString& path, const Db::ConnectionOptions& options)
{
    QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    // Read-only takes precedence over create. Mode rw fails on a missing file, while rwc creates
    // it.
    uri += options.readOnly ? QStringLiteral("?mode=ro")
           : options.create ? QStringLiteral("?mode=rwc")
                            : QStringLiteral("?mode=rw");
    return uri;
}

// index is 1-based. Whole numbers and bools bind as 64-bit integers (true as 1), and any other
// type binds as its toString() text.
int bindValue(sqlite3_stmt* statement, int index, const QVariant& raw)
{
    const QVariant value = BindableValue(raw);
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    default: {
        const QString text = value.toString();
        return sqlite3_bind_text16(statement, index, text.utf16(), static_cast<int>(text.size() * 2),
                                   SQLITE_TRANSIENT);
    }
    }
}

/// Rows straight from SQLite's C interface, stepped as they are asked for.
class Reader final : public Db::RowReader
{
public:
    // Failures are kept in m_error and not thrown, so next() then returns false. Binding stops at
    // the first parameter that fails, and the column names come from the prepared statement before
    // any step.
    Reader(const QSqlDatabase& db, const QString& sql, const SqlParams& params)
    {
        m_db = handleOf(db);
        if (!m_db) {
            m_error = db.isOpen() ? QStringLiteral("不是 SQLite 数据库连接")
                                  : (db.lastError().text().isEmpty() ? QStringLiteral("无法打开数据库")
                                                                     : db.lastError().text());
            return;
        }
        int rc = sqlite3_prepare16_v2(m_db, sql.utf16(), int(sql.size() * 2), &m_statement, nullptr);
        for (int i = 0; rc == SQLITE_OK && i < params.size(); ++i)
            rc = bindValue(m_statement, i + 1, params.at(i));
        if (rc != SQLITE_OK || !m_statement) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return;
        }
        const int columns = sqlite3_column_count(m_statement);
        for (int i = 0; i < columns; ++i)
            m_columns << QString::fromUtf8(sqlite3_column_name(m_statement, i));
    }
    // A statement that was never prepared is null, which sqlite3_finalize accepts.
    ~Reader() override { sqlite3_finalize(m_statement); }

    // Gives at most maxRows rows per call. For 250 rows with maxRows 100 it gives 100, 100, then
    // 50, and m_done is set; the next call returns false without stepping after SQLITE_DONE again.
    bool next(Db::RowBlock& block, int maxRows) override
    {
        const int columns = int(m_columns.size());
        block.reset(columns, maxRows);
        if (!ok() || m_done)
            return false;
        int rows = 0;
        int rc = SQLITE_ROW;
        while (rows < maxRows && (rc = sqlite3_step(m_statement)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                fill(block, rows, c);
            ++rows;
        }
        block.setRowCount(rows);
        if (rows < maxRows) {
            m_done = true;
            // A step that ended with anything other than SQLITE_DONE ended early, so the reason is
            // recorded and ok() turns false.
            if (rc != SQLITE_DONE)
                m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        }
        return rows > 0 && ok();
    }

private:
    void fill(Db::RowBlock& block, int row, int column)
    {
        Db::Cell& cell = block.at(row, column);
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_NULL:
            cell.kind = Db::CellKind::Null;
            return;
        case SQLITE_INTEGER:
            cell.kind = Db::CellKind::Integer;
            cell.integer = sqlite3_column_int64(m_statement, column);
            return;
        case SQLITE_FLOAT:
            cell.kind = Db::CellKind::Real;
            cell.real = sqlite3_column_double(m_statement, column);
            return;
        default: {
            // Text and blobs both arrive as bytes. The pointer is valid only until the next step,
            // so it goes through block.keep; a null pointer (an empty value) gives "".
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
            const auto size = quint32(sqlite3_column_bytes(m_statement, column));
            cell.kind = Db::CellKind::Text;
            cell.size = size;
            cell.text = text ? block.keep(text, size) : "";
            return;
        }
        }
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    bool m_done = false;
};

/// Asks the file's change counter now and then: it moves when any other
/// connection (another program, or a thread of this one) commits.
class Watcher final : public Db::ChangeWatcher
{
public:
    // The shared pointer keeps the database object alive for as long as the watcher. The first
    // poll sets the baseline, so the first tick does not report a change.
    explicit Watcher(std::shared_ptr<const Db::SqliteDatabase> database) : m_database(std::move(database))
    {
        connect(&m_timer, &QTimer::timeout, this, &Watcher::poll);
        m_timer.start(kWatchIntervalMs);
        poll();
    }

private:
    void poll()
    {
        if (!m_connection || !m_connection->isOpen()) {
            Db::ConnectionOptions options;
            options.readOnly = true;
            options.busyTimeoutMs = kWatchBusyMs;
            m_connection = std::make_unique<Db::ScopedConnection>(*m_database, options);
            // data_version values belong to one connection, so a new connection starts a new
            // baseline and does not emit.
            m_version.reset();
            if (!m_connection->isOpen())
                return;
        }
        QSqlQuery query(m_connection->database());
        if (!query.exec(QStringLiteral("pragma data_version")) || !query.next())
            return; // busy or gone: asked again at the next tick
        const qint64 version = query.value(0).toLongLong();
        // Finishing releases the read, so the watcher holds no lock between ticks.
        query.finish();
        if (m_version && *m_version != version)
            Q_EMIT changed();
        m_version = version;
    }

    std::shared_ptr<const Db::SqliteDatabase> m_database;
    std::unique_ptr<Db::ScopedConnection> m_connection;
    std::optional<qint64> m_version;
    QTimer m_timer;
};

// The progress handler gets no user data, so each thread's connection calls the tick stored for
// that thread.
thread_local std::function<void()> t_statementTick;

// SQLite calls back after this many of its instructions while a statement
// runs; building an index takes about one call per 1000 rows of its table.
constexpr int kInstructionsPerTick = 10000;

int onProgress(void*)
{
    if (t_statementTick)
        t_statementTick();
    // Zero lets the statement go on; a non-zero value would interrupt it.
    return 0;
}

} // namespace

namespace Db {

// One stateless dialect, shared by every SQLite database object.
const Dialect& SqliteDialect()
{
    static const ::Dialect dialect;
    return dialect;
}

DatabasePtr LocalFile(const QString& path)
{
    return std::make_shared<SqliteDatabase>(path);
}

SqliteDatabase::SqliteDatabase(QString path) : m_path(std::move(path)) {}

QString SqliteDatabase::path() const
{
    // An empty path means the program's default database file.
    return m_path.isEmpty() ? DatabaseFile() : m_path;
}

QString SqliteDatabase::modeText() const
{
    return QStringLiteral("单机版");
}

QString SqliteDatabase::location() const
{
    return QDir::toNativeSeparators(path());
}

bool SqliteDatabase::sameAs(const Database& other) const
{
    const auto* file = dynamic_cast<const SqliteDatabase*>(&other);
    // Compares cleaned paths, so "Data/./Data.db" equals "Data/Data.db"; a database of another
    // kind is never the same.
    return file && QDir::cleanPath(file->path()) == QDir::cleanPath(path());
}

const Dialect& SqliteDatabase::dialect() const
{
    return SqliteDialect();
}

QString SqliteDatabase::driverName() const
{
    return QStringLiteral("QSQLITE");
}

bool SqliteDatabase::open(QSqlDatabase& db, const ConnectionOptions& options, QString* error) const
{
    const QString file = path();
    if (file == kMemory) {
        db.setDatabaseName(kMemory);
    } else {
        // A missing file is reported here with its name, not by the driver, unless creating was
        // asked for.
        if (!options.create && !QFileInfo(file).isFile())
            return fail(error, QStringLiteral("数据库文件不存在: ") + file);
        db.setDatabaseName(uriFor(file, options));
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs));
    }
    if (!db.open())
        return fail(error, db.lastError().text());
    // A file that is not a database opens fine and fails on the first read.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
        fail(error, probe.lastError().text());
        probe.finish();
        db.close();
        return false;
    }
    probe.finish();
    // Functions are registered only on a connection that passed the probe.
    if (sqlite3* handle = handleOf(db))
        registerFunctions(handle);
    return true;
}

bool SqliteDatabase::test(int timeoutSeconds, QString* reason) const
{
    ConnectionOptions options;
    options.readOnly = true;
    // Seconds become milliseconds for the busy wait, and a negative time-out counts as zero.
    // Read-only, so a test never creates the file.
    options.busyTimeoutMs = qMax(0, timeoutSeconds) * 1000;
    ScopedConnection connection(*this, options);
    if (!connection.isOpen())
        return fail(reason, connection.errorText());
    // The schema read on opening may pass on a file another program holds an
    // exclusive lock on; reading a user table waits for the lock (bounded by
    // the busy time-out) and fails when it persists.
    QSqlQuery query(connection.database());
    const bool ok = query.exec(QStringLiteral("select count(*) from tb_User"));
    if (!ok)
        fail(reason, query.lastError().text());
    query.finish();
    return ok;
}

bool SqliteDatabase::beginWrite(QSqlDatabase& db, int lockWaitMs, QSqlError* failure) const
{
    sqlite3* handle = handleOf(db);
    // A lockWaitMs of zero or less keeps the connection's current busy time-out for the begin.
    if (handle && lockWaitMs > 0)
        sqlite3_busy_timeout(handle, lockWaitMs);
    // The write lock up front: two programs that each read first and then
    // want to write would otherwise have one of them refused.
    QSqlQuery begin(db);
    const bool ok = begin.exec(QStringLiteral("begin immediate"));
    if (!ok && failure)
        *failure = begin.lastError();
    // Later statements wait as long as the connection usually does.
    if (handle && lockWaitMs > 0)
        sqlite3_busy_timeout(handle, ConnectionOptions{}.busyTimeoutMs);
    return ok;
}

bool SqliteDatabase::isTransient(const QSqlError& error) const
{
    bool number = false;
    const int code = error.nativeErrorCode().toInt(&number);
    // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT (517) & 0xff
    // gives 5, which is SQLITE_BUSY. A non-numeric code is not transient.
    return number && ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED);
}

// A file's commit either happened or was refused and rolled back.
bool SqliteDatabase::commitOutcomeUnknown(const QSqlDatabase&) const
{
    return false;
}

quint64 SqliteDatabase::changeStamp(const QSqlDatabase& db) const
{
    sqlite3* handle = handleOf(db);
    if (!handle)
        return 0;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("pragma data_version")) || !query.next())
        return 0;
    const quint64 others = query.value(0).toULongLong();
    const auto own = static_cast<quint64>(sqlite3_total_changes64(handle));
    // data_version moves on commits by others, and total_changes64 counts this connection's own
    // row changes. For example, others 3 and own 7 give (3 << 40) ^ 7, so a change in either
    // alters the stamp; 0 means it could not be read.
    return (others << 40) ^ own;
}

std::unique_ptr<ChangeWatcher> SqliteDatabase::watchChanges() const
{
    // shared_from_this requires that this object is held by a shared_ptr, as LocalFile and the
    // upgrade helpers create it.
    return std::make_unique<Watcher>(std::static_pointer_cast<const SqliteDatabase>(shared_from_this()));
}

std::unique_ptr<RowReader> SqliteDatabase::read(const QSqlDatabase& db, const QString& sql,
                                                const SqlParams& params) const
{
    return std::make_unique<Reader>(db, sql, params);
}

bool SqliteDatabase::readVersion(QSqlDatabase db, int* version, QString* error) const
{
    QSqlQuery q(db);
    if (!RunStatement(q, QStringLiteral("pragma user_version"), {}, error))
        return false;
    *version = q.next() ? q.value(0).toInt() : 0;
    return true;
}

bool SqliteDatabase::writeVersion(QSqlDatabase db, int version, QString* error) const
{
    QSqlQuery q(db);
    return RunStatement(q, QStringLiteral("pragma user_version = %1").arg(version), {}, error);
}

bool SqliteDatabase::ensure(QString* error) const
{
    const QString file = path();
    // An existing file is accepted as it is; its contents are checked when it is opened.
    if (file == kMemory || QFileInfo::exists(file))
        return true;
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return fail(error, QStringLiteral("无法创建目录: ") + QFileInfo(file).absolutePath());
    // Build the database beside its final name and move it in place whole, so
    // an interrupted start never leaves a half-made Data.db.
    const QString building = file + QStringLiteral(".new");
    // A leftover ".new" from an interrupted start is removed before building again.
    QFile::remove(building);
    QString err;
    bool ok = false;
    {
        ConnectionOptions options;
        options.create = true;
        // The inner scope closes this connection before the rename below moves the file.
        ScopedConnection connection(std::make_shared<SqliteDatabase>(building), options);
        ok = connection.isOpen() && Schema::CreateSchema(connection.database(), &err);
        if (!connection.isOpen())
            err = connection.errorText();
    }
    if (ok && !QFile::rename(building, file)) {
        ok = false;
        err = QStringLiteral("无法创建数据库文件: ") + file;
    }
    if (!ok) {
        QFile::remove(building);
        fail(error, err);
    }
    CloseConnections();
    return ok;
}

// Steps in order: read the version on a connection closed before anything else, stop if it is
// current or refused, make a backup if a folder is given, then run every upgrade step and commit
// in one transaction. On any failure the file is left as it was.
UpgradeOutcome SqliteDatabase::upgradeFile(const QString* backupFolder, const UpgradeProgress& progress) const
{
    UpgradeOutcome out;
    const QString file = path();
    {
        if (!QFileInfo(file).isFile()) {
            out.result = UpgradeOutcome::Unreadable;
            out.error = QStringLiteral("数据库文件不存在: ") + file;
            return out;
        }
        ScopedConnection connection(*this);
        if (!connection.isOpen() || !readVersion(connection.database(), &out.fromVersion, &out.error)) {
            if (!connection.isOpen())
                out.error = connection.errorText();
            out.result = UpgradeOutcome::Unreadable;
            return out;
        }
    }
    if (out.fromVersion == Schema::kVersion) {
        out.result = UpgradeOutcome::Current;
        return out;
    }
    out.error = Schema::VersionRefusal(out.fromVersion);
    if (!out.error.isEmpty()) {
        out.result = UpgradeOutcome::Refused;
        return out;
    }
    if (backupFolder) {
        if (progress)
            progress(0, QStringLiteral("正在备份数据库……"));
        QString err;
        if (!MakeBackup(file, *backupFolder, QDateTime::currentDateTime(), &out.backupFile, &err)) {
            out.error = QStringLiteral("升级数据库前无法备份（%1），数据库没有改动。").arg(err);
            return out;
        }
    }
    ScopedConnection connection(*this);
    QString err = connection.errorText();
    bool ok = connection.isOpen();
    if (ok) {
        QSqlDatabase db = connection.database();
        TransactionGuard tx(db);
        // A failed step or commit rolls back the whole transaction, so the file stays at its old
        // version.
        ok = tx.isActive() && runUpgradeSteps(db, out.fromVersion, progress, &err) && tx.commit();
        if (!ok && err.isEmpty())
            err = tx.errorText();
    }
    if (!ok) {
        out.error =
            QStringLiteral("数据库从第 %1 版升级失败，数据库没有改动：%2").arg(out.fromVersion).arg(err);
        return out;
    }
    if (progress)
        progress(100, QStringLiteral("升级完成"));
    out.result = UpgradeOutcome::Upgraded;
    return out;
}

UpgradeOutcome SqliteDatabase::upgrade(const QString& backupFolder, const UpgradeProgress& progress) const
{
    return upgradeFile(&backupFolder, progress);
}

QString SqliteDatabase::backupExtension() const
{
    return QStringLiteral(".bak");
}

bool SqliteDatabase::backUp(const QString& folder, const QDateTime& time, QString* made, QString* error) const
{
    return MakeBackup(path(), folder, time, made, error);
}

bool SqliteDatabase::checkBackup(const QString& file, QString* error) const
{
    if (!QFileInfo(file).isFile())
        return fail(error, QStringLiteral("文件不存在: ") + file);
    // The file is checked as a full database of this program.
    return CheckDatabaseFile(file, DatabaseCheck::TallyquillFull, error);
}

bool SqliteDatabase::restore(const QString& file, const QString& backupFolder, QString* error) const
{
    return RestoreDatabase(file, path(), backupFolder, error);
}

// A copy of the file that failed (no drive, a full disk) is silent, as the
// program has always closed.
QString SqliteDatabase::closingBackupFailure(const QString&) const
{
    return QString();
}

void SqliteDatabase::watchLongStatement(QSqlDatabase& db, const std::function<void()>& tick) const
{
    sqlite3* handle = handleOf(db);
    if (!handle)
        return;
    // The progress handler is per connection, but the callback is per thread. An empty tick
    // removes the handler, and SQLite calls it again every kInstructionsPerTick instructions while
    // it is set.
    t_statementTick = tick;
    if (tick)
        sqlite3_progress_handler(handle, kInstructionsPerTick, onProgress, nullptr);
    else
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
}

} // namespace Db

// Upgrades a file by path, with a backup in backupFolder first.
UpgradeOutcome UpgradeDatabase(const QString& path, const QString& backupFolder, const UpgradeProgress& progress)
{
    return std::make_shared<Db::SqliteDatabase>(path)->upgradeFile(&backupFolder, progress);
}

// No backup folder is passed, so no backup is made before the upgrade.
UpgradeOutcome UpgradeCopy(const QString& path, const UpgradeProgress& progress)
{
    return std::make_shared<Db::SqliteDatabase>(path)->upgradeFile(nullptr, progress);
}
