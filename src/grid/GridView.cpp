/*
 * Holds a grid view's arrangement (columns, display order, sort, grouping, find text, summaries,
 * row weight, struck rows) and turns it into GridEngine settings in recompute(), which takes a new
 * result object and emits resultChanged. Setters skip unchanged values, then either recompute or
 * only emit columnsChanged when just the layout moved, and beginUpdate()/endUpdate() fold several
 * changes into one recomputation. In master-detail pairs, the master asks the detail for rows
 * whose link text equals a master row's key. The detail keeps its shown rows ordered by link text,
 * rebuilt lazily for each result, and the master caches which rows have details for each store and
 * detail result.
 */
#include "grid/GridView.h"

#include "grid/GridLoader.h"

#include <algorithm>
#include <numeric>

GridView::GridView(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
    ReturnFreedMemory(); // also fixes how large blocks are kept, before any rows arrive
    // Gives m_result a value from the start, since visibleRowCount() and the master-detail lookups
    // dereference it without a check.
    m_result = m_engine.compute();
}

GridView::~GridView()
{
    // Raising the shared flags tells a load job or a background ranking still running for this
    // view to stop; the worker's own pointer keeps the flag alive.
    if (m_cancelBind)
        m_cancelBind->store(true);
    if (m_cancelRanking)
        m_cancelRanking->store(true);
}

void GridView::setColumns(const QList<GridColumnSpec>& columns)
{
    m_columns = columns;
    // A new column set resets the display order to design order, 0..n-1.
    m_order.resize(columns.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    // The old store's columns are numbered after the old specs, so the rows are dropped until the
    // next bind or setStore().
    m_engine.setStore(nullptr);
    recompute();
    emit columnsChanged();
}

int GridView::columnOfField(const QString& field) const
{
    return ColumnOfField(m_columns, field);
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
    // Accepts only a permutation of 0..n-1: with three columns, {2,0,0} sorts to {0,0,2}, which
    // differs from {0,1,2} and is ignored.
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
    // Grouped fields match case-insensitively, as everywhere in the arrangement.
    return m_columns.at(column).visible &&
           !m_grouping.contains(m_columns.at(column).field, Qt::CaseInsensitive);
}

QList<int> GridView::visibleColumns() const
{
    QList<int> out;
    // Walks m_order, so the result comes out in display order, not design order.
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
    // Forces masterLinkColumn() to look the field up again on its next call.
    m_masterLinkStore = nullptr;
    if (!detail)
        return;
    detail->m_master = this;
    detail->m_linkField = detailField;
    // A detail view is never grouped and shows no group-by box.
    detail->setGroupingAllowed(false);
    detail->setGroupByBoxVisible(false);
    // Detail rows are drawn beneath master rows, so any change in the detail's rows or columns
    // resets the master's model too.
    connect(detail, &GridView::resultChanged, this, &GridView::resultChanged);
    connect(detail, &GridView::columnsChanged, this, &GridView::resultChanged);
}

// Asked for every row a tree lays out: the column is looked up once per
// store, not by name each time.
int GridView::masterLinkColumn() const
{
    const auto& store = m_result->store;
    if (!m_detail || !store)
        return -1;
    // The cache is keyed by store identity; replaceStore() also clears the pointer so that a new
    // store is looked up.
    if (m_masterLinkStore != store.get()) {
        m_masterLinkColumn = store->columnOfField(m_masterLinkField);
        m_masterLinkStore = store.get();
    }
    return m_masterLinkColumn;
}

QByteArrayView GridView::masterKey(quint32 masterRow) const
{
    const int column = masterLinkColumn();
    if (column < 0)
        return {};
    const GridColumnData& data = m_result->store->column(column);
    return data.entryText(data.entry(int(masterRow)));
}

std::vector<quint32> GridView::detailRows(quint32 masterRow) const
{
    const QByteArrayView key = masterKey(masterRow);
    // An empty master key never links, so such a row shows no details.
    return key.isEmpty() ? std::vector<quint32>() : m_detail->rowsLinkedTo(key);
}

bool GridView::hasDetailRows(quint32 masterRow) const
{
    const QByteArrayView key = masterKey(masterRow);
    if (key.isEmpty())
        return false;
    const auto& store = m_result->store;
    const int column = masterLinkColumn();
    // Besides returning the link column, this rebuilds the detail's link order if its result
    // changed, which linkRange() and the marking below rely on.
    const GridColumnData* links = m_detail->linkData(); // brings the detail's order up to date
    if (!links)
        return false;
    // The single-pass marking needs master rows in link order, which the store only has when it
    // was loaded ordered by this column. Otherwise each row is answered by a binary search in the
    // detail.
    if (store->linkColumn() != column) {
        const auto [lower, upper] = m_detail->linkRange(key);
        return lower != upper;
    }
    // The marks belong to one master store and one detail result. A new result object on either
    // side makes them stale, compared by pointer identity.
    if (m_hasDetailsStore != store || m_hasDetailsFor != m_detail->m_linkResult)
        markMastersWithDetails(column, *links);
    return masterRow < m_hasDetails.size() && m_hasDetails[masterRow];
}

// Both sides ordered by their key texts: one pass marks every master row
// whose key has lines, where a search per row would take seconds at a
// million receipts.
void GridView::markMastersWithDetails(int column, const GridColumnData& links) const
{
    const GridStore& store = *m_result->store;
    const GridColumnData& keys = store.column(column);
    const GridView& detail = *m_detail;
    const std::vector<quint32>& detailRows = detail.m_result->rows;
    auto detailKey = [&](quint32 position) {
        return links.entryText(links.entry(int(detailRows[position])));
    };
    // Rows never reached by the walk stay 0.
    m_hasDetails.assign(size_t(store.rowCount()), 0);
    auto d = detail.m_linkPositions.cbegin();
    const auto dEnd = detail.m_linkPositions.cend();
    for (quint32 row : store.linkOrder()) {
        const QByteArrayView key = keys.entryText(keys.entry(int(row)));
        // d only moves forward, because both sequences ascend by key text. With master keys A, B,
        // C and detail keys A, A, C: A matches at the first A; B moves d to C and fails; C
        // matches.
        while (d != dEnd && detailKey(*d).compare(key) < 0)
            ++d;
        m_hasDetails[row] = !key.isEmpty() && d != dEnd && detailKey(*d) == key;
    }
    m_hasDetailsStore = m_result->store;
    m_hasDetailsFor = detail.m_linkResult;
}

namespace {

// True when the shown rows are the store's, in load order: nothing found,
// sorted or taken off.
bool isLoadOrder(const std::vector<quint32>& rows)
{
    // An empty row list counts as load order.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] != i)
            return false;
    }
    return true;
}

} // namespace

const GridColumnData* GridView::linkData() const
{
    const auto& store = m_result->store;
    const int column = store ? store->columnOfField(m_linkField) : -1;
    if (column < 0)
        return nullptr;
    const GridColumnData& data = store->column(column);
    const std::vector<quint32>& rows = m_result->rows;
    // If the shown rows are the store rows in load order and the store was loaded ordered by this
    // column, its link order already serves as the positions, and no sort is needed.
    if (m_linkResult != m_result && isLoadOrder(rows) && store->linkColumn() == column) {
        m_linkPositions = store->linkOrder(); // positions are store rows here
        m_linkResult = m_result;
    } else if (m_linkResult != m_result) {
        // Otherwise the positions index m_result->rows. A stable sort by link text keeps rows with
        // equal keys in display order.
        m_linkPositions.resize(rows.size());
        std::iota(m_linkPositions.begin(), m_linkPositions.end(), 0u);
        std::stable_sort(m_linkPositions.begin(), m_linkPositions.end(), [&](quint32 a, quint32 b) {
            return data.entryText(data.entry(int(rows[a])))
                       .compare(data.entryText(data.entry(int(rows[b])))) < 0;
        });
        m_linkResult = m_result;
    }
    return &data;
}

std::pair<GridView::LinkIterator, GridView::LinkIterator> GridView::linkRange(QByteArrayView key) const
{
    const GridColumnData* link = linkData();
    // Returns an empty range positioned at the end, which rowsLinkedTo() turns into no rows.
    if (!link || key.isEmpty())
        return {m_linkPositions.cend(), m_linkPositions.cend()};
    const GridColumnData& data = *link;
    const std::vector<quint32>& rows = m_result->rows;
    auto keyOf = [&](quint32 position) { return data.entryText(data.entry(int(rows[position]))); };
    // Two binary searches over the key-ordered positions: lower is the first key not below the
    // given one, and upper ends the run of equal keys.
    const auto lower = std::partition_point(m_linkPositions.cbegin(), m_linkPositions.cend(),
                                            [&](quint32 p) { return keyOf(p).compare(key) < 0; });
    const auto upper = std::partition_point(lower, m_linkPositions.cend(),
                                            [&](quint32 p) { return keyOf(p).compare(key) == 0; });
    return {lower, upper};
}

std::vector<quint32> GridView::rowsLinkedTo(QByteArrayView key) const
{
    const auto [lower, upper] = linkRange(key);
    std::vector<quint32> positions(lower, upper);
    // Positions are indices into the display-ordered rows, so sorting them ascending restores
    // display order.
    std::sort(positions.begin(), positions.end()); // back into display order
    const std::vector<quint32>& rows = m_result->rows;
    std::vector<quint32> out;
    out.reserve(positions.size());
    for (quint32 p : positions)
        out.push_back(rows[p]);
    return out;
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
    // A field sorted ascending flips to descending; a descending or unsorted field gets ascending.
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
        // Without add, only the sorts of grouped fields survive, and the clicked field goes last.
        // With grouping {School} and sort {School asc, Amount desc}, clicking Name gives {School
        // asc, Name asc}.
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
    // Removing the field and appending it again moves a re-sorted field to the last sort position.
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
        // Unknown fields and duplicates are dropped, and names take the column's own spelling.
        // When grouping is not allowed, everything is dropped, so grouping becomes empty.
        if (m_groupingAllowed && c >= 0 && !grouping.contains(m_columns.at(c).field))
            grouping << m_columns.at(c).field;
    }
    if (grouping == m_grouping)
        return;
    m_grouping = grouping;
    // Group paths change with the grouping, so the per-group expansion exceptions no longer apply.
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
    // An out-of-range level means innermost. With grouping {A,B}, groupBy(A, 5) removes A, clamps
    // 5 to 1 and gives {B,A}.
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
    // An endUpdate() without a matching begin is ignored, and recomputation only runs if a change
    // was deferred meanwhile.
    if (m_updateDepth > 0 && --m_updateDepth == 0 && m_pending) {
        m_pending = false;
        recompute();
    }
}

void GridView::setRowWeight(const QString& field, GridRowWeight weight)
{
    m_weightField = field;
    m_weight = std::move(weight);
    recompute();
}

void GridView::setStruckRows(const QString& field, std::function<bool(QByteArrayView text)> struck)
{
    m_struckField = field;
    m_struck = std::move(struck);
    recompute();
}

bool GridView::isStruck(quint32 row) const
{
    const auto store = m_engine.store();
    // The flags only apply to the store they were worked out for, checked by pointer.
    if (m_struckColumn < 0 || store.get() != m_struckStore || row >= quint32(store->rowCount()))
        return false;
    const quint32 entry = store->column(m_struckColumn).entry(int(row));
    return entry < m_struckEntries.size() && m_struckEntries[entry] != 0;
}

void GridView::markStruckEntries(const GridStore* store)
{
    m_struckStore = store;
    m_struckColumn = store && m_struck ? store->columnOfField(m_struckField) : -1;
    m_struckEntries.clear();
    if (m_struckColumn < 0)
        return;
    const GridColumnData& data = store->column(m_struckColumn);
    m_struckEntries.resize(size_t(data.entryCount()));
    // The predicate runs once per distinct entry, not once per row; rows then look up their
    // entry's flag.
    for (quint32 e = 0; e < quint32(m_struckEntries.size()); ++e)
        m_struckEntries[e] = m_struck(data.entryText(e)) ? 1 : 0;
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
        // Group fields come first as order keys and take their direction from the sort list.
        // levels counts them, so the engine knows which keys form group levels.
        for (const QString& field : std::as_const(m_grouping)) {
            const int c = store->columnOfField(field);
            if (c >= 0)
                keys.append({c, columnSort(field) == Qt::DescendingOrder});
        }
        const int levels = int(keys.size());
        for (const GridSortField& s : std::as_const(m_sort)) {
            const int c = store->columnOfField(s.field);
            // A grouped field already ordered as a group key is not added again as a sort key.
            if (c >= 0 && !m_grouping.contains(s.field, Qt::CaseInsensitive))
                keys.append({c, s.order == Qt::DescendingOrder});
        }
        // Find searches visible columns in display order, grouped ones included, since only
        // visibility is checked.
        for (int c : std::as_const(m_order)) {
            if (c < store->columnCount() && m_columns.at(c).visible)
                findColumns << c;
        }
        for (const GridSummaryField& s : std::as_const(m_summaries))
            summaries.append({store->columnOfField(s.field), s.kind});
        m_engine.setOrder(keys, levels);
        // -1 tells the engine there is no weighting when no weight function is set.
        m_engine.setRowWeight(m_weight ? store->columnOfField(m_weightField) : -1, m_weight);
    }
    markStruckEntries(store.get());
    // Find and summaries are set even without a store; the lists are then empty.
    m_engine.setFind(m_findText, findColumns);
    m_engine.setSummaries(summaries);
    // Each call yields a new result object, and that change of identity is what invalidates
    // m_linkResult and m_hasDetailsFor.
    m_result = m_engine.compute();
    emit resultChanged();
}
