#include "grid/GridView.h"

#include "data/Messages.h"
#include "data/ProgramFolder.h"
#include "grid/GridLoader.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <numeric>

namespace {

const QChar kPathSeparator(0x1f);
// Columns with fewer different values rank in moments when first sorted.
constexpr int kBackgroundRankEntries = 4096;
constexpr size_t kReleaseBeforeBindBytes = size_t(96) * 1024 * 1024;

} // namespace

GridView::GridView(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
    ReturnFreedMemory(); // also fixes how large blocks are kept, before any rows arrive
    m_result = m_engine.compute();
}

GridView::~GridView()
{
    if (m_cancelBind)
        m_cancelBind->store(true);
}

void GridView::setColumns(const QList<GridColumnSpec>& columns)
{
    m_columns = columns;
    m_order.resize(columns.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    m_engine.setStore(nullptr);
    recompute();
    emit columnsChanged();
}

int GridView::columnOfField(const QString& field) const
{
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void GridView::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= columnCount() || m_columns[column].width == width)
        return;
    m_columns[column].width = width;
    emit columnsChanged();
}

void GridView::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= columnCount() || m_columns[column].visible == visible)
        return;
    m_columns[column].visible = visible;
    emit columnsChanged();
    recompute(); // the find box searches the shown columns
}

void GridView::setColumnOrder(const QList<int>& order)
{
    QList<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    QList<int> all(columnCount());
    std::iota(all.begin(), all.end(), 0);
    if (sorted != all || order == m_order)
        return;
    m_order = order;
    emit columnsChanged();
    if (m_master)
        emit resultChanged(); // detail cells follow the master's column order
}

bool GridView::isColumnShown(int column) const
{
    return m_columns.at(column).visible &&
           !m_grouping.contains(m_columns.at(column).field, Qt::CaseInsensitive);
}

QList<int> GridView::visibleColumns() const
{
    QList<int> out;
    for (int c : m_order) {
        if (isColumnShown(c))
            out << c;
    }
    return out;
}

void GridView::setKeyField(const QString& field)
{
    m_keyField = field;
}

void GridView::setGroupByBoxVisible(bool visible)
{
    if (m_groupByBox == visible)
        return;
    m_groupByBox = visible;
    emit columnsChanged();
}

void GridView::setFooterVisible(bool visible)
{
    if (m_footer == visible)
        return;
    m_footer = visible;
    emit columnsChanged();
}

QString GridView::columnCaption(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns.at(column).caption : QString();
}

void GridView::setColumnCaption(int column, const QString& caption)
{
    if (column < 0 || column >= columnCount())
        return;
    m_columns[column].caption = caption;
    emit columnsChanged();
}

void GridView::setDetail(GridView* detail, const QString& masterField, const QString& detailField)
{
    m_detail = detail;
    m_masterLinkField = masterField;
    if (!detail)
        return;
    detail->m_master = this;
    detail->m_linkField = detailField;
    detail->setGroupingAllowed(false);
    detail->setGroupByBoxVisible(false);
    connect(detail, &GridView::resultChanged, this, &GridView::resultChanged);
    connect(detail, &GridView::columnsChanged, this, &GridView::resultChanged);
}

std::vector<quint32> GridView::detailRows(quint32 masterRow) const
{
    if (!m_detail || !m_result->store)
        return {};
    const int column = m_result->store->columnOfField(m_masterLinkField);
    if (column < 0)
        return {};
    const GridColumnData& data = m_result->store->column(column);
    return m_detail->rowsLinkedTo(data.entryText(data.entry(int(masterRow))));
}

std::vector<quint32> GridView::rowsLinkedTo(QByteArrayView key) const
{
    const auto& store = m_result->store;
    const int column = store ? store->columnOfField(m_linkField) : -1;
    if (column < 0 || key.isEmpty())
        return {};
    const GridColumnData& data = store->column(column);
    const std::vector<quint32>& rows = m_result->rows;
    if (m_linkResult != m_result) {
        m_linkPositions.resize(rows.size());
        std::iota(m_linkPositions.begin(), m_linkPositions.end(), 0u);
        std::stable_sort(m_linkPositions.begin(), m_linkPositions.end(), [&](quint32 a, quint32 b) {
            return data.entryText(data.entry(int(rows[a])))
                       .compare(data.entryText(data.entry(int(rows[b])))) < 0;
        });
        m_linkResult = m_result;
    }
    auto keyOf = [&](quint32 position) { return data.entryText(data.entry(int(rows[position]))); };
    auto lower = std::partition_point(m_linkPositions.begin(), m_linkPositions.end(),
                                      [&](quint32 p) { return keyOf(p).compare(key) < 0; });
    auto upper = std::partition_point(lower, m_linkPositions.end(),
                                      [&](quint32 p) { return keyOf(p).compare(key) == 0; });
    std::vector<quint32> positions(lower, upper);
    std::sort(positions.begin(), positions.end()); // back into display order
    std::vector<quint32> out;
    out.reserve(positions.size());
    for (quint32 p : positions)
        out.push_back(rows[p]);
    return out;
}

QList<GridColumnSpec> GridView::storeSpecs() const
{
    QList<GridColumnSpec> specs = m_columns;
    for (const QString& extra : {m_keyField, m_masterLinkField, m_linkField}) {
        bool present = extra.isEmpty();
        for (const GridColumnSpec& spec : std::as_const(specs))
            present = present || spec.field.compare(extra, Qt::CaseInsensitive) == 0;
        if (!present) {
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

void GridView::bind(const QString& sql, const SqlParams& params, BindMode mode)
{
    if (m_cancelBind)
        m_cancelBind->store(true);
    const quint64 generation = ++m_bindGeneration;
    const QList<GridColumnSpec> specs = storeSpecs();
    const QList<int> ranks = rankColumns();
    const QString file = DatabaseFile();
    // Small lists stay on screen until the new rows arrive; a list the size
    // of a million receipts is let go first, so that the old and the new
    // rows never take memory together.
    const auto shown = m_engine.store();
    if (shown && shown->memoryBytes() > kReleaseBeforeBindBytes && !m_bindsHeld) {
        clearRows();
        ReturnFreedMemory();
    }
    if (mode == BindMode::Wait) {
        m_cancelBind.reset();
        applyLoad(LoadGridRows(file, sql, params, specs, ranks), generation);
        return;
    }
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancelBind = cancel;
    auto* watcher = new QFutureWatcher<GridLoadResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        applyLoad(watcher->result(), generation);
    });
    watcher->setFuture(QtConcurrent::run([file, sql, params, specs, ranks, cancel] {
        return LoadGridRows(file, sql, params, specs, ranks, cancel.get());
    }));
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
    if (!load.store) {
        ShowMethodError(QStringLiteral("BindCxGrid"), load.error);
        emit bound(false);
        return;
    }
    setStore(load.store); // the rows shown before are freed here
    ReturnFreedMemory();
    emit bound(true);
    rankInBackground();
}

// Sorting and grouping compare ranks. Ranking many different Chinese
// texts (addresses, names) in pinyin order takes a while, so it is done now
// on a worker at idle priority, before the user asks; a sort asked for
// earlier ranks that column itself. Other columns rank in moments.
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
    auto* watcher = new QFutureWatcher<Ranked>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, store] {
        watcher->deleteLater();
        if (m_engine.store() != store)
            return;
        for (const auto& [column, ranks] : watcher->result()) {
            if (!store->column(column).hasRanks())
                store->column(column).adoptRanks(ranks);
        }
    });
    watcher->setFuture(QtConcurrent::run([store, columns] {
        QThread::currentThread()->setPriority(QThread::IdlePriority);
        Ranked out;
        for (int c : columns)
            out.append({c, store->column(c).sortRanks()});
        ReturnFreedMemory(); // the sort keys of the Chinese texts
        QThread::currentThread()->setPriority(QThread::NormalPriority);
        return out;
    }));
}

void GridView::setStore(std::shared_ptr<const GridStore> store)
{
    m_engine.setStore(std::move(store));
    m_focusedRow = -1;
    recompute();
}

QString GridView::text(quint32 row, int column) const
{
    const auto& store = m_result->store;
    if (!store || column < 0 || column >= store->columnCount() || row >= quint32(store->rowCount()))
        return QString();
    return store->column(column).text(int(row));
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

QString GridView::focusedKey() const
{
    if (m_result->rows.empty())
        return QStringLiteral("0");
    const auto& store = m_result->store;
    const int column = store->columnOfField(m_keyField);
    if (m_focusedRow < 0 || column < 0)
        return QString();
    return text(quint32(m_focusedRow), column);
}

void GridView::setFindText(const QString& text)
{
    if (text == m_findText)
        return;
    m_findText = text;
    recompute();
}

void GridView::setSort(const QList<GridSortField>& sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    recompute();
    emit columnsChanged(); // sort arrows
}

void GridView::clickSort(const QString& field, bool add)
{
    QList<GridSortField> sort = m_sort;
    auto it = std::find_if(sort.begin(), sort.end(), [&](const GridSortField& s) {
        return s.field.compare(field, Qt::CaseInsensitive) == 0;
    });
    const bool present = it != sort.end();
    const Qt::SortOrder toggled =
        present && it->order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (add) {
        if (present)
            it->order = toggled;
        else
            sort.append({field, Qt::AscendingOrder});
    } else {
        // Grouped columns keep their order; every other sort gives way.
        QList<GridSortField> kept;
        for (const GridSortField& s : std::as_const(sort)) {
            if (m_grouping.contains(s.field, Qt::CaseInsensitive) &&
                s.field.compare(field, Qt::CaseInsensitive) != 0)
                kept << s;
        }
        kept.append({field, present ? toggled : Qt::AscendingOrder});
        sort = kept;
    }
    setSort(sort);
}

void GridView::setColumnSort(const QString& field, std::optional<Qt::SortOrder> order)
{
    QList<GridSortField> sort;
    for (const GridSortField& s : std::as_const(m_sort)) {
        if (s.field.compare(field, Qt::CaseInsensitive) != 0)
            sort << s;
    }
    if (order)
        sort.append({field, *order});
    setSort(sort);
}

std::optional<Qt::SortOrder> GridView::columnSort(const QString& field) const
{
    for (const GridSortField& s : m_sort) {
        if (s.field.compare(field, Qt::CaseInsensitive) == 0)
            return s.order;
    }
    return std::nullopt;
}

void GridView::setGrouping(const QStringList& fields)
{
    QStringList grouping;
    for (const QString& field : fields) {
        const int c = columnOfField(field);
        if (m_groupingAllowed && c >= 0 && !grouping.contains(m_columns.at(c).field))
            grouping << m_columns.at(c).field;
    }
    if (grouping == m_grouping)
        return;
    m_grouping = grouping;
    m_groupExceptions.clear();
    recompute();
    emit columnsChanged();
}

void GridView::groupBy(const QString& field, int level)
{
    const int c = columnOfField(field);
    if (c < 0)
        return;
    QStringList grouping = m_grouping;
    grouping.removeAll(m_columns.at(c).field);
    if (level < 0 || level > grouping.size())
        level = int(grouping.size());
    grouping.insert(level, m_columns.at(c).field);
    setGrouping(grouping);
}

void GridView::ungroup(const QString& field)
{
    QStringList grouping = m_grouping;
    grouping.removeIf([&](const QString& f) { return f.compare(field, Qt::CaseInsensitive) == 0; });
    setGrouping(grouping);
}

void GridView::setSummaries(const QList<GridSummaryField>& summaries)
{
    if (summaries == m_summaries)
        return;
    m_summaries = summaries;
    recompute();
}

void GridView::endUpdate()
{
    if (m_updateDepth > 0 && --m_updateDepth == 0 && m_pending) {
        m_pending = false;
        recompute();
    }
}

void GridView::recompute()
{
    if (m_updateDepth > 0) {
        m_pending = true;
        return;
    }
    const auto store = m_engine.store();
    QList<GridOrderKey> keys;
    QList<int> findColumns;
    QList<GridSummarySpec> summaries;
    if (store) {
        for (const QString& field : std::as_const(m_grouping)) {
            const int c = store->columnOfField(field);
            if (c >= 0)
                keys.append({c, columnSort(field) == Qt::DescendingOrder});
        }
        const int levels = int(keys.size());
        for (const GridSortField& s : std::as_const(m_sort)) {
            const int c = store->columnOfField(s.field);
            if (c >= 0 && !m_grouping.contains(s.field, Qt::CaseInsensitive))
                keys.append({c, s.order == Qt::DescendingOrder});
        }
        for (int c : std::as_const(m_order)) {
            if (c < store->columnCount() && m_columns.at(c).visible)
                findColumns << c;
        }
        for (const GridSummaryField& s : std::as_const(m_summaries))
            summaries.append({store->columnOfField(s.field), s.kind});
        m_engine.setOrder(keys, levels);
    }
    m_engine.setFind(m_findText, findColumns);
    m_engine.setSummaries(summaries);
    m_result = m_engine.compute();
    emit resultChanged();
}

QString GridView::summaryText(const GridSummaryValue& value, const GridSummaryField& summary) const
{
    const GridNumberFormat format = GridNumberFormat::parse(summary.displayFormat);
    switch (value.type) {
    case GridSummaryValue::Type::Fen:
        return QString::fromUtf8(FormatFen(value.integer, format));
    case GridSummaryValue::Type::Integer:
        return QString::fromUtf8(summary.kind == SummaryKind::Count ? QByteArray::number(value.integer)
                                                                    : FormatInteger(value.integer, format));
    case GridSummaryValue::Type::Number:
        return QString::fromUtf8(FormatNumber(value.number, format));
    case GridSummaryValue::Type::None:
        break;
    }
    return QString();
}

QString GridView::footerText(const QString& field) const
{
    for (int s = 0; s < m_result->summaries.size() && s < m_summaries.size(); ++s) {
        if (m_summaries.at(s).field.compare(field, Qt::CaseInsensitive) == 0)
            return summaryText(m_result->totals[size_t(s)], m_summaries.at(s));
    }
    return QString();
}

QString GridView::groupText(int group) const
{
    const GridResult& r = *m_result;
    const GridGroup& g = r.groups[size_t(group)];
    const int column = r.groupColumns.at(g.level);
    QString out = columnCaption(column) + QStringLiteral(": ") + text(r.rows[g.first], column) +
                  QStringLiteral(" (%1 条记录").arg(g.count());
    for (int s = 0; s < r.summaries.size() && s < m_summaries.size(); ++s) {
        const QString value = summaryText(r.groupSummary(group, s), m_summaries.at(s));
        if (!value.isEmpty())
            out += QStringLiteral(", ") + columnCaption(columnOfField(m_summaries.at(s).field)) +
                   QStringLiteral(" ") + value;
    }
    return out + QLatin1Char(')');
}

QString GridView::groupPath(int group) const
{
    const GridResult& r = *m_result;
    QString path;
    for (int g = group; g >= 0; g = r.groups[size_t(g)].parent) {
        const GridGroup& node = r.groups[size_t(g)];
        path.prepend(text(r.rows[node.first], r.groupColumns.at(node.level)) + kPathSeparator);
    }
    return path;
}

QString GridView::rowKey(quint32 row) const
{
    const auto& store = m_result->store;
    if (!store)
        return QString();
    int column = store->columnOfField(m_keyField);
    if (column < 0)
        column = store->columnOfField(m_masterLinkField);
    return column < 0 ? QString() : text(row, column);
}

namespace {

// The rows whose expansion differs from the expand-all switch.
void setException(QSet<QString>& exceptions, const QString& key, bool differs)
{
    if (differs)
        exceptions.insert(key);
    else
        exceptions.remove(key);
}

} // namespace

bool GridView::isGroupExpanded(const QString& path) const
{
    return m_allExpanded != m_groupExceptions.contains(path);
}

void GridView::setGroupExpanded(const QString& path, bool expanded)
{
    setException(m_groupExceptions, path, expanded != m_allExpanded);
}

bool GridView::isMasterExpanded(const QString& key) const
{
    return m_allExpanded != m_masterExceptions.contains(key);
}

void GridView::setMasterExpanded(const QString& key, bool expanded)
{
    setException(m_masterExceptions, key, expanded != m_allExpanded);
}

void GridView::setAllExpanded(bool expanded)
{
    m_allExpanded = expanded;
    m_groupExceptions.clear();
    m_masterExceptions.clear();
    emit expandAllRequested(expanded);
}
