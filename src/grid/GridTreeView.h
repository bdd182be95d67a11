#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeView>

class GridView;

/// Drag data of a column heading or a group-by box entry: the field name.
inline constexpr const char* kGridFieldMime = "application/x-tallyquill-grid-field";

/// Rows and headings of a DataGrid are this high.
inline constexpr int kGridRowHeight = 28;

/// The heading row: arrows for every sort column, a click sorts (Shift adds
/// a sort column, Ctrl removes one), and dragging a heading up out of the
/// row carries it to the group-by box.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(GridView* view, QWidget* parent = nullptr);

signals:
    void sortClicked(int section, Qt::KeyboardModifiers modifiers);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void startFieldDrag(QMouseEvent* event);

    GridView* m_view;
    int m_pressedSection = -1;
    QPoint m_pressPos;
    bool m_dragged = false;
};

/// Cells 28 pixels high, with the find text highlighted.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(GridView* view, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    GridView* m_view;
};

/// The rows: group rows draw their text across the whole row.
class GridTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit GridTreeView(GridView* view, QWidget* parent = nullptr);
    GridHeader* gridHeader() const { return m_header; }

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    GridView* m_view;
    GridHeader* m_header;
};
