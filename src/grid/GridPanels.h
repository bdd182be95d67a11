#pragma once

#include <QWidget>

class GridView;
class GridTreeView;

/// The box above the rows: one entry per grouping level, in level order.
/// Dropping a heading here groups by it (at the level where it is dropped),
/// dragging an entry out ungroups it, clicking an entry reverses its order.
class GroupByBox : public QWidget
{
    Q_OBJECT
public:
    explicit GroupByBox(GridView* view, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    /// Where a drop at @p x would put the new level.
    int levelAt(int x) const;
    /// The entry rectangles, one per grouped field.
    QList<QRect> entryRects() const;

signals:
    void entryMenuRequested(const QString& field, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int entryAt(const QPoint& pos) const;

    GridView* m_view;
    int m_pressed = -1;
    QPoint m_pressPos;
    bool m_droppedInside = false;
};

/// The footer row under the rows: each column's summary, aligned with its
/// heading; its menu chooses the summary.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    GridFooter(GridView* view, GridTreeView* tree, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    /// The column whose footer cell lies under @p x, or -1.
    int columnAt(int x) const;
    QRect cellRect(int column) const;

signals:
    void summaryMenuRequested(int column, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    GridView* m_view;
    GridTreeView* m_tree;
};
