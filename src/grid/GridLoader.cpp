#include "grid/GridLoader.h"

#include "core/Money.h"
#include "data/RowReader.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace {

// Rows travel from the reader to the columns in blocks, so that reading
// (the database) and storing (the columns) run on two threads at once.
constexpr int kBlockRows = 4096;
constexpr size_t kQueuedBlocks = 4;

class BlockQueue
{
public:
    void push(Db::RowBlock block)
    {
        std::unique_lock lock(m_mutex);
        m_notFull.wait(lock, [this] { return m_blocks.size() < kQueuedBlocks; });
        m_blocks.push_back(std::move(block));
        m_notEmpty.notify_one();
    }
    /// False when the queue is closed and empty.
    bool pop(Db::RowBlock& block)
    {
        std::unique_lock lock(m_mutex);
        m_notEmpty.wait(lock, [this] { return !m_blocks.empty() || m_closed; });
        if (m_blocks.empty())
            return false;
        block = std::move(m_blocks.front());
        m_blocks.pop_front();
        m_notFull.notify_one();
        return true;
    }
    /// A stored block, kept for the reader to fill again, so that blocks do
    /// not fault in fresh memory each time.
    void recycle(Db::RowBlock block)
    {
        std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(block));
    }
    Db::RowBlock spare()
    {
        std::lock_guard lock(m_mutex);
        if (m_spare.empty())
            return Db::RowBlock();
        Db::RowBlock block = std::move(m_spare.back());
        m_spare.pop_back();
        return block;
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
    std::deque<Db::RowBlock> m_blocks;
    std::vector<Db::RowBlock> m_spare;
    bool m_closed = false;
};

// Numbers in a text column read as the rest of the program shows them:
// whole numbers without decimals, others as the shortest exact text.
void appendToText(GridColumnData& column, const Db::Cell& cell)
{
    char buffer[40];
    switch (cell.kind) {
    case Db::CellKind::Integer: {
        const int n = std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(cell.integer));
        column.appendText(buffer, n);
        return;
    }
    case Db::CellKind::Real: {
        const int n = std::snprintf(buffer, sizeof buffer, "%.15g", cell.real);
        column.appendText(buffer, n);
        return;
    }
    case Db::CellKind::Text:
        column.appendText(cell.text, int(cell.size));
        return;
    case Db::CellKind::Decimal: {
        // A server's NUMERIC shown as text reads as the SQLite file gives it: 12, 12.5.
        const QByteArrayView number = Db::ShortDecimal(cell);
        column.appendText(number.data(), int(number.size()));
        return;
    }
    case Db::CellKind::Null:
        break;
    }
    column.appendNull();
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

void appendToNumber(GridColumnData& column, const Db::Cell& cell)
{
    switch (cell.kind) {
    case Db::CellKind::Null:
        column.appendNull();
        return;
    case Db::CellKind::Text:
    case Db::CellKind::Decimal:
        appendNumberText(column, QByteArrayView(cell.text, qsizetype(cell.size)).trimmed());
        return;
    case Db::CellKind::Integer:
    case Db::CellKind::Real:
        break;
    }
    const bool integer = cell.kind == Db::CellKind::Integer;
    switch (column.kind()) {
    case GridDataKind::Money:
        column.appendInteger(integer ? cell.integer * 100 : FenFromDouble(cell.real));
        return;
    case GridDataKind::Integer:
        column.appendInteger(integer ? cell.integer : qint64(std::llround(cell.real)));
        return;
    default:
        column.appendNumber(integer ? double(cell.integer) : cell.real);
        return;
    }
}

// A block is stored column by column: each column is filled with its
// lookup table and texts still in the cache, where filling row by row had
// every column push the others out.
void storeBlock(const Db::RowBlock& block, const std::vector<int>& source, GridStore& store)
{
    for (int c = 0; c < store.columnCount(); ++c) {
        GridColumnData& column = store.column(c);
        const int from = source[size_t(c)];
        if (from < 0) {
            for (int row = 0; row < block.rowCount(); ++row)
                column.appendNull();
            continue;
        }
        const bool text = column.kind() == GridDataKind::Text;
        for (int row = 0; row < block.rowCount(); ++row) {
            const Db::Cell& cell = block.cell(row, from);
            text ? appendToText(column, cell) : appendToNumber(column, cell);
        }
    }
    for (int row = 0; row < block.rowCount(); ++row)
        store.rowAppended();
}

/// The result's columns that feed the store's columns, by name without
/// letter case (-1: the query lacks it).
std::vector<int> sourceColumns(const Db::RowReader& reader, const GridStore& store)
{
    std::vector<int> source(size_t(store.columnCount()), -1);
    for (int c = 0; c < store.columnCount(); ++c)
        source[size_t(c)] = Db::ColumnNamed(reader.columnNames(), store.field(c));
    return source;
}

// Reads on this thread while a second thread fills the columns. Blocks go
// back and forth between the two, so their memory is reused.
QString readAll(Db::RowReader& reader, GridStore& store, const std::atomic<bool>* cancel)
{
    const std::vector<int> source = sourceColumns(reader, store);
    BlockQueue queue;
    std::thread builder([&queue, &store, &source] {
        pthread_setname_np(pthread_self(), "grid-store");
        Db::RowBlock block;
        while (queue.pop(block)) {
            storeBlock(block, source, store);
            queue.recycle(std::move(block));
        }
    });
    QString error;
    Db::RowBlock block;
    while (reader.next(block, kBlockRows)) {
        queue.push(std::move(block));
        block = queue.spare();
        if (cancel && cancel->load()) {
            error = QStringLiteral("cancelled");
            break;
        }
    }
    if (error.isEmpty() && !reader.ok())
        error = reader.errorText();
    queue.close();
    builder.join();
    return error;
}

} // namespace

// The rows come through the database's own reader (Database::read): a
// million rows pass through QSqlQuery's QVariants in seconds, through the
// reader in a fraction of that. Values are still bound parameters.
GridLoadResult LoadGridRows(const Db::Database& database, const QString& sql, const SqlParams& params,
                            const GridLoadPlan& plan, const std::atomic<bool>* cancel)
{
    GridLoadResult result;
    Db::ConnectionOptions options;
    options.readOnly = true;
    Db::ScopedConnection connection(database, options);
    if (!connection.isOpen()) {
        result.error = connection.errorText();
        return result;
    }
    const std::unique_ptr<Db::RowReader> reader = database.read(connection.database(), sql, params);
    if (!reader->ok()) {
        result.error = reader->errorText();
        return result;
    }
    auto store = std::make_shared<GridStore>(plan.columns);
    const QString error = readAll(*reader, *store, cancel);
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
