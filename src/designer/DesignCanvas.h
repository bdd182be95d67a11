#pragma once

#include "core/RowSet.h"
#include "designer/DesignDocument.h"
#include "report/LaidOut.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPixmap>

#include <functional>

namespace designer {

class Ruler;

/// The page being designed: the paper with its margins, the bands as
/// labelled strips and every object drawn by the report's page painter (what
/// the designer shows is what prints: objects placed on the page itself
/// beneath the bands'), at a zoom, with rulers in mm, a grid and selection
/// handles. Mouse and keys select (a click takes what is seen on top,
/// objects on the page itself last; Shift/Ctrl-click, rubber band, Tab and
/// Shift+Tab from object to object), move (drag, arrow keys; Shift for fine steps), resize
/// (handles; Ctrl+arrow keys), place new objects, change band heights by
/// their lower edge and take data fields dropped from the data tree.
class DesignCanvas : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit DesignCanvas(DesignDocument* document, QWidget* parent = nullptr);

    /// The data a designed picture bound to a field shows (the logo …).
    void setDataSets(const QList<RowSet>& sets);

    /// 1 is the paper's real size on the screen.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomToWidth();
    void zoomToPage();

    /// Snapping to the grid of GridMm while moving, resizing and placing.
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on) { m_snap = on; }
    bool gridVisible() const { return m_gridVisible; }
    void setGridVisible(bool on);
    static constexpr double GridMm = 0.5;

    /// The next click into a band places the object @p make gives there;
    /// Escape lets it go.
    void armInsertion(std::function<report::ReportObject()> make);
    bool insertionArmed() const { return bool(m_insert); }

    /// Places on the page (pixels at 96 dpi from the paper's top left
    /// corner) and in the viewport, both ways.
    QPointF toView(const QPointF& page) const;
    QPointF toPage(const QPointF& view) const;
    QRectF objectRect(const ObjectRef& ref) const;
    QRectF bandRect(int band) const;

signals:
    /// The mouse is over the paper at this place (mm from its corner).
    void pointerMoved(const QPointF& mm);
    void zoomChanged(double zoom);
    /// A double click on an object asks for its text to be edited.
    void editRequested();
    void message(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Drag
    {
        None,
        Pending,
        Move,
        Resize,
        BandEdge,
        Rubber
    };
    /// What a drag changes: the selection (a move), the grabbed object (a resize) or nothing.
    enum class Live
    {
        None,
        Selection,
        Grabbed
    };

    static constexpr int Pad = 24; ///< grey around the paper, viewport pixels
    static constexpr double HandleSize = 6;
    static bool isLine(const report::ReportObject& o) { return o.kind == report::ObjectKind::Line; }

    void documentChanged();
    void updateScrollBars();
    double scale() const;
    QPointF marginOrigin() const;
    QPointF origin(int band) const;
    int bandAt(const QPointF& page) const;
    ObjectRef objectAt(const QPointF& page) const;
    /// The handle of a selected object under a viewport point: its object and 0 … 7, or -1.
    int handleAt(const QPointF& view, ObjectRef* ref) const;
    QList<QPointF> handles(const QRectF& rect, bool line) const;
    int bandEdgeAt(const QPointF& view) const;
    double snapped(double px) const;
    QRectF resized(const QRectF& rect, int handle, const QPointF& delta, bool line) const;
    void placeInsertion(const QPointF& page);
    /// Places a new object of @p band where the mouse is at @p page, inside the band.
    void placeIn(int band, const QPointF& page, report::ReportObject* object) const;
    void finishDrag(QMouseEvent* event);
    void rebuildItems();
    /// Which objects to draw: all, those a drag leaves alone, those it changes.
    enum class Only
    {
        All,
        Still,
        Live
    };
    /// The page, its bands, grid and objects.
    void paintStill(QPainter& p, const QRect& exposed, Only objects);
    void paintObjects(QPainter& p, Only which);
    bool isLive(const ObjectRef& ref, const QList<ObjectRef>& selection) const;
    /// The still page, or the moving objects, drawn once for the viewport.
    QPixmap renderLayer(bool live);
    void dropLayers();
    void prepareDrag(Live live);
    void endDrag();
    void paintBands(QPainter& p);
    void paintGrid(QPainter& p, const QRectF& exposedPage);
    void paintOverlay(QPainter& p);
    QByteArray boundPicture(const QString& dataSet, const QString& field) const;

    DesignDocument* m_doc;
    QList<RowSet> m_sets;
    Ruler* m_top = nullptr;
    Ruler* m_left = nullptr;
    double m_zoom = 1;
    bool m_snap = true;
    bool m_gridVisible = true;
    std::function<report::ReportObject()> m_insert;

    // Items of every object (page objects first, then each band's), made once per change.
    QList<QList<report::LaidOutItem>> m_items;
    bool m_itemsDirty = true;
    QImage m_background;
    QPixmap m_still;   ///< the page without what a drag changes, while it runs
    QPixmap m_moving;  ///< the objects being moved, where they started
    QPoint m_movingAt; ///< its place in the viewport

    Drag m_drag = Drag::None;
    Live m_live = Live::None;
    QPointF m_pressView;
    QPointF m_pressPage;
    ObjectRef m_grabbed;
    int m_handle = -1;
    bool m_adding = false; ///< the press added to the selection (Shift or Ctrl)
    int m_edgeBand = -1;
    QPointF m_delta;     ///< of a move, in page pixels
    QRectF m_resizeRect; ///< of a resize, band coordinates
    double m_edgeHeight = 0;
    QRectF m_rubber; ///< viewport coordinates
    QList<ObjectRef> m_rubberBase;
    ObjectRef m_pagePick; ///< a page-wide object a click without a drag chooses
    int m_dropBand = -2;

    friend class Ruler;
};

} // namespace designer
