/*
 * Turns mouse, key, wheel and drop input on a scrollable view of the page into edits of the
 * designer document. toView and toPage map page pixels to view pixels through the zoom scale, the
 * Pad margin and the scroll position, and the two rulers sit in the viewport margins beside it. A
 * left press picks its target in a fixed order: a selection handle, a band's lower edge, an
 * object, then empty space for a rubber band. That choice is recorded in m_drag. Moves then update
 * only the drag's own state for painting, and the release commits it to the document in one call.
 * Document changes mark the layout dirty and drop the cached drag layers, so the next paint
 * rebuilds them.
 */
#include "designer/DesignCanvas.h"

#include "designer/ObjectFactory.h"
#include "designer/Ruler.h"
#include "report/DelphiStream.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace designer {

using namespace report;

namespace {

// Thickness in view pixels of each ruler strip, kept clear as viewport margin.
constexpr int RulerSize = 20;
constexpr double EdgeGrip = 3; // how near a band's lower edge the mouse takes it

} // namespace

// A selection change only needs a repaint. A document change also needs the layout, background and
// scroll ranges redone, so documentChanged runs once here to set them up.
DesignCanvas::DesignCanvas(DesignDocument* document, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(document)
{
    setObjectName(QStringLiteral("canvas"));
    viewport()->setObjectName(QStringLiteral("canvasView"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    setAcceptDrops(true);
    setViewportMargins(RulerSize, RulerSize, 0, 0);
    m_top = new Ruler(Qt::Horizontal, this);
    m_left = new Ruler(Qt::Vertical, this);
    connect(m_doc, &DesignDocument::changed, this, &DesignCanvas::documentChanged);
    connect(m_doc, &DesignDocument::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    documentChanged();
}

// Sample rows for bound pictures; the layout is marked stale so that boundPicture is consulted
// again at the next paint.
void DesignCanvas::setDataSets(const QList<RowSet>& sets)
{
    m_sets = sets;
    m_itemsDirty = true;
    viewport()->update();
}

// Reloads the background from the page's picture stream. An empty stream gives a null image, which
// paintStill skips. Scroll ranges are recomputed because the paper size may have changed.
void DesignCanvas::documentChanged()
{
    m_itemsDirty = true;
    dropLayers();
    const QByteArray picture = delphi::imageFromPictureStream(m_doc->page().backPicture);
    m_background = picture.isEmpty() ? QImage() : QImage::fromData(picture);
    updateScrollBars();
    viewport()->update();
    m_top->update();
    m_left->update();
}

// The zoom times the screen's logical DPI over 96; at 144 dpi, zoom 1 gives scale 1.5.
double DesignCanvas::scale() const
{
    return m_zoom * logicalDpiX() / 96.0;
}

void DesignCanvas::setZoom(double zoom)
{
    // The zoom is clamped to the range 0.1 to 8. A change smaller than 1e-9 does nothing, so no
    // signal is sent and no layer is dropped.
    zoom = std::clamp(zoom, 0.1, 8.0);
    if (std::abs(zoom - m_zoom) < 1e-9)
        return;
    m_zoom = zoom;
    // The drag layers were drawn at the old scale and cannot be reused.
    dropLayers();
    updateScrollBars();
    viewport()->update();
    m_top->update();
    m_left->update();
    emit zoomChanged(m_zoom);
}

// Picks the zoom whose scale fits the paper width into the viewport less Pad on both sides.
// Multiplying by 96 over the DPI undoes the factor that scale() adds.
void DesignCanvas::zoomToWidth()
{
    const double width = toPx(m_doc->page().paperWidth);
    setZoom((viewport()->width() - 2 * Pad) / width * 96.0 / logicalDpiX());
}

// The smaller of the width fit and the height fit, so the whole sheet shows.
void DesignCanvas::zoomToPage()
{
    const ReportPage& p = m_doc->page();
    const double byWidth = (viewport()->width() - 2 * Pad) / toPx(p.paperWidth);
    const double byHeight = (viewport()->height() - 2 * Pad) / toPx(p.paperHeight);
    setZoom(std::min(byWidth, byHeight) * 96.0 / logicalDpiX());
}

void DesignCanvas::setGridVisible(bool on)
{
    m_gridVisible = on;
    viewport()->update();
}

// An empty function disarms insertion. An armed one is called once, by placeInsertion on the next
// click inside a band.
void DesignCanvas::armInsertion(std::function<ReportObject()> make)
{
    m_insert = std::move(make);
    viewport()->setCursor(m_insert ? Qt::CrossCursor : Qt::ArrowCursor);
    if (m_insert)
        emit message(QStringLiteral("在区域中点击，放置新的对象（Esc 取消）"));
}

// Each scroll range is the scaled paper plus Pad on both sides, less the viewport, and never below
// zero. For example, content 1000 pixels wide in an 800-pixel viewport scrolls from 0 to 200.
void DesignCanvas::updateScrollBars()
{
    const ReportPage& p = m_doc->page();
    const QSizeF content =
        QSizeF(toPx(p.paperWidth), toPx(p.paperHeight)) * scale() + QSizeF(2 * Pad, 2 * Pad);
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(content.width())) - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(content.height())) - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

QPointF DesignCanvas::toView(const QPointF& page) const
{
    // toPage below is the exact inverse; both change whenever the scroll values change.
    return page * scale() + QPointF(Pad - horizontalScrollBar()->value(), Pad - verticalScrollBar()->value());
}

QPointF DesignCanvas::toPage(const QPointF& view) const
{
    return (view - QPointF(Pad - horizontalScrollBar()->value(), Pad - verticalScrollBar()->value())) /
           scale();
}

QPointF DesignCanvas::marginOrigin() const
{
    return {toPx(m_doc->page().leftMargin), toPx(m_doc->page().topMargin)};
}

QPointF DesignCanvas::origin(int band) const
{
    // The document gives band origins relative to the top-left margin; adding marginOrigin turns
    // them into page coordinates.
    return marginOrigin() + m_doc->bandOrigin(band);
}

QRectF DesignCanvas::objectRect(const ObjectRef& ref) const
{
    const ReportObject* o = m_doc->object(ref);
    if (!o)
        return {};
    // The result is in page coordinates and is not normalized, so a line with a negative width or
    // height keeps its direction.
    return QRectF(origin(ref.band) + QPointF(o->left, o->top), QSizeF(o->width, o->height));
}

QRectF DesignCanvas::bandRect(int band) const
{
    if (band < 0 || band >= m_doc->page().bands.size())
        return {};
    const ReportBand& b = m_doc->page().bands[band];
    // A band with no width set (zero or less) spans the printable width.
    return QRectF(origin(band), QSizeF(b.width > 0 ? b.width : m_doc->printableWidth(), b.height));
}

// Returns the first band whose rectangle holds the point, or -1. It allows one pixel beyond either
// side, and treats a zero-height band as 1 pixel tall so it can still be hit.
int DesignCanvas::bandAt(const QPointF& page) const
{
    const QList<ReportBand>& bands = m_doc->page().bands;
    for (int b = 0; b < bands.size(); ++b) {
        const QRectF r = bandRect(b);
        if (page.y() >= r.top() && page.y() < r.top() + std::max(r.height(), 1.0) &&
            page.x() >= r.left() - 1 && page.x() <= r.right() + 1)
            return b;
    }
    return -1;
}

ObjectRef DesignCanvas::objectAt(const QPointF& page) const
{
    // The grip is 3 view pixels expressed in page pixels, so it stays the same on screen at every
    // zoom.
    const double grip = 3 / scale(); // thin lines are hard to hit
    const ReportPage& p = m_doc->page();
    const auto hit = [&](const ObjectRef& r) {
        return objectRect(r).normalized().adjusted(-grip, -grip, grip, grip).contains(page);
    };
    // What is drawn last is on top. Objects placed on the page itself (a
    // mark across it) print beneath the bands and are hit last.
    for (int b = int(p.bands.size()) - 1; b >= 0; --b) {
        for (int i = int(p.bands[b].objects.size()) - 1; i >= 0; --i) {
            if (hit({b, i}))
                return {b, i};
        }
    }
    for (int i = int(p.objects.size()) - 1; i >= 0; --i) {
        if (hit({ObjectRef::NoBand, i}))
            return {ObjectRef::NoBand, i};
    }
    return {};
}

// Handles are numbered 0 to 7 from the top-left corner clockwise: corner, top middle, corner,
// right middle, and so on. resized() and the cursor table in mouseMoveEvent rely on this
// numbering. A line gets only its start and end, unnormalized.
QList<QPointF> DesignCanvas::handles(const QRectF& r, bool line) const
{
    if (line)
        return {r.topLeft(), r.topLeft() + QPointF(r.width(), r.height())};
    const QRectF n = r.normalized();
    const QPointF c = n.center();
    return {n.topLeft(),     QPointF(c.x(), n.top()),    n.topRight(),   QPointF(n.right(), c.y()),
            n.bottomRight(), QPointF(c.x(), n.bottom()), n.bottomLeft(), QPointF(n.left(), c.y())};
}

// Returns the number of the first handle within HandleSize view pixels of the point, searching the
// whole selection, and stores its object in ref. It returns -1 and leaves ref untouched when no
// handle is hit.
int DesignCanvas::handleAt(const QPointF& view, ObjectRef* ref) const
{
    for (const ObjectRef& r : m_doc->selection()) {
        const ReportObject* o = m_doc->object(r);
        if (!o)
            continue;
        const QRectF page = objectRect(r);
        const QRectF shown(toView(page.topLeft()),
                           toView(page.topLeft() + QPointF(page.width(), page.height())));
        const QList<QPointF> points = handles(shown, isLine(*o));
        for (int h = 0; h < points.size(); ++h) {
            if (std::abs(points[h].x() - view.x()) <= HandleSize &&
                std::abs(points[h].y() - view.y()) <= HandleSize) {
                *ref = r;
                return isLine(*o) ? h * 4 : h; // a line's two ends act as the corners 0 and 4
            }
        }
    }
    return -1;
}

// Returns the first band, in list order, whose lower edge lies within EdgeGrip view pixels
// vertically and between its two ends, or -1.
int DesignCanvas::bandEdgeAt(const QPointF& view) const
{
    for (int b = 0; b < m_doc->page().bands.size(); ++b) {
        const QRectF r = bandRect(b);
        const QPointF left = toView(r.bottomLeft());
        const QPointF right = toView(r.bottomRight());
        if (std::abs(view.y() - left.y()) <= EdgeGrip && view.x() >= left.x() && view.x() <= right.x())
            return b;
    }
    return -1;
}

double DesignCanvas::snapped(double px) const
{
    // Snapping is off, or Alt is held for the moment, so the value passes unchanged.
    if (!m_snap || (QApplication::keyboardModifiers() & Qt::AltModifier))
        return px;
    const double step = toPx(GridMm);
    // Rounds to the nearest grid step; with a step of 10, 23 becomes 20 and 26 becomes 30.
    return std::round(px / step) * step;
}

// Moves the edges a handle owns by d, each edge snapped. Handles 0, 6 and 7 move the left edge, 2,
// 3 and 4 the right, 0, 1 and 2 the top, and 4, 5 and 6 the bottom. A straight horizontal line
// keeps its zero height and a vertical one its zero width, so dragging an end only lengthens or
// shortens it. Example, with snapping off: handle 4 on (10, 10, 20, 20) moved by (5, 5) gives (10,
// 10, 25, 25).
QRectF DesignCanvas::resized(const QRectF& r, int handle, const QPointF& d, bool line) const
{
    double left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    const bool straight = line && (r.width() == 0 || r.height() == 0);
    const bool horizontal = straight && r.height() == 0;
    const bool vertical = straight && r.width() == 0;
    if ((handle == 0 || handle == 6 || handle == 7) && !vertical)
        left = snapped(left + d.x());
    if ((handle == 2 || handle == 3 || handle == 4) && !vertical)
        right = snapped(right + d.x());
    if ((handle == 0 || handle == 1 || handle == 2) && !horizontal)
        top = snapped(top + d.y());
    if ((handle == 4 || handle == 5 || handle == 6) && !horizontal)
        bottom = snapped(bottom + d.y());
    return QRectF(left, top, right - left, bottom - top);
}

// --- geometry of the view ---------------------------------------------------

void DesignCanvas::resizeEvent(QResizeEvent* event)
{
    // A new viewport size makes the layers stale; the rulers are placed in the margin strips
    // beside the viewport.
    QAbstractScrollArea::resizeEvent(event);
    dropLayers();
    const QRect v = viewport()->geometry();
    m_top->setGeometry(v.left(), v.top() - RulerSize, v.width(), RulerSize);
    m_left->setGeometry(v.left() - RulerSize, v.top(), RulerSize, v.height());
    updateScrollBars();
}

// Every scroll drops the layers, which are in view coordinates, and repaints the whole view rather
// than shifting pixels.
void DesignCanvas::scrollContentsBy(int, int)
{
    dropLayers();
    viewport()->update();
    m_top->update();
    m_left->update();
}

void DesignCanvas::wheelEvent(QWheelEvent* event)
{
    // Without Ctrl the wheel scrolls as usual.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // With Ctrl each notch zooms by 1.25 or 0.8, which undo each other.
    setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
    event->accept();
}

// --- mouse ------------------------------------------------------------------

void DesignCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    m_pressView = event->position();
    m_pressPage = toPage(m_pressView);
    m_delta = {};
    // While an object is armed for insertion, the press only places it.
    if (m_insert) {
        placeInsertion(m_pressPage);
        return;
    }
    ObjectRef ref;
    const int handle = handleAt(m_pressView, &ref);
    // A handle under the press wins over any object. The resize starts from the object's stored
    // rectangle, relative to its band.
    if (handle >= 0) {
        const ReportObject* o = m_doc->object(ref);
        m_drag = Drag::Resize;
        m_grabbed = ref;
        m_handle = handle;
        m_resizeRect = QRectF(o->left, o->top, o->width, o->height);
        prepareDrag(Live::Grabbed);
        return;
    }
    const int edge = bandEdgeAt(m_pressView);
    // A band's lower edge comes next. Dragging it only previews a height, which is committed on
    // release.
    if (edge >= 0) {
        m_drag = Drag::BandEdge;
        m_edgeBand = edge;
        m_edgeHeight = m_doc->page().bands[edge].height;
        m_doc->selectBand(edge);
        return;
    }
    const bool adding = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    m_adding = adding;
    const ObjectRef hit = objectAt(m_pressPage);
    // A page-wide object under nothing else is chosen by a click; a drag
    // there draws a rubber band, as on the empty page, unless it is chosen.
    m_pagePick = {};
    const bool pageWide = hit.band == ObjectRef::NoBand && !m_doc->selection().contains(hit);
    if (hit.index >= 0 && pageWide && !adding)
        m_pagePick = hit;
    if (hit.index >= 0 && m_pagePick.index < 0) {
        QList<ObjectRef> selection = m_doc->selection();
        // Shift or Ctrl toggles the hit in the selection, and a drag can follow only if the hit
        // ends up selected.
        if (adding) {
            if (selection.contains(hit))
                selection.removeAll(hit);
            else
                selection.append(hit);
            m_doc->setSelection(selection);
            m_drag = selection.contains(hit) ? Drag::Pending : Drag::None;
        } else {
            // A press on an already selected object keeps the whole selection, so several objects
            // can be dragged together.
            if (!selection.contains(hit))
                m_doc->setSelection({hit});
            m_drag = Drag::Pending;
        }
        m_grabbed = hit;
        if (m_drag == Drag::Pending)
            prepareDrag(Live::Selection);
        return;
    }
    // The press fell on empty space or on a page-wide object not yet chosen. With Shift or Ctrl
    // the rubber band adds to the current selection. Otherwise the band under the press, or -1 for
    // none, becomes the current one.
    m_rubberBase = adding ? m_doc->selection() : QList<ObjectRef>();
    if (!adding)
        m_doc->selectBand(bandAt(m_pressPage));
    m_drag = Drag::Rubber;
    m_rubber = QRectF(m_pressView, m_pressView);
    prepareDrag(Live::None);
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF view = event->position();
    const QPointF page = toPage(view);
    emit pointerMoved(QPointF(toMm(page.x()), toMm(page.y())));
    // Offset in page pixels from the press.
    const QPointF raw = page - m_pressPage;
    switch (m_drag) {
    case Drag::None: {
        ObjectRef ref;
        const int handle = handleAt(view, &ref);
        // Cursor for each handle number, in the order handles() gives. A line's two ends, handles
        // 0 and 4, both get the same diagonal cursor.
        static const Qt::CursorShape sizing[8] = {
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        Qt::CursorShape shape = m_insert ? Qt::CrossCursor : Qt::ArrowCursor;
        if (handle >= 0)
            shape = sizing[handle];
        else if (bandEdgeAt(view) >= 0)
            shape = Qt::SizeVerCursor;
        else if (const ObjectRef hit = objectAt(page); !m_insert && hit.index >= 0 &&
                 (hit.band != ObjectRef::NoBand || m_doc->selection().contains(hit)))
            shape = Qt::SizeAllCursor;
        viewport()->setCursor(shape);
        return;
    }
    case Drag::Pending:
        // A press becomes a move only past the platform's drag distance, so an unsteady click
        // stays a click.
        if ((view - m_pressView).manhattanLength() < QApplication::startDragDistance())
            return;
        m_drag = Drag::Move;
        [[fallthrough]];
    case Drag::Move: {
        // The grabbed object lands on the grid; the others keep their distance to it.
        const ReportObject* g = m_doc->object(m_grabbed);
        if (!g)
            return;
        // Example with a grid step of 10: a grabbed object at left 47 moved 10 pixels gives
        // snapped(57) = 60, so the delta is 13 for every selected object.
        m_delta = QPointF(snapped(g->left + raw.x()) - g->left, snapped(g->top + raw.y()) - g->top);
        break;
    }
    case Drag::Resize: {
        const ReportObject* o = m_doc->object(m_grabbed);
        if (!o)
            return;
        m_resizeRect = resized(QRectF(o->left, o->top, o->width, o->height), m_handle, raw, isLine(*o));
        break;
    }
    case Drag::BandEdge:
        // The height runs from the band's top to the pointer, snapped and never negative.
        m_edgeHeight = std::max(0.0, snapped(page.y() - bandRect(m_edgeBand).top()));
        break;
    case Drag::Rubber:
        m_rubber = QRectF(m_pressView, view).normalized();
        break;
    }
    viewport()->update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        finishDrag(event);
}

void DesignCanvas::finishDrag(QMouseEvent* event)
{
    // The band reaches where the button is let go, also without a last move there.
    if (m_drag == Drag::Rubber)
        m_rubber = QRectF(m_pressView, event->position()).normalized();
    // The kind is saved before endDrag resets it and drops the layers, so the commit below runs
    // with no drag in progress.
    const Drag drag = m_drag;
    endDrag();
    switch (drag) {
    case Drag::None:
        break;
    case Drag::Pending:
        // A click on one of several selected objects, without moving it, chooses it alone.
        if (!m_adding)
            m_doc->setSelection({m_grabbed});
        break;
    case Drag::Move:
        m_doc->moveObjects(m_doc->selection(), m_delta, true);
        break;
    case Drag::Resize: {
        const ReportObject* o = m_doc->object(m_grabbed);
        if (o)
            m_doc->setObjectRect(m_grabbed, isLine(*o) ? m_resizeRect : m_resizeRect.normalized());
        break;
    }
    case Drag::BandEdge:
        m_doc->setBandHeight(m_edgeBand, m_edgeHeight);
        break;
    case Drag::Rubber: {
        // A rubber band no more than 2 view pixels in either direction counts as a click.
        const bool drawn = m_rubber.width() > 2 || m_rubber.height() > 2;
        if (!drawn && m_pagePick.index >= 0) {
            m_doc->setSelection({m_pagePick});
            break;
        }
        // The band catches what it touches in the bands, and what lies on
        // the page itself only when it holds it whole (a mark across the
        // page is under every band the user draws).
        QList<ObjectRef> chosen = m_rubberBase;
        const QRectF area(toPage(m_rubber.topLeft()), toPage(m_rubber.bottomRight()));
        const ReportPage& page = m_doc->page();
        for (int b = -1; b < page.bands.size(); ++b) {
            const int count = int(b < 0 ? page.objects.size() : page.bands[b].objects.size());
            for (int i = 0; i < count; ++i) {
                const QRectF r = objectRect({b, i}).normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
                if (b < 0 ? area.contains(r) : area.intersects(r))
                    chosen.append({b, i});
            }
        }
        // A plain click on empty space sets no selection here; the press already made its band
        // current.
        if (drawn || !m_rubberBase.isEmpty())
            m_doc->setSelection(chosen);
        break;
    }
    }
    m_delta = {};
    viewport()->update();
}

void DesignCanvas::dropLayers()
{
    m_still = QPixmap();
    m_moving = QPixmap();
}

void DesignCanvas::endDrag()
{
    m_drag = Drag::None;
    m_live = Live::None;
    dropLayers();
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click selects the object under the pointer and asks for its editor through
    // editRequested.
    const ObjectRef hit = objectAt(toPage(event->position()));
    if (hit.index < 0)
        return;
    m_doc->setSelection({hit});
    emit editRequested();
}

void DesignCanvas::placeInsertion(const QPointF& page)
{
    const int band = bandAt(page);
    if (band < 0) {
        emit message(QStringLiteral("请在一个区域中点击，放置新的对象"));
        return;
    }
    // The maker is taken out and then called, so insertion is disarmed before the object is
    // placed.
    ReportObject object = std::exchange(m_insert, {})();
    viewport()->setCursor(Qt::ArrowCursor);
    placeIn(band, page, &object);
    m_doc->insertObject(band, object);
    emit message(QString());
}

void DesignCanvas::placeIn(int band, const QPointF& page, ReportObject* object) const
{
    // On the grid where the mouse is, moved in as far as it takes for the
    // whole object to lie in the band, so that nothing lands past the paper.
    const QRectF area = bandRect(band);
    const QPointF at = page - origin(band);
    // The limits use the object's absolute size. Example: in a band 300 wide, an object 80 wide
    // clicked at 280 is moved in to 220.
    const double right = std::max(0.0, area.width() - std::abs(object->width));
    const double bottom = std::max(0.0, area.height() - std::abs(object->height));
    object->left = std::clamp(snapped(at.x()), 0.0, right);
    object->top = std::clamp(snapped(at.y()), 0.0, bottom);
}

// --- keys -------------------------------------------------------------------

bool DesignCanvas::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab go from object to object in the order of the object
    // list, reaching those that lie under others.
    const ReportPage& page = m_doc->page();
    QList<ObjectRef> all;
    for (int b = ObjectRef::NoBand; b < page.bands.size(); ++b) {
        const int count = int(b < 0 ? page.objects.size() : page.bands[b].objects.size());
        for (int i = 0; i < count; ++i)
            all.append({b, i});
    }
    // Normal focus travel is used when there is no object to step through or a drag is running.
    if (all.isEmpty() || m_drag != Drag::None)
        return QAbstractScrollArea::focusNextPrevChild(next);
    const QList<ObjectRef> selection = m_doc->selection();
    // With nothing selected, Tab starts at the first object and Shift+Tab at the last; otherwise
    // stepping starts from the first selected object. The modulo wraps past either end.
    const qsizetype at = selection.isEmpty() ? (next ? -1 : 0) : all.indexOf(selection.first());
    const qsizetype to = (at + (next ? 1 : -1) + all.size()) % all.size();
    m_doc->setSelection({all[to]});
    return true;
}

void DesignCanvas::keyPressEvent(QKeyEvent* event)
{
    // Shift moves by 0.1 mm; otherwise the step is one grid step when snapping is on and 1 mm when
    // it is off.
    const bool fine = event->modifiers() & Qt::ShiftModifier;
    const double step = toPx(fine ? 0.1 : (m_snap ? GridMm : 1.0));
    QPointF d;
    switch (event->key()) {
    case Qt::Key_Left:
        d = {-step, 0};
        break;
    case Qt::Key_Right:
        d = {step, 0};
        break;
    case Qt::Key_Up:
        d = {0, -step};
        break;
    case Qt::Key_Down:
        d = {0, step};
        break;
    case Qt::Key_Escape:
        if (m_insert) {
            armInsertion({});
            emit message(QString());
        } else if (m_drag != Drag::None) {
            endDrag();
            viewport()->update();
        } else {
            m_doc->setSelection({});
        }
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (m_doc->selection().isEmpty())
        return;
    // With Ctrl the arrow keys resize the selection by the step instead of moving it.
    if (event->modifiers() & Qt::ControlModifier)
        m_doc->resizeObjects(m_doc->selection(), QSizeF(d.x(), d.y()));
    else
        m_doc->nudgeObjects(m_doc->selection(), d);
}

// --- fields dropped from the data tree ---------------------------------------

void DesignCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying a field from the data tree are accepted.
    if (event->mimeData()->hasFormat(FieldMimeType))
        event->acceptProposedAction();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    // The band under the pointer is kept for the overlay's drop highlight.
    m_dropBand = bandAt(toPage(event->position()));
    if (m_dropBand >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
    viewport()->update();
}

void DesignCanvas::dropEvent(QDropEvent* event)
{
    // Any negative value turns the highlight off.
    m_dropBand = -2;
    // The payload's lines are the data set name, the field name, and an optional third line whose
    // value "1" sets makeField's flag.
    const QStringList parts =
        QString::fromUtf8(event->mimeData()->data(FieldMimeType)).split(QLatin1Char('\n'));
    const QPointF page = toPage(event->position());
    const int band = bandAt(page);
    if (parts.size() < 2 || parts[1].isEmpty() || band < 0) {
        event->ignore();
        viewport()->update();
        return;
    }
    ReportObject object =
        makeField(m_doc->report(), parts[0], parts[1], parts.value(2) == QLatin1String("1"));
    placeIn(band, page, &object);
    m_doc->insertObject(band, object);
    event->acceptProposedAction();
    // Focus returns to the canvas after the drop, so the keys act on it again.
    setFocus(Qt::OtherFocusReason);
}

} // namespace designer
