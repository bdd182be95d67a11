#pragma once

#include <QAbstractItemModel>

#include <memory>

class GridView;
struct GridResult;

/// The tree a DataGrid shows: group rows (when grouped), data rows, and
/// beneath each master row its detail rows headed by the detail's captions.
/// Detail cells sit in the master's shown columns, one detail column per
/// master column in display order. Each change of the view is one reset.
class GridModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum class RowKind
    {
        Group,
        Data,
        DetailHeading,
        Detail,
    };
    enum Role
    {
        RowKindRole = Qt::UserRole + 1, ///< RowKind as int
        StoreRowRole,                   ///< store row of a data or detail row
        GroupRole,                      ///< group index of a group row
        SortRole,                       ///< header: 0 none, 1 ascending, 2 descending
        SortPositionRole,               ///< header: 1-based place among the sort columns
        GroupLevelRole,                 ///< group row: its level
    };

    explicit GridModel(GridView* view, QObject* parent = nullptr);

    GridView* view() const { return m_view; }
    std::shared_ptr<const GridResult> result() const { return m_result; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static RowKind kindOf(const QModelIndex& index);
    /// Display position (in GridResult::rows) of a data row or a detail row's master.
    static quint32 positionOf(const QModelIndex& index);
    static int groupOf(const QModelIndex& index);

    /// The index of the data row at display position @p position.
    QModelIndex indexOfPosition(quint32 position, int column = 0) const;
    QModelIndex indexOfGroup(int group, int column = 0) const;

private:
    void reset();
    int groupRow(int group) const;
    int dataRow(quint32 position) const;
    int detailCount(quint32 position) const;
    QVariant detailData(quint32 position, int childRow, int column, int role) const;

    GridView* m_view;
    std::shared_ptr<const GridResult> m_result;
    int m_columns = 0;
};
