/*
 * Ties a GridView to a GridModel shown in a GridTreeView, with a group-by box, footer and find
 * panel. The GridView keeps the columns, order, sort, grouping, expansion, focused row and find
 * text. Edits made in the tree (resizing, moving, expanding, changing the current row) are written
 * into the view. Changes in the view (columnsChanged, or a model reset after binding) are pushed
 * back into the header and tree. m_syncing and m_restoring mark when the grid itself is moving the
 * header or expansion, so the handlers that write into the view skip those changes. The free
 * functions at the end forward DataGrid calls to their GridView forms and report failures through
 * ShowMethodError.
 */
#include "grid/DataGrid.h"

#include "grid/GridHelpers.h"
#include "grid/GridModel.h"
#include "grid/GridPanels.h"
#include "grid/GridTreeView.h"
#include "widgets/MessageBoxes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Keeps Esc in the find box for clearing it.
class FindKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true for Esc stops the key here, so clearing the box is all it does; every other
    // event passes through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            edit->clear();
            return true;
        }
        return false;
    }
};

} // namespace

// The initialisers hand m_view to the model, group box, tree and footer, and m_tree to the footer,
// so those members must be declared after the ones they use.
DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), m_view(new GridView(QString(), this)), m_model(new GridModel(m_view, this)),
      m_groupBox(new GroupByBox(m_view, this)), m_tree(new GridTreeView(m_view, this)),
      m_footer(new GridFooter(m_view, m_tree, this))
{
    m_tree->setModel(m_model);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupBox);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_footer);
    buildFindPanel();
    layout->addWidget(m_findPanel);
    connectSignals();
    // Runs once the tree has its model, so the header's sections exist to take the view's order,
    // widths and visibility.
    applyColumns();
}

DataGrid::~DataGrid() = default;

namespace {

/// A date-time column too narrow for "yyyy-MM-dd HH:mm:ss" in @p font is
/// widened to fit it (with the cell's margins).
QList<GridColumnSpec> fitDateTimes(QList<GridColumnSpec> columns, const QFont& font)
{
    // The width of a full sample date-time plus 16 px of cell margin. Narrower date-time columns
    // are raised to it; wider ones keep their width.
    const int needed = QFontMetrics(font).horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16;
    for (GridColumnSpec& column : columns) {
        if (column.dateTime)
            column.width = std::max(column.width, needed);
    }
    return columns;
}

} // namespace

void DataGrid::setColumns(const QList<GridColumnSpec>& columns)
{
    m_view->setColumns(fitDateTimes(columns, m_tree->font()));
}

void DataGrid::buildFindPanel()
{
    m_findPanel = new QWidget(this);
    m_findPanel->setObjectName(QStringLiteral("findPanel"));
    auto* row = new QHBoxLayout(m_findPanel);
    row->setContentsMargins(6, 4, 6, 4);
    auto* label = new QLabel(QStringLiteral("查找"), m_findPanel);
    label->setProperty("tqNoTranslate", true);
    m_findEdit = new QLineEdit(m_findPanel);
    m_findEdit->setObjectName(QStringLiteral("edtFind"));
    m_findEdit->setPlaceholderText(QStringLiteral("输入要查找的文字…"));
    // The filter is a child of the edit and is deleted with it.
    m_findEdit->installEventFilter(new FindKeyFilter(m_findEdit));
    m_findClear = new QPushButton(QStringLiteral("清除"), m_findPanel);
    m_findClear->setObjectName(QStringLiteral("btnFindClear"));
    m_findClear->setAutoDefault(false);
    row->addWidget(label);
    row->addWidget(m_findEdit, 1);
    row->addWidget(m_findClear);
}

void DataGrid::connectSignals()
{
    // Renaming the grid renames its view, so both always carry the same name.
    connect(this, &QObject::objectNameChanged, m_view,
            [this](const QString& name) { m_view->setObjectName(name); });
    connect(m_view, &GridView::columnsChanged, this, &DataGrid::applyColumns);
    connect(m_view, &GridView::bindStarted, this, &DataGrid::noteScroll);
    // A failed bind drops the scroll note taken when it started; otherwise noteScroll would keep
    // that stale note for the next bind.
    connect(m_view, &GridView::bound, this, [this](bool ok) {
        if (!ok)
            m_scrollNote.reset();
        if (!ok)
            ShowMethodError(QStringLiteral("BindCxGrid"), m_view->bindError());
        emit bound(ok);
    });
    connect(m_view, &GridView::expandAllRequested, this, [this](bool expanded) {
        // m_restoring keeps onExpansion from recording each node one by one; the view already
        // holds the all-expanded state.
        m_restoring = true;
        expanded ? m_tree->expandAll() : m_tree->collapseAll();
        m_restoring = false;
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::afterReset);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DataGrid::onCurrentChanged);
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex& i) { onExpansion(i, true); });
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex& i) { onExpansion(i, false); });
    connect(m_tree, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (GridModel::kindOf(index) == GridModel::RowKind::Data)
            emit cellClicked(index);
    });
    connect(m_tree, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (GridModel::kindOf(index) == GridModel::RowKind::Data)
            emit cellDoubleClicked(index);
        else if (GridModel::kindOf(index) == GridModel::RowKind::Group)
            m_tree->setExpanded(index, !m_tree->isExpanded(index));
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (m_rowMenu)
            m_rowMenu->popup(m_tree->viewport()->mapToGlobal(pos));
    });
    QHeaderView* header = m_tree->header();
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // Resizes made by applyColumns are skipped, and so is size 0 (what a hidden section
        // reports), so hiding a column never wipes its stored width.
        if (!m_syncing && size > 0)
            m_view->setColumnWidth(column, size);
    });
    connect(header, &QHeaderView::sectionMoved, this, &DataGrid::onHeaderMoved);
    connect(m_tree->gridHeader(), &GridHeader::sortClicked, this, &DataGrid::onSortClicked);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& pos) {
        const int column = header->logicalIndexAt(pos);
        QMenu* menu = createHeaderMenu(column, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(header->mapToGlobal(pos));
    });
    connect(m_footer, &GridFooter::summaryMenuRequested, this, [this](int column, const QPoint& globalPos) {
        QMenu* menu = createSummaryMenu(column, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(globalPos);
    });
    connect(m_groupBox, &GroupByBox::entryMenuRequested, this, &DataGrid::showGroupEntryMenu);
    connect(m_findEdit, &QLineEdit::textChanged, m_view, &GridView::setFindText);
    connect(m_findClear, &QPushButton::clicked, m_findEdit, &QLineEdit::clear);
    connect(m_view, &GridView::resultChanged, this, [this] {
        // A view change coming from elsewhere is copied into the box. The comparison avoids
        // resetting the text when it already matches.
        if (m_findEdit->text() != m_view->findText())
            m_findEdit->setText(m_view->findText()); // a restored layout brings its find text
    });
}

GridView* DataGrid::addDetailView(const QString& name, const QList<GridColumnSpec>& columns,
                                  const QString& masterField, const QString& detailField)
{
    // The detail view is parented to the grid. Root decoration lets master rows show their expand
    // arrows.
    auto* detail = new GridView(name, this);
    detail->setColumns(fitDateTimes(columns, m_tree->font()));
    m_view->setDetail(detail, masterField, detailField);
    m_tree->setRootIsDecorated(true);
    return detail;
}

void DataGrid::applyColumns()
{
    QHeaderView* header = m_tree->header();
    if (header->count() != m_view->columnCount())
        return; // the model resets next and calls again
    m_syncing = true;
    const QList<int> order = m_view->columnOrder();
    // Places the column meant for each visual slot in turn. A move into slot visual only shifts
    // sections at or after it, so earlier slots stay placed. For example, the order [2,0,1] moves
    // logical 2 from slot 2 to slot 0, and the rest then already match.
    for (int visual = 0; visual < order.size(); ++visual) {
        const int from = header->visualIndex(order.at(visual));
        if (from != visual)
            header->moveSection(from, visual);
    }
    // Shown columns take the view's width; hidden ones are hidden last, so their size in the view
    // is left alone.
    for (int c = 0; c < m_view->columnCount(); ++c) {
        const bool shown = m_view->isColumnShown(c);
        if (header->isSectionHidden(c) && shown)
            header->showSection(c);
        if (shown && header->sectionSize(c) != m_view->column(c).width)
            header->resizeSection(c, m_view->column(c).width);
        if (!shown)
            header->hideSection(c);
    }
    m_groupBox->setVisible(m_view->isGroupByBoxVisible() && m_view->isGroupingAllowed());
    m_footer->setVisible(m_view->isFooterVisible());
    // Expand arrows are needed only when there are group rows or detail rows to open.
    m_tree->setRootIsDecorated(!m_view->grouping().isEmpty() || m_view->detail());
    header->viewport()->update();
    m_syncing = false;
}

// The order matters: expansion first, then the current row (which must lie under expanded
// parents), then scroll (which follows the current row). While a bind is still running, the scroll
// note is kept for the reset that ends it.
void DataGrid::afterReset()
{
    applyColumns();
    m_restoring = true;
    restoreExpansion();
    restoreCurrent();
    if (!m_view->isBinding())
        restoreScroll();
    m_restoring = false;
}

// Records the bar value and, when the current row is visible, which line of the viewport it sits
// on. For example, 20 px rows with the current row at y = 60 give focusRow 3.
void DataGrid::noteScroll()
{
    if (m_scrollNote)
        return; // a bind still under way noted it
    ScrollNote note;
    QScrollBar* bar = m_tree->verticalScrollBar();
    note.value = bar->value();
    const QModelIndex current = m_tree->currentIndex();
    const QRect shown = current.isValid() ? m_tree->visualRect(current) : QRect();
    const int height = shown.height();
    if (height > 0 && shown.bottom() >= 0 && shown.top() < m_tree->viewport()->height())
        note.focusRow = shown.top() / height;
    m_scrollNote = note;
}

void DataGrid::restoreScroll()
{
    if (!m_scrollNote)
        return;
    const ScrollNote note = *m_scrollNote;
    m_scrollNote.reset();
    QScrollBar* bar = m_tree->verticalScrollBar();
    const QModelIndex current = m_tree->currentIndex();
    // Keeps the focused record on the same line as before. With focusRow 3, the current row is
    // scrolled to the top, then the bar moves back 3 rows. Without a visible focused row, the old
    // bar value is used.
    if (note.focusRow >= 0 && current.isValid() && m_view->focusedRow() >= 0) {
        // Rows are scrolled one at a time: with the focused row at the top,
        // the bar's value is its place among all rows.
        m_tree->scrollTo(current, QAbstractItemView::PositionAtTop);
        bar->setValue(bar->value() - note.focusRow);
        return;
    }
    bar->setValue(note.value);
}

void DataGrid::restoreExpansion()
{
    // A reset leaves every node collapsed. Expansion state is rebuilt from the view's flag for all
    // nodes, with exceptions for groups by path and master rows by key.
    const auto result = m_model->result();
    const bool all = m_view->allExpanded();
    if (all)
        m_tree->expandAll();
    if (!m_view->hasExpansionExceptions())
        return;
    for (int g = 0; g < int(result->groups.size()); ++g) {
        // Only groups whose stored state differs from the all flag are toggled, so the view stores
        // just the exceptions.
        if (m_view->isGroupExpanded(m_view->groupPath(g)) != all)
            m_tree->setExpanded(m_model->indexOfGroup(g), !all);
    }
    if (!m_view->detail())
        return;
    for (quint32 p = 0; p < quint32(result->rows.size()); ++p) {
        if (m_view->isMasterExpanded(m_view->rowKey(result->rows[p])) != all)
            m_tree->setExpanded(m_model->indexOfPosition(p), !all);
    }
}

void DataGrid::restoreCurrent()
{
    const auto result = m_model->result();
    const qint64 focused = m_view->focusedRow();
    QModelIndex target;
    if (focused >= 0) {
        // The focused store row is looked up by its position in the result's row list, which the
        // model uses to build the index.
        const auto it = std::find(result->rows.begin(), result->rows.end(), quint32(focused));
        if (it != result->rows.end())
            target = m_model->indexOfPosition(quint32(it - result->rows.begin()));
    }
    // The focused record keeps the focus only while its row can be seen.
    for (QModelIndex up = target.parent(); target.isValid() && up.isValid(); up = up.parent()) {
        if (!m_tree->isExpanded(up))
            target = QModelIndex();
    }
    // With no visible focused record, the first row takes focus; an empty model clears the focused
    // row to -1.
    if (!target.isValid())
        target = m_model->index(0, 0);
    if (target.isValid())
        m_tree->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    else
        m_view->setFocusedRow(-1);
}

void DataGrid::onCurrentChanged(const QModelIndex& current)
{
    // Group and other non-data rows leave no focused record.
    if (GridModel::kindOf(current) == GridModel::RowKind::Data && current.isValid())
        m_view->setFocusedRow(current.data(GridModel::StoreRowRole).toLongLong());
    else
        m_view->setFocusedRow(-1);
}

void DataGrid::onExpansion(const QModelIndex& index, bool expanded)
{
    // Expansion done by the grid itself during a restore is not written back.
    if (m_restoring)
        return;
    // Group state is kept by group path and master state by row key, so both survive the model
    // being rebuilt.
    if (GridModel::kindOf(index) == GridModel::RowKind::Group)
        m_view->setGroupExpanded(m_view->groupPath(GridModel::groupOf(index)), expanded);
    else if (GridModel::kindOf(index) == GridModel::RowKind::Data)
        m_view->setMasterExpanded(m_view->rowKey(quint32(index.data(GridModel::StoreRowRole).toLongLong())),
                                  expanded);
}

void DataGrid::onHeaderMoved()
{
    // Moves made by applyColumns are ignored; otherwise each one would write a half-finished order
    // back into the view.
    if (m_syncing)
        return;
    QHeaderView* header = m_tree->header();
    QList<int> order;
    // The full logical order is read from the header after any move, so the view always holds a
    // complete order.
    for (int visual = 0; visual < header->count(); ++visual)
        order << header->logicalIndex(visual);
    m_view->setColumnOrder(order);
}

void DataGrid::onSortClicked(int column, Qt::KeyboardModifiers modifiers)
{
    const QString field = m_view->column(column).field;
    // Ctrl-click clears this field's sort; a plain click goes to clickSort, which is told whether
    // Shift was held.
    if (modifiers & Qt::ControlModifier)
        m_view->setColumnSort(field, std::nullopt);
    else
        m_view->clickSort(field, modifiers & Qt::ShiftModifier);
}

void DataGrid::expandAll()
{
    m_view->setAllExpanded(true);
}

void DataGrid::collapseAll()
{
    m_view->setAllExpanded(false);
}

void BindCxGrid(DataGrid* grid, const QString& sql, const SqlParams& params, BindMode mode)
{
    // A null grid forwards a null view.
    BindCxGrid(grid ? grid->view() : nullptr, sql, params, mode);
}

QString GridKeyValue(const DataGrid* grid)
{
    return GridKeyValue(grid ? grid->view() : nullptr);
}

bool SaveGridLayout(const QList<GridView*>& views)
{
    QString error;
    // Returns whether the layouts were written; a failure is also shown to the user.
    if (WriteGridLayouts(views, &error))
        return true;
    ShowMethodError(QStringLiteral("SaveGridLayout"), error);
    return false;
}

void RestoreGridLayout(const QList<GridView*>& views)
{
    QString error;
    if (!ReadGridLayouts(views, &error))
        ShowMethodError(QStringLiteral("RestoreGridLayout"), error);
}

void SaveGridLayout(DataGrid* grid)
{
    if (grid)
        SaveGridLayout(QList<GridView*>{grid->view()});
}

void RestoreGridLayout(DataGrid* grid)
{
    if (grid)
        RestoreGridLayout(QList<GridView*>{grid->view()});
}
