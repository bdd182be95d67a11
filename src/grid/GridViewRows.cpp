// A view's rows: loading them on a worker, swapping them in, ranking
// them ahead of the user's sorts, and taking rows off.
#include "grid/GridView.h"

#include "core/Workers.h"
#include "grid/GridLoader.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Columns with fewer different values rank in moments when first sorted.
constexpr int kBackgroundRankEntries = 4096;
constexpr size_t kReleaseBeforeBindBytes = size_t(96) * 1024 * 1024;

} // namespace

QList<GridColumnSpec> GridView::storeSpecs() const
{
    QList<GridColumnSpec> specs = m_columns;
    for (const QString& extra : {m_keyField, m_masterLinkField, m_linkField}) {
        if (!extra.isEmpty() && ColumnOfField(specs, extra) < 0) {
            GridColumnSpec hidden;
            hidden.field = extra;
            hidden.visible = false;
            specs << hidden;
        }
    }
    return specs;
}

QList<int> GridView::rankColumns() const
{
    QList<int> out;
    for (const QString& field : m_grouping)
        out << columnOfField(field);
    for (const GridSortField& s : m_sort)
        out << columnOfField(s.field);
    return out;
}

GridLoadPlan GridView::loadPlan() const
{
    GridLoadPlan plan;
    plan.columns = storeSpecs();
    plan.rankColumns = rankColumns();
    // Detail views order their rows by their link to the master, masters by
    // their key, both while loading.
    plan.linkColumn = m_master   ? ColumnOfField(plan.columns, m_linkField)
                      : m_detail ? ColumnOfField(plan.columns, m_masterLinkField)
                                 : -1;
    return plan;
}

quint64 GridView::beginBind(std::shared_ptr<std::atomic<bool>> cancel)
{
    if (m_cancelBind)
        m_cancelBind->store(true);
    m_cancelBind = std::move(cancel);
    if (m_cancelRanking)
        m_cancelRanking->store(true);
    if (m_focusedRow >= 0)
        m_bindFocusKey = rowKey(quint32(m_focusedRow));
    const quint64 generation = ++m_bindGeneration;
    emit bindStarted();
    // Small lists stay on screen until the new rows arrive; a list the size
    // of a million receipts is let go first, so that the old and the new
    // rows never take memory together.
    const auto shown = m_engine.store();
    if (shown && shown->memoryBytes() > kReleaseBeforeBindBytes && !m_bindsHeld) {
        clearRows();
        ReturnFreedMemory();
    }
    return generation;
}

void GridView::finishBind(const GridLoadResult& load, quint64 ticket)
{
    applyLoad(load, ticket);
}

void GridView::setBindsHeld(bool held)
{
    m_bindsHeld = held;
    if (!held && m_heldLoad) {
        const std::shared_ptr<GridLoadResult> load = std::move(m_heldLoad);
        applyLoad(*load, m_heldGeneration);
    }
}

void GridView::applyLoad(const GridLoadResult& load, quint64 generation)
{
    if (generation != m_bindGeneration)
        return; // a later bind replaced this one
    if (m_bindsHeld) {
        m_heldLoad = std::make_shared<GridLoadResult>(load);
        m_heldGeneration = generation;
        return;
    }
    m_appliedGeneration = generation;
    m_bindError = load.error;
    if (!load.store) {
        m_bindFocusKey.clear();
        emit bound(false);
        return;
    }
    replaceStore(load.store, m_bindFocusKey); // the rows shown before are freed here
    m_bindFocusKey.clear();
    ReturnFreedMemory();
    emit bound(true);
    rankInBackground();
}

// Sorting and grouping compare ranks. Ranking many different Chinese
// texts (addresses, names) in pinyin order takes a while, so it is done now
// on a worker, before the user asks; a sort asked for earlier ranks that
// column itself, and a new bind stops it. Other columns rank in moments.
// (Not at idle priority: a starved worker holding a lock the interface
// thread waits for would freeze the window.)
void GridView::rankInBackground()
{
    const std::shared_ptr<const GridStore> store = m_engine.store();
    QList<int> columns;
    for (int c = 0; store && c < store->columnCount(); ++c) {
        const GridColumnData& data = store->column(c);
        if (!data.hasRanks() && data.entryCount() > kBackgroundRankEntries && data.ranksByCollation())
            columns << c;
    }
    if (columns.isEmpty())
        return;
    using Ranked = QList<QPair<int, GridRanks>>;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancelRanking = cancel;
    auto* watcher = new QFutureWatcher<Ranked>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, store] {
        watcher->deleteLater();
        if (m_engine.store() != store)
            return;
        for (const auto& [column, ranks] : watcher->result()) {
            if (!store->column(column).hasRanks() && !ranks.ranks.empty())
                store->column(column).adoptRanks(ranks);
        }
    });
    watcher->setFuture(QtConcurrent::run(BackgroundWorkers(), [store, columns, cancel] {
        Ranked out;
        for (int c : columns)
            out.append({c, store->column(c).sortRanks(cancel.get())});
        ReturnFreedMemory(); // the sort keys of the Chinese texts
        return out;
    }));
}

void GridView::setStore(std::shared_ptr<const GridStore> store)
{
    replaceStore(std::move(store), QString());
}

qint64 GridView::rowWithKey(const GridStore& store, const QString& key) const
{
    int column = store.columnOfField(m_keyField);
    if (column < 0)
        column = store.columnOfField(m_masterLinkField);
    if (column < 0 || key.isEmpty())
        return -1;
    const QByteArray wanted = key.toUtf8();
    const GridColumnData& data = store.column(column);
    for (int row = 0; row < store.rowCount(); ++row) {
        if (data.entryText(data.entry(row)) == wanted)
            return row;
    }
    return -1;
}

void GridView::replaceStore(std::shared_ptr<const GridStore> store, const QString& focusKey)
{
    m_focusedRow = store ? rowWithKey(*store, focusKey) : -1;
    m_engine.setStore(std::move(store));
    m_masterLinkStore = nullptr;
    // Rows about to go are not kept alive by what was worked out for them.
    m_hasDetailsStore.reset();
    m_hasDetailsFor.reset();
    std::vector<quint8>().swap(m_hasDetails);
    recompute();
}

bool GridView::removeRowsWithKey(const QString& key)
{
    const auto store = m_engine.store();
    const int column = store ? store->columnOfField(m_keyField) : -1;
    if (column < 0)
        return false;
    const QByteArray wanted = key.toUtf8();
    const GridColumnData& data = store->column(column);
    bool found = false;
    for (int row = 0; row < store->rowCount(); ++row) {
        if (data.entryText(data.entry(row)) == wanted) {
            m_engine.removeRow(quint32(row));
            found = true;
        }
    }
    if (found)
        recompute();
    return found;
}

void GridView::clearRows()
{
    setStore(std::make_shared<GridStore>(storeSpecs()));
}
