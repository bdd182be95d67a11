/*
 * Presents a GridView's current result as a Qt tree model. Top-level rows are data rows, or
 * first-level groups when grouped; groups nest level by level down to leaf groups that hold data
 * rows. With a detail view, a data row can expand into a heading row followed by the detail's
 * lines. Each index packs into its internalId a kind tag plus a group number, a display position,
 * or a master position and child row, so parent, rowCount and data decode it without lookup
 * tables. The model caches the view's result and column count. resultChanged or a change in column
 * count resets it; other column changes only refresh the header.
 */
#include "grid/GridModel.h"

#include "grid/GridView.h"

#include <QColor>
#include <QFont>

namespace {

// internalId: two kind bits on top; a detail row keeps its child row in
// bits 32..61 and its master's display position below.
constexpr quint64 kGroupBit = quint64(1) << 62;
// The top two bits are 01 for a group and 10 for a detail row. Data rows have both bits clear, so
// a data row's id is simply its display position.
constexpr quint64 kDetailBit = quint64(2) << 62;
constexpr quint64 kKindMask = quint64(3) << 62;
// The low 32 bits hold the group number, the display position, or a detail row's master position.
constexpr quint64 kLowMask = (quint64(1) << 32) - 1;

// For example, detailId(7, 3) is kDetailBit | 3<<32 | 7: the third line under the master shown at
// position 7. Child row 0 is the heading.
quintptr detailId(quint32 position, int childRow)
{
    return quintptr(kDetailBit | (quint64(childRow) << 32) | position);
}

QFont boldFont()
{
    QFont f;
    f.setBold(true);
    return f;
}

QFont struckFont()
{
    QFont f;
    f.setStrikeOut(true);
    return f;
}

} // namespace

// Takes the result and column count now, because a view may query the model before any signal
// arrives.
GridModel::GridModel(GridView* view, QObject* parent) : QAbstractItemModel(parent), m_view(view)
{
    m_result = view->result();
    m_columns = view->columnCount();
    connect(view, &GridView::resultChanged, this, &GridModel::reset);
    // A change in column count needs a full reset, since existing indexes may name columns that no
    // longer exist; otherwise refreshing the captions and sort marks is enough.
    connect(view, &GridView::columnsChanged, this, [this] {
        if (m_view->columnCount() != m_columns)
            reset();
        else if (m_columns > 0)
            emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
    });
}

// The result is swapped between begin and end, so attached views drop every index that was built
// on the old groups and positions.
void GridModel::reset()
{
    beginResetModel();
    m_result = m_view->result();
    m_columns = m_view->columnCount();
    endResetModel();
}

GridModel::RowKind GridModel::kindOf(const QModelIndex& index)
{
    const quint64 id = index.internalId();
    switch (id & kKindMask) {
    case kGroupBit:
        return RowKind::Group;
    case kDetailBit:
        // Bits 32..61 hold the child row. For example, kDetailBit | 0<<32 | 7 is the heading under
        // position 7, and kDetailBit | 3<<32 | 7 is its third line.
        return ((id & ~kKindMask) >> 32) == 0 ? RowKind::DetailHeading : RowKind::Detail;
    default:
        return RowKind::Data;
    }
}

quint32 GridModel::positionOf(const QModelIndex& index)
{
    // For data and detail rows this gives the display position; for group ids it gives the group
    // number.
    return quint32(index.internalId() & kLowMask);
}

int GridModel::groupOf(const QModelIndex& index)
{
    return kindOf(index) == RowKind::Group ? int(index.internalId() & kLowMask) : -1;
}

// Gives a group's row under its parent. Top-level groups count from levelStart[0], nested groups
// from their parent's childBegin. For example, group 5 under a parent whose childBegin is 3 sits
// in row 2.
int GridModel::groupRow(int group) const
{
    const GridGroup& g = m_result->groups[size_t(group)];
    return g.parent < 0 ? group - int(m_result->levelStart[0])
                        : group - int(m_result->groups[size_t(g.parent)].childBegin);
}

// Gives a data row's row within its leaf group. For example, a leaf starting at first=100 puts
// position 103 in row 3. Without grouping, the position is the row.
int GridModel::dataRow(quint32 position) const
{
    if (m_result->groupColumns.isEmpty())
        return int(position);
    return int(position - m_result->groups[size_t(m_result->leafGroupOf(position))].first);
}

int GridModel::detailCount(quint32 position) const
{
    if (!m_view->detail())
        return 0;
    const size_t lines = m_view->detailRows(m_result->rows[position]).size();
    // Adds one row for the heading, but only when there are lines, so a master with no lines shows
    // no lone heading. Four lines give five rows.
    return lines ? int(lines) + 1 : 0;
}

QModelIndex GridModel::indexOfPosition(quint32 position, int column) const
{
    if (position >= m_result->rows.size())
        return QModelIndex();
    return createIndex(dataRow(position), column, quintptr(position));
}

QModelIndex GridModel::indexOfGroup(int group, int column) const
{
    if (group < 0 || size_t(group) >= m_result->groups.size())
        return QModelIndex();
    return createIndex(groupRow(group), column, quintptr(kGroupBit | quint64(group)));
}

// Checking rowCount first keeps every id below inside the ranges the result holds.
QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= m_columns || row >= rowCount(parent))
        return QModelIndex();
    const GridResult& r = *m_result;
    if (!parent.isValid()) {
        if (r.groupColumns.isEmpty())
            return createIndex(row, column, quintptr(row));
        // When grouped, the top level lists the first-level groups, numbered from levelStart[0].
        return createIndex(row, column, quintptr(kGroupBit | (r.levelStart[0] + quint64(row))));
    }
    switch (kindOf(parent)) {
    case RowKind::Group: {
        const GridGroup& g = r.groups[size_t(groupOf(parent))];
        // Groups above the last level hold child groups. A leaf group holds data positions counted
        // from its first.
        if (g.level + 1 < r.groupLevels())
            return createIndex(row, column, quintptr(kGroupBit | (g.childBegin + quint64(row))));
        return createIndex(row, column, quintptr(g.first + quint32(row)));
    }
    case RowKind::Data:
        return createIndex(row, column, detailId(positionOf(parent), row));
    default:
        // Detail and heading rows never have children.
        return QModelIndex();
    }
}

QModelIndex GridModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    switch (kindOf(child)) {
    case RowKind::Group: {
        const int parentGroup = m_result->groups[size_t(groupOf(child))].parent;
        return parentGroup < 0 ? QModelIndex() : indexOfGroup(parentGroup);
    }
    case RowKind::Data:
        if (m_result->groupColumns.isEmpty())
            return QModelIndex();
        return indexOfGroup(m_result->leafGroupOf(positionOf(child)));
    default:
        // For detail and heading rows, the master's position in the low bits leads back to its
        // data row in column 0.
        return indexOfPosition(positionOf(child));
    }
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    const GridResult& r = *m_result;
    if (!parent.isValid())
        return r.topCount();
    // Only column 0 carries children, as a tree view expects.
    if (parent.column() != 0)
        return 0;
    switch (kindOf(parent)) {
    case RowKind::Group: {
        const GridGroup& g = r.groups[size_t(groupOf(parent))];
        return g.level + 1 < r.groupLevels() ? int(g.childEnd - g.childBegin) : int(g.count());
    }
    case RowKind::Data:
        return detailCount(positionOf(parent));
    default:
        return 0;
    }
}

// A tree asks this of every row it lays out: a million receipts must not
// each gather their lines for it.
bool GridModel::hasChildren(const QModelIndex& parent) const
{
    // For data rows this asks hasDetailRows instead of rowCount, which would build the whole list
    // of detail rows. Other kinds fall back to the base class, which uses rowCount.
    if (parent.isValid() && parent.column() == 0 && kindOf(parent) == RowKind::Data)
        return m_view->detail() && m_view->hasDetailRows(m_result->rows[positionOf(parent)]);
    return QAbstractItemModel::hasChildren(parent);
}

int GridModel::columnCount(const QModelIndex&) const
{
    return m_columns;
}

// Detail columns are matched by slot: the n-th visible master column shows the n-th visible detail
// column. For example, with master [0,2,5] and detail [1,4], column 2 shows detail column 4, and
// column 5 or any hidden column shows nothing.
QVariant GridModel::detailData(quint32 position, int childRow, int column, int role) const
{
    GridView* detail = m_view->detail();
    const qsizetype slot = m_view->visibleColumns().indexOf(column);
    const QList<int> detailColumns = detail->visibleColumns();
    if (slot < 0 || slot >= detailColumns.size())
        return QVariant();
    const int detailColumn = detailColumns.at(slot);
    if (role == Qt::DisplayRole) {
        if (childRow == 0)
            return detail->columnCaption(detailColumn);
        const std::vector<quint32> rows = m_view->detailRows(m_result->rows[position]);
        // Row 0 shows the captions and row k shows detail row k-1. The list is fetched again on
        // each call and bounds-checked against the child row.
        return size_t(childRow - 1) < rows.size() ? detail->text(rows[size_t(childRow - 1)], detailColumn)
                                                  : QString();
    }
    if (role == Qt::TextAlignmentRole && childRow > 0 &&
        detail->column(detailColumn).kind != GridDataKind::Text)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == StoreRowRole && childRow > 0) {
        const std::vector<quint32> rows = m_view->detailRows(m_result->rows[position]);
        return size_t(childRow - 1) < rows.size() ? QVariant(qint64(rows[size_t(childRow - 1)])) : QVariant();
    }
    return QVariant();
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const RowKind kind = kindOf(index);
    // The row kind is answered for every kind of row before any other role.
    if (role == RowKindRole)
        return int(kind);
    switch (kind) {
    case RowKind::Group:
        if (role == Qt::DisplayRole && index.column() == 0)
            return m_view->groupText(groupOf(index));
        if (role == GroupRole)
            return groupOf(index);
        if (role == GroupLevelRole)
            return int(m_result->groups[size_t(groupOf(index))].level);
        if (role == Qt::FontRole)
            return boldFont();
        return QVariant();
    case RowKind::Data: {
        // The display position is mapped through rows to the store row that every text and style
        // lookup uses.
        const quint32 row = m_result->rows[positionOf(index)];
        if (role == Qt::DisplayRole)
            return m_view->text(row, index.column());
        if (role == StoreRowRole)
            return qint64(row);
        if (role == Qt::TextAlignmentRole && m_view->column(index.column()).kind != GridDataKind::Text)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        // Struck rows are drawn grey and with a line through them.
        if ((role == Qt::FontRole || role == Qt::ForegroundRole) && m_view->isStruck(row))
            return role == Qt::FontRole ? QVariant(struckFont()) : QVariant(QColor(0x8C8C8C));
        return QVariant();
    }
    case RowKind::DetailHeading:
    case RowKind::Detail: {
        const int childRow = int((index.internalId() & ~kKindMask) >> 32);
        if (role == Qt::FontRole && kind == RowKind::DetailHeading)
            return boldFont();
        // Detail rows take their background here. All other roles go by slot to detailData.
        if (role == Qt::BackgroundRole)
            return QColor(kind == RowKind::DetailHeading ? 0xE4E9F2 : 0xF6F8FB);
        return detailData(positionOf(index), childRow, index.column(), role);
    }
    }
    return QVariant();
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns)
        return QVariant();
    const QString field = m_view->column(section).field;
    switch (role) {
    case Qt::DisplayRole:
        return m_view->columnCaption(section);
    // Uses the same codes as the header menu: 0 for no sort, 1 for ascending, 2 for descending.
    case SortRole: {
        const auto order = m_view->columnSort(field);
        return !order ? 0 : *order == Qt::AscendingOrder ? 1 : 2;
    }
    case SortPositionRole: {
        // Gives the column's 1-based place in the sort list, or 0 if it is unsorted. With the sort
        // [B, A], column A gives 2.
        const QList<GridSortField> sort = m_view->sort();
        for (int i = 0; i < sort.size(); ++i) {
            if (sort.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
                return i + 1;
        }
        return 0;
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Saying which rows never have children keeps the tree from remembering
    // an expanded state for each of them (expanding all would otherwise
    // hold a persistent index per row).
    switch (kindOf(index)) {
    // Groups are not marked as never having children, and neither are data rows while a detail
    // view exists. Headings cannot be selected, while detail lines can.
    case RowKind::Group:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case RowKind::Data:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable |
               (m_view->detail() ? Qt::NoItemFlags : Qt::ItemNeverHasChildren);
    case RowKind::DetailHeading:
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    case RowKind::Detail:
        break;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
