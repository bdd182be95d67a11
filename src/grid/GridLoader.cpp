#include "grid/GridLoader.h"

#include "data/TextRows.h"

#include "core/Money.h"
#include "data/Database.h"
#include "data/ServerQuery.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace {

// Rows travel from the statement to the columns in batches of raw cells, so
// that reading (SQLite) and storing (the columns) run on two threads at once.
constexpr int kBatchRows = 4096;
constexpr size_t kQueuedBatches = 4;

enum CellTag : char
{
    kNull,
    kInteger,
    kFloat,
    kText,
};

// A batch holds its cells column by column: the columns are then filled
// one after the other, each with its lookup table and texts still in the
// cache, where filling them row by row had every column push the others
// out.
struct Batch
{
    std::vector<std::string> columns;
    int rows = 0;
};

class BatchQueue
{
public:
    void push(Batch batch)
    {
        std::unique_lock lock(m_mutex);
        m_notFull.wait(lock, [this] { return m_batches.size() < kQueuedBatches; });
        m_batches.push_back(std::move(batch));
        m_notEmpty.notify_one();
    }
    /// False when the queue is closed and empty.
    bool pop(Batch& batch)
    {
        std::unique_lock lock(m_mutex);
        m_notEmpty.wait(lock, [this] { return !m_batches.empty() || m_closed; });
        if (m_batches.empty())
            return false;
        batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_notFull.notify_one();
        return true;
    }
    /// A drained batch's buffer, kept for the reader to fill again, so
    /// that batches do not fault in fresh memory each time.
    void recycle(Batch batch)
    {
        for (std::string& cells : batch.columns)
            cells.clear();
        batch.rows = 0;
        std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(batch));
    }
    Batch spare()
    {
        std::lock_guard lock(m_mutex);
        if (m_spare.empty())
            return Batch();
        Batch batch = std::move(m_spare.back());
        m_spare.pop_back();
        return batch;
    }
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_notEmpty.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_notFull;
    std::condition_variable m_notEmpty;
    std::deque<Batch> m_batches;
    std::vector<Batch> m_spare;
    bool m_closed = false;
};

bool bindParams(sqlite3_stmt* stmt, const SqlParams& params)
{
    for (int i = 0; i < params.size(); ++i) {
        if (BindSqliteValue(stmt, i + 1, params.at(i)) != SQLITE_OK)
            return false;
    }
    return true;
}

template <typename T> void put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void encodeRow(sqlite3_stmt* stmt, const std::vector<int>& source, std::vector<std::string>& columns)
{
    columns.resize(source.size());
    for (size_t c = 0; c < source.size(); ++c) {
        const int i = source[c];
        std::string& out = columns[c];
        const int type = i < 0 ? SQLITE_NULL : sqlite3_column_type(stmt, i);
        if (type == SQLITE_NULL) {
            out.push_back(kNull);
        } else if (type == SQLITE_INTEGER) {
            out.push_back(kInteger);
            put<qint64>(out, sqlite3_column_int64(stmt, i));
        } else if (type == SQLITE_FLOAT) {
            out.push_back(kFloat);
            put<double>(out, sqlite3_column_double(stmt, i));
        } else {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            const quint32 size = quint32(sqlite3_column_bytes(stmt, i));
            out.push_back(kText);
            put<quint32>(out, size);
            out.append(text, size);
        }
    }
}

template <typename T> T take(const char*& p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
}

// Numbers in a text column read as the rest of the program shows them:
// whole numbers without decimals, others as the shortest exact text.
void appendToText(GridColumnData& column, char tag, const char*& p)
{
    char buffer[40];
    switch (tag) {
    case kInteger: {
        const int n = std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(take<qint64>(p)));
        column.appendText(buffer, n);
        return;
    }
    case kFloat: {
        const int n = std::snprintf(buffer, sizeof buffer, "%.15g", take<double>(p));
        column.appendText(buffer, n);
        return;
    }
    case kText: {
        const quint32 size = take<quint32>(p);
        column.appendText(p, int(size));
        p += size;
        return;
    }
    default:
        column.appendNull();
    }
}

void appendNumberText(GridColumnData& column, QByteArrayView text)
{
    bool ok = true;
    switch (column.kind()) {
    case GridDataKind::Money: {
        const std::optional<qint64> fen = ParseFen(text);
        fen ? column.appendInteger(*fen) : column.appendNull();
        return;
    }
    case GridDataKind::Integer: {
        const qint64 v = text.toLongLong(&ok);
        ok ? column.appendInteger(v) : column.appendNull();
        return;
    }
    default: {
        const double v = text.toDouble(&ok);
        ok ? column.appendNumber(v) : column.appendNull();
        return;
    }
    }
}

void appendToNumber(GridColumnData& column, char tag, const char*& p)
{
    if (tag == kText) {
        const quint32 size = take<quint32>(p);
        appendNumberText(column, QByteArrayView(p, size).trimmed());
        p += size;
        return;
    }
    if (tag == kNull) {
        column.appendNull();
        return;
    }
    const qint64 i = tag == kInteger ? take<qint64>(p) : 0;
    const double d = tag == kFloat ? take<double>(p) : 0.0;
    switch (column.kind()) {
    case GridDataKind::Money:
        column.appendInteger(tag == kInteger ? i * 100 : FenFromDouble(d));
        return;
    case GridDataKind::Integer:
        column.appendInteger(tag == kInteger ? i : qint64(std::llround(d)));
        return;
    default:
        column.appendNumber(tag == kInteger ? double(i) : d);
        return;
    }
}

void storeBatch(const Batch& batch, GridStore& store)
{
    for (int c = 0; c < store.columnCount(); ++c) {
        const char* p = batch.columns[size_t(c)].data();
        GridColumnData& column = store.column(c);
        const bool text = column.kind() == GridDataKind::Text;
        for (int row = 0; row < batch.rows; ++row) {
            const char tag = *p++;
            text ? appendToText(column, tag, p) : appendToNumber(column, tag, p);
        }
    }
    for (int row = 0; row < batch.rows; ++row)
        store.rowAppended();
}

std::vector<int> sourceColumns(sqlite3_stmt* stmt, const GridStore& store)
{
    const int resultColumns = sqlite3_column_count(stmt);
    std::vector<int> source(size_t(store.columnCount()), -1);
    for (int c = 0; c < store.columnCount(); ++c) {
        for (int i = 0; i < resultColumns; ++i) {
            if (store.field(c).compare(QString::fromUtf8(sqlite3_column_name(stmt, i)),
                                       Qt::CaseInsensitive) == 0) {
                source[size_t(c)] = i;
                break;
            }
        }
    }
    return source;
}

// Reads on this thread while a second thread fills the columns. Batch
// buffers go back and forth between the two, so their memory is reused.
QString readAll(sqlite3* db, sqlite3_stmt* stmt, GridStore& store, const std::atomic<bool>* cancel)
{
    const std::vector<int> source = sourceColumns(stmt, store);
    BatchQueue queue;
    std::thread builder([&queue, &store] {
        pthread_setname_np(pthread_self(), "grid-store");
        Batch batch;
        while (queue.pop(batch)) {
            storeBatch(batch, store);
            queue.recycle(std::move(batch));
        }
    });
    QString error;
    Batch batch;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        encodeRow(stmt, source, batch.columns);
        if (++batch.rows < kBatchRows)
            continue;
        queue.push(std::move(batch));
        batch = queue.spare();
        if (cancel && cancel->load()) {
            error = QStringLiteral("cancelled");
            break;
        }
    }
    if (error.isEmpty() && rc != SQLITE_DONE)
        error = QString::fromUtf8(sqlite3_errmsg(db));
    if (batch.rows > 0)
        queue.push(std::move(batch));
    queue.close();
    builder.join();
    return error;
}

/// The columns of a server's result that feed the store's columns, by name
/// without letter case (-1: the query lacks it).
std::vector<int> serverColumns(const ServerResult& result, const GridStore& store)
{
    std::vector<int> source(size_t(store.columnCount()), -1);
    for (int c = 0; c < store.columnCount(); ++c) {
        for (int i = 0; i < result.columns(); ++i) {
            if (store.field(c).compare(QString::fromUtf8(PQfname(result.get(), i)), Qt::CaseInsensitive) ==
                0) {
                source[size_t(c)] = i;
                break;
            }
        }
    }
    return source;
}

/// Fills the columns of @p store from rows @p first to @p last of the result.
void fillFromServer(const ServerResult& result, const std::vector<int>& source, GridStore& store, int first,
                    int last)
{
    pg_result* rows = result.get();
    for (int c = first; c < last; ++c) {
        GridColumnData& column = store.column(c);
        const int i = source[size_t(c)];
        const bool text = column.kind() == GridDataKind::Text;
        const bool numeric = i >= 0 && result.isNumeric(i);
        for (int r = 0; r < result.rows(); ++r) {
            if (i < 0 || PQgetisnull(rows, r, i)) {
                column.appendNull();
                continue;
            }
            const char* value = PQgetvalue(rows, r, i);
            const int size = PQgetlength(rows, r, i);
            if (!text) {
                appendNumberText(column, QByteArrayView(value, size).trimmed());
            } else if (numeric) {
                // A NUMERIC shown as text reads as the SQLite file gives it: 12, 12.5.
                const QByteArray number = NumberText(value, size).toLatin1();
                column.appendText(number.constData(), int(number.size()));
            } else {
                column.appendText(value, size);
            }
        }
    }
}

/// The rows of a server: the whole result arrives first (as psql reads it),
/// then two threads fill half of the columns each.
GridLoadResult loadFromServer(pg_conn* server, const QString& sql, const SqlParams& params,
                              const GridLoadPlan& plan, const std::atomic<bool>* cancel)
{
    GridLoadResult out;
    const ServerResult result(server, sql, params);
    if (!result.ok()) {
        out.error = result.errorText();
        return out;
    }
    if (cancel && cancel->load()) {
        out.error = QStringLiteral("cancelled");
        return out;
    }
    auto store = std::make_shared<GridStore>(plan.columns);
    const std::vector<int> source = serverColumns(result, *store);
    const int half = store->columnCount() / 2;
    std::thread other([&] {
        pthread_setname_np(pthread_self(), "grid-store");
        fillFromServer(result, source, *store, half, store->columnCount());
    });
    fillFromServer(result, source, *store, 0, half);
    other.join();
    for (int r = 0; r < result.rows(); ++r)
        store->rowAppended();
    store->finish();
    ArrangeLoadedStore(*store, plan);
    out.store = std::move(store);
    ReturnFreedMemory();
    return out;
}

} // namespace

// The rows are read through SQLite's own interface: a million rows pass
// through QSqlQuery's QVariants in seconds, through the C interface in a
// fraction of that. Values are still bound parameters.
GridLoadResult LoadGridRows(const Db::Target& database, const QString& sql, const SqlParams& params,
                            const GridLoadPlan& plan, const std::atomic<bool>* cancel)
{
    GridLoadResult result;
    Db::ScopedConnection::Options options;
    options.readOnly = true;
    Db::ScopedConnection connection(database, options);
    if (pg_conn* server = Db::ServerHandle(connection.database()))
        return loadFromServer(server, sql, params, plan, cancel);
    sqlite3* db = connection.isOpen() ? Db::NativeHandle(connection.database()) : nullptr;
    if (!db) {
        result.error =
            connection.isOpen() ? QStringLiteral("不是 SQLite 数据库连接") : connection.errorText();
        return result;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
        result.error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        return result;
    }
    auto store = std::make_shared<GridStore>(plan.columns);
    const QString error =
        bindParams(stmt, params) ? readAll(db, stmt, *store, cancel) : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (!error.isEmpty()) {
        result.error = error;
        return result;
    }
    store->finish();
    ArrangeLoadedStore(*store, plan);
    result.store = std::move(store);
    ReturnFreedMemory();
    return result;
}

std::shared_ptr<GridStore> StoreFromValues(const QList<GridColumnSpec>& columns, int rows,
                                           const std::function<QVariant(int row, int column)>& cell)
{
    auto store = std::make_shared<GridStore>(columns);
    // A text shared with the column's previous one (a repeated day, state
    // or prefix) is not converted again.
    std::vector<std::pair<QString, QByteArray>> last(size_t(store->columnCount()));
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < store->columnCount(); ++c) {
            const QVariant value = cell(row, c);
            GridColumnData& column = store->column(c);
            if (value.isNull()) {
                column.appendNull();
                continue;
            }
            bool ok = true;
            switch (column.kind()) {
            case GridDataKind::Text: {
                auto& [text, utf8] = last[size_t(c)];
                const QString current = value.toString();
                if (!current.isSharedWith(text) || text.isNull()) {
                    text = current;
                    utf8 = current.toUtf8();
                }
                column.appendText(utf8.constData(), int(utf8.size()));
                break;
            }
            case GridDataKind::Money: {
                const std::optional<qint64> fen = ParseFen(value.toString().toUtf8());
                fen ? column.appendInteger(*fen) : column.appendNull();
                break;
            }
            case GridDataKind::Integer: {
                const qint64 v = value.toLongLong(&ok);
                ok ? column.appendInteger(v) : column.appendNull();
                break;
            }
            case GridDataKind::Number: {
                const double v = value.toDouble(&ok);
                ok ? column.appendNumber(v) : column.appendNull();
                break;
            }
            }
        }
        store->rowAppended();
    }
    store->finish();
    return store;
}

void ArrangeLoadedStore(GridStore& store, const GridLoadPlan& plan)
{
    for (int column : plan.rankColumns) {
        if (column >= 0 && column < store.columnCount())
            store.column(column).ranks();
    }
    if (plan.linkColumn >= 0)
        store.buildLinkOrder(plan.linkColumn);
}

void ReturnFreedMemory()
{
#ifdef __GLIBC__
    // Blocks of half a megabyte and more (columns, sort orders) are mapped
    // on their own and go back to the system when freed. glibc would
    // otherwise raise that threshold after each large free and keep the
    // freed blocks of a million-row grid in its heap.
    static const bool fixed = mallopt(M_MMAP_THRESHOLD, 512 * 1024) != 0;
    Q_UNUSED(fixed);
    malloc_trim(0);
#endif
}
