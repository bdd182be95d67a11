#pragma once

#include "core/TranslatableColumns.h"
#include "grid/GridEngine.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct GridLoadPlan;
struct GridLoadResult;

/// A sort column of a view.
struct GridSortField
{
    QString field;
    Qt::SortOrder order = Qt::AscendingOrder;
    friend bool operator==(const GridSortField&, const GridSortField&) = default;
};

/// A footer (and group) summary of a view.
struct GridSummaryField
{
    QString field;
    SummaryKind kind = SummaryKind::Sum;
    QString displayFormat; ///< ",0.00"
    friend bool operator==(const GridSummaryField&, const GridSummaryField&) = default;
};

/// How BindCxGrid (GridHelpers.h) waits for its rows.
enum class BindMode
{
    Background, ///< loads on a worker thread; the view keeps its rows until bound()
    Wait,       ///< loads before returning
};

/// One grid view (a `tv…` view): its columns, key field, rows, and the
/// user's arrangement (find text, sorting, grouping, summaries). No widgets:
/// DataGrid shows it. The object name is the view's name; layout files are
/// named after it. Grid columns are numbered in design order and map one to
/// one onto store columns.
class GridView : public QObject, public TranslatableColumns
{
    Q_OBJECT
public:
    explicit GridView(const QString& name, QObject* parent = nullptr);
    ~GridView() override;

    // Design
    void setColumns(const QList<GridColumnSpec>& columns);
    int columnCount() const { return int(m_columns.size()); }
    const GridColumnSpec& column(int column) const { return m_columns.at(column); }
    /// The column bound to @p field (letter case does not count), or -1.
    int columnOfField(const QString& field) const;
    void setColumnWidth(int column, int width);
    void setColumnVisible(int column, bool visible);
    /// Every column in display order (design indices).
    QList<int> columnOrder() const { return m_order; }
    void setColumnOrder(const QList<int>& order);
    /// True when a column has a heading: visible and not grouped (a grouped
    /// column shows in the group rows instead).
    bool isColumnShown(int column) const;
    /// The shown columns in display order.
    QList<int> visibleColumns() const;

    void setKeyField(const QString& field);
    QString keyField() const { return m_keyField; }
    void setGroupByBoxVisible(bool visible);
    bool isGroupByBoxVisible() const { return m_groupByBox; }
    void setFooterVisible(bool visible);
    bool isFooterVisible() const { return m_footer; }
    /// Detail views have no group-by box and cannot be grouped.
    void setGroupingAllowed(bool allowed) { m_groupingAllowed = allowed; }
    bool isGroupingAllowed() const { return m_groupingAllowed; }

    // TranslatableColumns
    int translatableColumnCount() const override { return columnCount(); }
    QString columnCaption(int column) const override;
    void setColumnCaption(int column, const QString& caption) override;

    // Master-detail: the detail's rows whose @p detailField equals a master
    // row's @p masterField appear beneath that row.
    void setDetail(GridView* detail, const QString& masterField, const QString& detailField);
    GridView* detail() const { return m_detail; }
    GridView* master() const { return m_master; }
    /// Store rows of the detail view beneath a master store row, in the
    /// detail's display order.
    std::vector<quint32> detailRows(quint32 masterRow) const;
    /// Whether any detail row lies beneath a master store row (cheaper than
    /// detailRows(): asked for every row a tree lays out).
    bool hasDetailRows(quint32 masterRow) const;

    // Rows: the view takes a store of rows; who reads them from where is
    // its caller's business (BindCxGrid, GridHelpers.h).
    /// What a load of this view's rows must deliver.
    GridLoadPlan loadPlan() const;
    /// Starts a bind whose rows a job loads (one query, or one computation
    /// filling several views): the view is binding until finishBind()
    /// brings the rows, or their failure, with the ticket returned here. A
    /// later bind makes the ticket void and sets its @p cancel. The rows
    /// shown stay until the new ones arrive, unless they take more than
    /// about 100 MB: those are let go now, so that two such sets never share
    /// the memory (the view is then empty should the bind fail). The record
    /// in focus keeps the focus when the new rows hold it (by its key).
    quint64 beginBind(std::shared_ptr<std::atomic<bool>> cancel = {});
    void finishBind(const GridLoadResult& load, quint64 ticket);
    bool isBinding() const { return m_bindGeneration != m_appliedGeneration; }
    /// Why the last bind failed ("" after a bind that succeeded).
    QString bindError() const { return m_bindError; }
    void setStore(std::shared_ptr<const GridStore> store);
    /// While held, a finished bind waits instead of replacing the rows (an
    /// export is reading them).
    void setBindsHeld(bool held);
    std::shared_ptr<const GridResult> result() const { return m_result; }
    /// Number of rows shown (after find).
    int visibleRowCount() const { return int(m_result->rows.size()); }
    /// The display text of a store row in a grid column.
    QString text(quint32 row, int column) const;
    /// Removes the rows whose key equals @p key from the view (not from the
    /// database); true when one was found.
    bool removeRowsWithKey(const QString& key);
    void clearRows();

    // Focus: the store row of the focused data row, -1 for none or a group row.
    void setFocusedRow(qint64 row) { m_focusedRow = row; }
    qint64 focusedRow() const { return m_focusedRow; }
    /// The key of the focused record: "0" when no rows are shown, "" when a
    /// group row has the focus.
    QString focusedKey() const;

    // The user's arrangement
    void setFindText(const QString& text);
    QString findText() const { return m_findText; }
    void setSort(const QList<GridSortField>& sort);
    QList<GridSortField> sort() const { return m_sort; }
    /// A heading click: sorts by @p field alone (toggling its order), or
    /// with @p add adds it as a further sort column (or toggles it).
    void clickSort(const QString& field, bool add);
    void setColumnSort(const QString& field, std::optional<Qt::SortOrder> order);
    std::optional<Qt::SortOrder> columnSort(const QString& field) const;
    void setGrouping(const QStringList& fields);
    QStringList grouping() const { return m_grouping; }
    /// Groups by @p field at @p level (-1: innermost); moves it when grouped.
    void groupBy(const QString& field, int level = -1);
    void ungroup(const QString& field);
    void setSummaries(const QList<GridSummaryField>& summaries);
    QList<GridSummaryField> summaries() const { return m_summaries; }
    /// Rows count in every summary as @p weight says of their text in
    /// @p field (a receipt's state: a void one counts in none).
    void setRowWeight(const QString& field, GridRowWeight weight);
    /// Rows whose text in @p field @p struck accepts (asked once for each
    /// distinct text) are drawn grey and struck through.
    void setStruckRows(const QString& field, std::function<bool(QByteArrayView text)> struck);
    /// Whether store row @p row is drawn struck through.
    bool isStruck(quint32 row) const;
    /// The footer summary of @p field formatted for display ("" for none).
    QString footerText(const QString& field) const;
    QString summaryText(const GridSummaryValue& value, const GridSummaryField& summary) const;
    /// The text of a group row: "学校信息: 一中 (3 条记录, 合计金额 1,234.00)".
    QString groupText(int group) const;

    // Expansion of group rows and of master rows (by their group path or key).
    bool isGroupExpanded(const QString& path) const;
    void setGroupExpanded(const QString& path, bool expanded);
    bool isMasterExpanded(const QString& key) const;
    void setMasterExpanded(const QString& key, bool expanded);
    /// Expands (or collapses) every group and master row, now and after changes.
    void setAllExpanded(bool expanded);
    bool allExpanded() const { return m_allExpanded; }
    /// The path identifying a group across recomputations.
    QString groupPath(int group) const;
    /// True when some group or master row differs from the all-expanded switch.
    bool hasExpansionExceptions() const
    {
        return !m_groupExceptions.isEmpty() || !m_masterExceptions.isEmpty();
    }
    /// The key text of a store row (the key field, else the detail link field).
    QString rowKey(quint32 row) const;

    /// Several changes, one recomputation.
    void beginUpdate() { ++m_updateDepth; }
    void endUpdate();

    /// The arrangement as layout file text (ASCII keys, field names).
    QString layoutText() const;
    /// Applies a layout as far as it is valid; unknown fields and bad values
    /// are skipped. Returns false when nothing could be read.
    bool applyLayoutText(const QString& text);

signals:
    /// Widths, order, visibility, captions or box/footer switches changed.
    void columnsChanged();
    /// The shown rows changed (model reset).
    void resultChanged();
    /// A bind ended; @p ok is false when the query failed (bindError() says why).
    void bound(bool ok);
    /// A bind starts: the rows shown are about to be replaced.
    void bindStarted();
    /// Expand-all or collapse-all was asked for.
    void expandAllRequested(bool expanded);

private:
    void applyColumnLayout(const QHash<QString, QString>& view, const QHash<QString, QString>& columns);
    QList<GridColumnSpec> storeSpecs() const;
    QList<int> rankColumns() const;
    void recompute();
    void markStruckEntries(const GridStore* store);
    void applyLoad(const GridLoadResult& load, quint64 generation);
    void replaceStore(std::shared_ptr<const GridStore> store, const QString& focusKey);
    qint64 rowWithKey(const GridStore& store, const QString& key) const;
    void rankInBackground();
    void clampState();

    QList<GridColumnSpec> m_columns;
    QList<int> m_order;
    QString m_keyField;
    bool m_groupByBox = true;
    bool m_footer = true;
    bool m_groupingAllowed = true;

    GridView* m_detail = nullptr;
    GridView* m_master = nullptr;
    QString m_masterLinkField;
    QString m_detailLinkField;

    GridEngine m_engine;
    std::shared_ptr<const GridResult> m_result;
    quint64 m_bindGeneration = 0;
    quint64 m_appliedGeneration = 0;
    QString m_bindError;
    QString m_bindFocusKey; ///< the key of the record in focus when the bind started
    qint64 m_focusedRow = -1;

    QString m_findText;
    QList<GridSortField> m_sort;
    QStringList m_grouping;
    QList<GridSummaryField> m_summaries;
    QString m_weightField;
    GridRowWeight m_weight;
    QString m_struckField;
    std::function<bool(QByteArrayView)> m_struck;
    /// Of the store they were worked out for: the struck column and, per
    /// entry, whether it is struck.
    const GridStore* m_struckStore = nullptr;
    int m_struckColumn = -1;
    std::vector<quint8> m_struckEntries;

    bool m_allExpanded = false;
    QSet<QString> m_groupExceptions;  ///< expanded (or, when all are, collapsed) groups
    QSet<QString> m_masterExceptions; ///< the same for master rows
    int m_updateDepth = 0;
    bool m_pending = false;

    std::shared_ptr<std::atomic<bool>> m_cancelBind;
    std::shared_ptr<std::atomic<bool>> m_cancelRanking; ///< ranks of rows about to be replaced
    bool m_bindsHeld = false;
    std::shared_ptr<GridLoadResult> m_heldLoad;
    quint64 m_heldGeneration = 0;

    // On a detail view: its shown rows ordered by link text, built on demand
    // for the result they belong to.
    using LinkIterator = std::vector<quint32>::const_iterator;
    QByteArrayView masterKey(quint32 masterRow) const;
    int masterLinkColumn() const;
    mutable int m_masterLinkColumn = -1;
    mutable const GridStore* m_masterLinkStore = nullptr; ///< the store m_masterLinkColumn is of
    /// The link column of a detail view, its order by link text brought up
    /// to date with the shown rows; null without one.
    const GridColumnData* linkData() const;
    std::pair<LinkIterator, LinkIterator> linkRange(QByteArrayView key) const;
    std::vector<quint32> rowsLinkedTo(QByteArrayView key) const;
    // On a master view: which store rows have detail rows, for the store
    // and the detail result they were worked out for.
    void markMastersWithDetails(int column, const GridColumnData& links) const;
    mutable std::vector<quint8> m_hasDetails;
    mutable std::shared_ptr<const GridStore> m_hasDetailsStore;
    mutable std::shared_ptr<const GridResult> m_hasDetailsFor;
    QString m_linkField;
    mutable std::shared_ptr<const GridResult> m_linkResult;
    mutable std::vector<quint32> m_linkPositions;
};
