#pragma once

#include "core/TranslatableColumns.h"
#include "data/SqlHelpers.h"
#include "grid/GridView.h"

#include <QWidget>

#include <optional>

class GridFooter;
class GridModel;
class GridTreeView;
class GroupByBox;
class QLineEdit;
class QMenu;
class QPushButton;

/// The data grid behind every `tv…` view: a group-by box above the rows, the
/// rows (read-only, whole-row single selection, rows and headings 28 pixels
/// high), a footer with summaries, and a find box below that filters as one
/// types. Windows only configure it: columns, key field, summaries, an
/// optional detail view, and their own pop-up menu for the rows.
///
/// The widget's object name is the view's name (`tvList`); the GridView
/// behind it carries the same name and holds the rows and the arrangement.
class DataGrid : public QWidget, public TranslatableColumns
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    GridView* view() const { return m_view; }
    GridModel* model() const { return m_model; }
    GridTreeView* rows() const { return m_tree; }
    GroupByBox* groupByBox() const { return m_groupBox; }
    GridFooter* footer() const { return m_footer; }
    QLineEdit* findEdit() const { return m_findEdit; }

    /// Sets the columns; date-time columns are widened to show a whole date
    /// and time in the grid's font.
    void setColumns(const QList<GridColumnSpec>& columns);
    void setKeyField(const QString& field) { m_view->setKeyField(field); }
    void setSummaries(const QList<GridSummaryField>& summaries) { m_view->setSummaries(summaries); }
    /// Creates the detail view @p name whose rows with @p detailField equal
    /// to a row's @p masterField appear beneath that row.
    GridView* addDetailView(const QString& name, const QList<GridColumnSpec>& columns,
                            const QString& masterField, const QString& detailField);

    /// The window's pop-up menu for the rows (the heading and the footer
    /// have menus of their own).
    void setRowMenu(QMenu* menu) { m_rowMenu = menu; }

    /// Expands (collapses) every group row and master row, recursively.
    void expandAll();
    void collapseAll();

    /// The heading menu of @p column; the caller owns it.
    QMenu* createHeaderMenu(int column, QWidget* parent = nullptr);
    /// The footer menu of @p column (which summary to show); the caller owns it.
    QMenu* createSummaryMenu(int column, QWidget* parent = nullptr);
    /// Shows the column chooser (modeless, one per grid).
    QWidget* showColumnChooser();

    int translatableColumnCount() const override { return m_view->translatableColumnCount(); }
    QString columnCaption(int column) const override { return m_view->columnCaption(column); }
    void setColumnCaption(int column, const QString& caption) override
    {
        m_view->setColumnCaption(column, caption);
    }

signals:
    /// A data row was clicked (the click has made it the focused row).
    void cellClicked(const QModelIndex& index);
    void cellDoubleClicked(const QModelIndex& index);
    /// A bind of the main view ended.
    void bound(bool ok);

private:
    void buildFindPanel();
    void connectSignals();
    void applyColumns();
    void afterReset();
    void restoreExpansion();
    void restoreCurrent();
    void noteScroll();
    void restoreScroll();
    void onCurrentChanged(const QModelIndex& current);
    void onExpansion(const QModelIndex& index, bool expanded);
    void onHeaderMoved();
    void onSortClicked(int column, Qt::KeyboardModifiers modifiers);
    void showGroupEntryMenu(const QString& field, const QPoint& globalPos);

    GridView* m_view;
    GridModel* m_model;
    GroupByBox* m_groupBox;
    GridTreeView* m_tree;
    GridFooter* m_footer;
    QWidget* m_findPanel = nullptr;
    QLineEdit* m_findEdit = nullptr;
    QPushButton* m_findClear = nullptr;
    QMenu* m_rowMenu = nullptr;
    QWidget* m_chooser = nullptr;
    bool m_syncing = false;
    bool m_restoring = false;
    /// Where the rows were scrolled when a bind started: the record in focus
    /// stays at its place on screen (or, out of sight, the scrolling stays).
    struct ScrollNote
    {
        int value = 0;
        int focusRow = -1; ///< the focused row's place among the rows on screen, -1 when out of sight
    };
    std::optional<ScrollNote> m_scrollNote;
};

// The grid helpers for one DataGrid (its main view).
void BindCxGrid(DataGrid* grid, const QString& sql, const SqlParams& params = {},
                BindMode mode = BindMode::Background);
QString GridKeyValue(const DataGrid* grid);
/// Saves or restores the views' layout files, reporting a file that cannot
/// be written or read ("SaveGridLayout", "RestoreGridLayout").
bool SaveGridLayout(const QList<GridView*>& views);
void RestoreGridLayout(const QList<GridView*>& views);
void SaveGridLayout(DataGrid* grid);
void RestoreGridLayout(DataGrid* grid);

/// Offers "<name>（导出日期yyyy-MM-dd）.xls" in a save dialog and writes the
/// whole grid there: every row, groups and details expanded, captions as
/// headings, the footer; numbers stay numbers; an existing file is replaced.
/// A progress dialog can cancel. With @p openAfterwards the file is opened
/// with OpenWithShell. Returns the file written ("" when nothing was).
QString ExportGridToExcel(const QString& name, DataGrid* grid, bool openAfterwards);
