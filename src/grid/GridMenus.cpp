// The grid's own menus: the heading menu, the footer's summary menu, the
// group-by box entry menu and the column chooser.
#include "grid/DataGrid.h"
#include "grid/GridTreeView.h"

#include <QActionGroup>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Gives the action an object name so it can be found by name, and sets the same tqNoTranslate
// property that newMenu sets on the menu.
QAction* addNamedAction(QMenu* menu, const QString& name, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    action->setProperty("tqNoTranslate", true);
    return action;
}

// The menu is parented to the given widget, so it is deleted with that widget unless the caller
// deletes it sooner.
QMenu* newMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setProperty("tqNoTranslate", true);
    return menu;
}

} // namespace

// Builds the heading menu without showing it. For an out-of-range column the field is empty and
// the column-bound actions are disabled, but the group box, footer, chooser and fit-all entries
// still work.
QMenu* DataGrid::createHeaderMenu(int column, QWidget* parent)
{
    QMenu* menu = newMenu(parent);
    const bool valid = column >= 0 && column < m_view->columnCount();
    const QString field = valid ? m_view->column(column).field : QString();
    // Encodes the column's sort as 0 for none, 1 for ascending and 2 for descending, the same
    // codes GridModel returns for SortRole.
    const int sort = !valid || !m_view->columnSort(field)               ? 0
                     : *m_view->columnSort(field) == Qt::AscendingOrder ? 1
                                                                        : 2;

    QAction* asc = addNamedAction(menu, QStringLiteral("mniSortAscending"), QStringLiteral("升序排序"));
    QAction* desc = addNamedAction(menu, QStringLiteral("mniSortDescending"), QStringLiteral("降序排序"));
    QAction* none = addNamedAction(menu, QStringLiteral("mniSortNone"), QStringLiteral("清除排序"));
    for (QAction* a : {asc, desc, none})
        a->setEnabled(valid);
    // Only ascending and descending show a tick; clearing the sort has no checked state.
    asc->setCheckable(true);
    asc->setChecked(sort == 1);
    desc->setCheckable(true);
    desc->setChecked(sort == 2);
    // The lambdas capture the field name by value, so the action still acts on the column the menu
    // was built for even if the columns change before it is chosen.
    connect(asc, &QAction::triggered, this,
            [this, field] { m_view->setColumnSort(field, Qt::AscendingOrder); });
    connect(desc, &QAction::triggered, this,
            [this, field] { m_view->setColumnSort(field, Qt::DescendingOrder); });
    connect(none, &QAction::triggered, this, [this, field] { m_view->setColumnSort(field, std::nullopt); });
    menu->addSeparator();

    // The field is matched without letter case. Because grouped is fixed when the menu is built,
    // one action either groups or ungroups, never both.
    const bool grouped = m_view->grouping().contains(field, Qt::CaseInsensitive);
    QAction* group = addNamedAction(menu, QStringLiteral("mniGroupByColumn"),
                                    grouped ? QStringLiteral("取消分组") : QStringLiteral("按此列分组"));
    group->setEnabled(valid && m_view->isGroupingAllowed());
    connect(group, &QAction::triggered, this,
            [this, field, grouped] { grouped ? m_view->ungroup(field) : m_view->groupBy(field); });
    QAction* box = addNamedAction(menu, QStringLiteral("mniGroupByBox"), QStringLiteral("显示分组框"));
    box->setCheckable(true);
    box->setChecked(m_view->isGroupByBoxVisible());
    box->setEnabled(m_view->isGroupingAllowed());
    // Toggling calls the view's setter directly. The tick comes from the view's state when the
    // menu opens.
    connect(box, &QAction::toggled, m_view, &GridView::setGroupByBoxVisible);
    QAction* footer = addNamedAction(menu, QStringLiteral("mniFooter"), QStringLiteral("显示页脚"));
    footer->setCheckable(true);
    footer->setChecked(m_view->isFooterVisible());
    connect(footer, &QAction::toggled, m_view, &GridView::setFooterVisible);
    menu->addSeparator();

    QAction* hide = addNamedAction(menu, QStringLiteral("mniHideColumn"), QStringLiteral("隐藏此列"));
    // Hiding is disabled while only one column is visible, so the grid can never hide its last
    // column.
    hide->setEnabled(valid && m_view->visibleColumns().size() > 1);
    // Captures the column index, not the field, so this action acts on whatever column holds that
    // index when it is triggered.
    connect(hide, &QAction::triggered, this, [this, column] { m_view->setColumnVisible(column, false); });
    QAction* chooser = addNamedAction(menu, QStringLiteral("mniColumnChooser"), QStringLiteral("列选择器"));
    connect(chooser, &QAction::triggered, this, &DataGrid::showColumnChooser);
    menu->addSeparator();
    QAction* fit = addNamedAction(menu, QStringLiteral("mniBestFit"), QStringLiteral("最佳列宽"));
    // Fitting needs the column to be shown in the tree. Fit-all below walks only the visible
    // columns.
    fit->setEnabled(valid && m_view->isColumnShown(column));
    connect(fit, &QAction::triggered, this, [this, column] { m_tree->resizeColumnToContents(column); });
    QAction* fitAll = addNamedAction(menu, QStringLiteral("mniBestFitAll"), QStringLiteral("全部列最佳列宽"));
    connect(fitAll, &QAction::triggered, this, [this] {
        for (int c : m_view->visibleColumns())
            m_tree->resizeColumnToContents(c);
    });
    return menu;
}

// Returns an empty menu for an out-of-range column. Otherwise it offers one checkable entry per
// summary kind, ticked for the column's current kind.
QMenu* DataGrid::createSummaryMenu(int column, QWidget* parent)
{
    QMenu* menu = newMenu(parent);
    if (column < 0 || column >= m_view->columnCount())
        return menu;
    const GridColumnSpec spec = m_view->column(column);
    SummaryKind current = SummaryKind::None;
    // Fields match without letter case. If several summaries name the field, the last one decides
    // the tick.
    for (const GridSummaryField& s : m_view->summaries()) {
        if (s.field.compare(spec.field, Qt::CaseInsensitive) == 0)
            current = s.kind;
    }
    // Every column kind other than text counts as numeric. On a text column only Count and None
    // stay enabled.
    const bool numeric = spec.kind != GridDataKind::Text;
    const struct
    {
        const char* name;
        const char* text;
        SummaryKind kind;
        bool needsNumber;
    } entries[] = {
        {"mniSummarySum", "求和", SummaryKind::Sum, true},
        {"mniSummaryMin", "最小值", SummaryKind::Min, true},
        {"mniSummaryMax", "最大值", SummaryKind::Max, true},
        {"mniSummaryCount", "计数", SummaryKind::Count, false},
        {"mniSummaryAverage", "平均值", SummaryKind::Average, true},
        {"mniSummaryNone", "无", SummaryKind::None, false},
    };
    // The group makes the entries exclusive and is owned by the menu, so it is deleted along with
    // it.
    auto* group = new QActionGroup(menu);
    for (const auto& e : entries) {
        QAction* action = addNamedAction(menu, QString::fromLatin1(e.name), QString::fromUtf8(e.text));
        action->setCheckable(true);
        action->setChecked(e.kind == current);
        action->setEnabled(numeric || !e.needsNumber);
        group->addAction(action);
        const SummaryKind kind = e.kind;
        // Rebuilds the summary list without this field, then appends the chosen kind. For example,
        // {A Sum, B Count} with Max chosen for A becomes {B Count, A Max}. None only removes the
        // field, and Count carries no display format.
        connect(action, &QAction::triggered, this, [this, spec, kind] {
            QList<GridSummaryField> summaries;
            for (const GridSummaryField& s : m_view->summaries()) {
                if (s.field.compare(spec.field, Qt::CaseInsensitive) != 0)
                    summaries << s;
            }
            if (kind != SummaryKind::None)
                summaries.append(
                    {spec.field, kind, kind == SummaryKind::Count ? QString() : spec.displayFormat});
            m_view->setSummaries(summaries);
        });
    }
    return menu;
}

// Shown at once. WA_DeleteOnClose deletes the menu when it closes, so repeated right-clicks do not
// pile up menus.
void DataGrid::showGroupEntryMenu(const QString& field, const QPoint& globalPos)
{
    QMenu* menu = newMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* asc = addNamedAction(menu, QStringLiteral("mniSortAscending"), QStringLiteral("升序排序"));
    QAction* desc = addNamedAction(menu, QStringLiteral("mniSortDescending"), QStringLiteral("降序排序"));
    menu->addSeparator();
    QAction* ungroup = addNamedAction(menu, QStringLiteral("mniUngroup"), QStringLiteral("取消分组"));
    connect(asc, &QAction::triggered, this,
            [this, field] { m_view->setColumnSort(field, Qt::AscendingOrder); });
    connect(desc, &QAction::triggered, this,
            [this, field] { m_view->setColumnSort(field, Qt::DescendingOrder); });
    connect(ungroup, &QAction::triggered, this, [this, field] { m_view->ungroup(field); });
    menu->popup(globalPos);
}

// The chooser lists every column with a tick for the shown ones; it stays
// open beside the grid and follows the grid's changes.
QWidget* DataGrid::showColumnChooser()
{
    // The dialog is built once and kept in m_chooser; later calls only show it and raise it.
    if (!m_chooser) {
        auto* dialog = new QDialog(this, Qt::Tool);
        dialog->setObjectName(QStringLiteral("columnChooser"));
        dialog->setWindowTitle(QStringLiteral("列选择器"));
        auto* list = new QListWidget(dialog);
        list->setObjectName(QStringLiteral("lstColumns"));
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(list);
        // The signal blocker keeps clearing and refilling the list from firing itemChanged, which
        // would otherwise write every tick back to the view. Each item stores its column index in
        // UserRole, in the view's column order.
        auto fill = [this, list] {
            const QSignalBlocker blocker(list);
            list->clear();
            for (int c : m_view->columnOrder()) {
                auto* item = new QListWidgetItem(m_view->columnCaption(c), list);
                item->setData(Qt::UserRole, c);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                item->setCheckState(m_view->column(c).visible ? Qt::Checked : Qt::Unchecked);
            }
        };
        fill();
        // Uses the list as the connection's context, so the refill stops once the dialog and its
        // list are destroyed.
        connect(m_view, &GridView::columnsChanged, list, fill);
        // Only a tick the user changes reaches here, because fill blocks signals. The item's
        // stored index picks the view column to show or hide.
        connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
            m_view->setColumnVisible(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
        });
        dialog->resize(220, 360);
        m_chooser = dialog;
    }
    m_chooser->show();
    m_chooser->raise();
    return m_chooser;
}
