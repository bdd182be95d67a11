// The canvas's painting: the page, its bands and objects, the handles, and
// the layers a drag puts together.
#include "designer/DesignCanvas.h"

#include "report/DesignView.h"
#include "report/ReportPainter.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace designer {

using namespace report;

namespace {

// Height in viewport pixels of each band's caption strip. paintOverlay draws it above the band's
// top edge after the page transform is undone, so it does not grow with the zoom.
constexpr double CaptionHeight = 14;

// One hue per family of bands: title and summary, page and column headers and footers, the three
// data bands, and every other kind. paintBands and paintOverlay change only its alpha.
QColor bandColor(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
    case BandKind::ReportSummary:
        return QColor(66, 133, 244);
    case BandKind::PageHeader:
    case BandKind::PageFooter:
    case BandKind::ColumnHeader:
    case BandKind::ColumnFooter:
        return QColor(52, 168, 83);
    case BandKind::MasterData:
    case BandKind::DetailData:
    case BandKind::SubdetailData:
        return QColor(245, 130, 32);
    default:
        return QColor(160, 120, 40);
    }
}

} // namespace

// Lays out every object for drawing and keeps the result until m_itemsDirty is set again. m_items
// is indexed by band plus one: entry 0 holds the page's own objects and entry b + 1 those of band
// b. paintObjects relies on this when it walks from ObjectRef::NoBand.
void DesignCanvas::rebuildItems()
{
    const ReportPage& p = m_doc->page();
    m_items.clear();
    QList<LaidOutItem> own;
    for (const ReportObject& o : p.objects)
        own.append(designItem(o, p.font, boundPicture(o.dataSetName, o.dataField)));
    m_items.append(own);
    for (const ReportBand& b : p.bands) {
        QList<LaidOutItem> items;
        items.reserve(b.objects.size());
        for (const ReportObject& o : b.objects)
            items.append(designItem(o, b.font,
                                    o.kind == ObjectKind::Picture ? boundPicture(o.dataSetName, o.dataField)
                                                                  : QByteArray()));
        // Appended even when the band has no objects, so each band's list stays at its band's
        // index plus one.
        m_items.append(items);
    }
    m_itemsDirty = false;
}

// Finds a sample image for a picture bound to a field. It takes the first row's value of that
// field in the first data set whose name matches; both names are compared without case. An empty
// field, no matching set, a set without rows or an unknown field all give an empty array.
QByteArray DesignCanvas::boundPicture(const QString& dataSet, const QString& field) const
{
    if (field.isEmpty())
        return {};
    for (const RowSet& set : m_sets) {
        if (set.name.compare(dataSet, Qt::CaseInsensitive) != 0 || set.rows.isEmpty())
            continue;
        for (int i = 0; i < set.fields.size(); ++i) {
            if (set.fields[i].compare(field, Qt::CaseInsensitive) == 0)
                return set.rows.first().value(i).toByteArray();
        }
    }
    return {};
}

// --- painting ---------------------------------------------------------------

void DesignCanvas::paintEvent(QPaintEvent* event)
{
    // The layout is rebuilt lazily here, so a burst of document changes costs one rebuild at the
    // next paint.
    if (m_itemsDirty)
        rebuildItems();
    QPainter p(viewport());
    // While a drag runs only what it changes is drawn afresh; the rest of the
    // page was drawn once when it began.
    const bool dragging =
        m_drag == Drag::Pending || m_drag == Drag::Move || m_drag == Drag::Resize || m_drag == Drag::Rubber;
    if (dragging) {
        // prepareDrag normally makes this layer at the press. It is rendered here again only when
        // dropLayers cleared it mid-drag, as scrolling or resizing the view does.
        if (m_still.isNull())
            m_still = renderLayer(false);
        p.drawPixmap(0, 0, m_still);
        if (m_drag == Drag::Move || m_drag == Drag::Pending) {
            if (m_moving.isNull())
                m_moving = renderLayer(true);
            // The moving layer holds the objects at their old place, with its corner at
            // m_movingAt. Shifting it by the page delta times the scale shows them at their new
            // place without repainting them: a delta of (10, 0) at scale 2 draws the layer 20 view
            // pixels to the right.
            p.drawPixmap(m_movingAt + m_delta * scale(), m_moving);
        } else if (m_drag == Drag::Resize) {
            p.save();
            p.translate(toView(QPointF(0, 0)));
            p.scale(scale(), scale());
            paintObjects(p, Only::Live);
            p.restore();
        }
    } else {
        // Outside a drag everything is painted, clipped to the exposed rectangle.
        paintStill(p, event->rect(), Only::All);
    }
    paintOverlay(p);
}

// Renders one drag layer at the device pixel ratio so it stays sharp on high-density screens. The
// still layer covers the viewport and holds everything that is not live. The live layer is sized
// to the selected objects and holds only the live ones.
QPixmap DesignCanvas::renderLayer(bool live)
{
    // The moving objects' layer holds them wherever they are, also beyond the
    // viewport (they may be dragged into it), within reason.
    QRect area = viewport()->rect();
    if (live) {
        QRectF bounds;
        for (const ObjectRef& r : m_doc->selection()) {
            const QRectF page = objectRect(r).normalized();
            // Each selected object's rectangle in view pixels, grown by 4 pixels to take its
            // dashed outline, is united into the layer's bounds.
            bounds |= QRectF(toView(page.topLeft()), toView(page.bottomRight())).adjusted(-4, -4, 4, 4);
        }
        // Clipped to 3000 view pixels beyond the viewport on each side, so a large selection at
        // high zoom cannot ask for an enormous pixmap.
        area = bounds.toAlignedRect().intersected(viewport()->rect().adjusted(-3000, -3000, 3000, 3000));
        // Kept so that paintEvent puts the layer back at the same view position plus the drag
        // delta.
        m_movingAt = area.topLeft();
    }
    const qreal ratio = viewport()->devicePixelRatioF();
    QPixmap layer(area.size() * ratio);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    if (live) {
        // Pixel (0, 0) of the layer is view point area.topLeft(), so the usual page-to-view
        // transform is shifted back by that corner.
        p.translate(-QPointF(area.topLeft()) + toView(QPointF(0, 0)));
        p.scale(scale(), scale());
        paintObjects(p, Only::Live);
    } else {
        // With the whole viewport as the exposed rectangle, the layer gets the grey backdrop,
        // paper, bands, grid and every object that is not live.
        paintStill(p, viewport()->rect(), Only::Still);
    }
    return layer;
}

// Draws the backdrop in view pixels, then everything else under one transform from page pixels to
// view pixels. That covers the paper with its shadow, the optional background picture, the bands,
// the grid and the chosen objects. The shadow offset is divided by the scale so it stays 3 view
// pixels at every zoom.
void DesignCanvas::paintStill(QPainter& p, const QRect& exposed, Only objects)
{
    p.fillRect(exposed, QColor(138, 138, 138));
    const ReportPage& page = m_doc->page();
    const QRectF paper(0, 0, toPx(page.paperWidth), toPx(page.paperHeight));
    p.save();
    p.translate(toView(QPointF(0, 0)));
    p.scale(scale(), scale());
    p.fillRect(paper.translated(3 / scale(), 3 / scale()), QColor(0, 0, 0, 60));
    p.fillRect(paper, Qt::white);
    if (!m_background.isNull() && page.backPictureVisible)
        p.drawImage(paper, m_background);
    paintBands(p);
    if (m_gridVisible) {
        // The grid is limited to the exposed part of the paper, mapped back to page coordinates,
        // so a small repaint draws few lines.
        const QRectF area(toPage(exposed.topLeft()), toPage(exposed.bottomRight()));
        paintGrid(p, area.intersected(paper));
    }
    paintObjects(p, objects);
    p.restore();
}

// Whether an object belongs to the part that changes during the current drag. std::binary_search
// answers correctly only when the selection comes sorted by ObjectRef's ordering.
bool DesignCanvas::isLive(const ObjectRef& ref, const QList<ObjectRef>& selection) const
{
    switch (m_live) {
    case Live::Selection:
        return std::binary_search(selection.cbegin(), selection.cend(), ref);
    case Live::Grabbed:
        return ref == m_grabbed;
    case Live::None:
        break;
    }
    return false;
}

void DesignCanvas::prepareDrag(Live live)
{
    // Drawn now, at the press, so that every step of the drag only puts them together.
    m_live = live;
    // Old layers are dropped and the layout refreshed first, so both layers show the current
    // document. A resize (Live::Grabbed) gets no moving layer, because paintEvent paints the
    // grabbed object directly.
    dropLayers();
    if (m_itemsDirty)
        rebuildItems();
    m_still = renderLayer(false);
    if (live == Live::Selection)
        m_moving = renderLayer(true);
}

// Draws the printable area between the margins as a dashed rectangle, then each band tinted by
// kind. The current band is tinted more strongly only while no object is selected. A band whose
// lower edge is being dragged shows the dragged height, not its stored one.
void DesignCanvas::paintBands(QPainter& p)
{
    const ReportPage& page = m_doc->page();
    const QRectF printable(
        marginOrigin(),
        QSizeF(m_doc->printableWidth(), toPx(page.paperHeight - page.topMargin - page.bottomMargin)));
    p.setPen(QPen(QColor(160, 160, 160), 0, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(printable);
    for (int b = 0; b < page.bands.size(); ++b) {
        QColor tint = bandColor(page.bands[b].kind);
        tint.setAlpha(b == m_doc->currentBand() && m_doc->selection().isEmpty() ? 40 : 18);
        QRectF r = bandRect(b);
        if (m_drag == Drag::BandEdge && b == m_edgeBand)
            r.setHeight(m_edgeHeight);
        p.fillRect(r, tint);
        tint.setAlpha(110);
        p.setPen(QPen(tint, 0));
        p.drawRect(r);
    }
}

void DesignCanvas::paintGrid(QPainter& p, const QRectF& exposed)
{
    // Lines every 5 mm, and every millimetre when they are far enough apart.
    const double mmOnScreen = toPx(1) * scale();
    // Lines are drawn every millimetre when one millimetre spans at least 6 view pixels, and every
    // 5 mm otherwise.
    const double step = mmOnScreen >= 6 ? 1 : 5;
    QPen minor(QColor(0, 0, 0, 14), 0);
    QPen major(QColor(0, 0, 0, 30), 0);
    // The first line falls on the last whole step at or before the exposed edge, so lines keep
    // their place as the view scrolls. With a 5 mm step, an edge at 12.3 mm starts the lines at 10
    // mm.
    const auto from = [step](double px) { return std::floor(toMm(px) / step) * step; };
    for (double x = from(exposed.left()); toPx(x) <= exposed.right(); x += step) {
        // Every tenth millimetre gets the darker pen.
        p.setPen(std::fmod(x, 10) == 0 ? major : minor);
        p.drawLine(QPointF(toPx(x), exposed.top()), QPointF(toPx(x), exposed.bottom()));
    }
    for (double y = from(exposed.top()); toPx(y) <= exposed.bottom(); y += step) {
        p.setPen(std::fmod(y, 10) == 0 ? major : minor);
        p.drawLine(QPointF(exposed.left(), toPx(y)), QPointF(exposed.right(), toPx(y)));
    }
}

// Paints the cached layout of the objects that which chooses: Still skips live objects, Live draws
// only them, and All draws every one. Each list is painted after translating to its band's origin,
// because item rectangles are relative to their band.
void DesignCanvas::paintObjects(QPainter& p, Only which)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QList<ObjectRef> selection = m_doc->selection();
    const QPen outline(QColor(0, 0, 0, 45), 0, Qt::DotLine);
    const QPen dragged(QColor(30, 100, 220), 0, Qt::DashLine);
    const int lists = int(m_items.size());
    // Those placed on the page itself first, beneath the bands' objects, as
    // they print.
    for (int band = ObjectRef::NoBand; band + 1 < lists; ++band) {
        const QList<LaidOutItem>& items = m_items[band + 1];
        p.save();
        p.translate(origin(band));
        for (int i = 0; i < items.size(); ++i) {
            const ObjectRef ref{band, i};
            const bool live = isLive(ref, selection);
            if ((which == Only::Still && live) || (which == Only::Live && !live))
                continue;
            if (which != Only::Live) {
                paintItem(&p, items[i]);
                // Objects whose frame.typ is unset, other than lines, get a faint dotted outline
                // so they can still be found on the page.
                if (!items[i].frame.typ && items[i].kind != LaidOutItem::Line) {
                    p.setPen(outline);
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(items[i].rect.normalized());
                }
                continue;
            }
            // A moved layer is drawn where the objects were; a resized object where it is now.
            LaidOutItem item = items[i];
            // During a resize only the grabbed object is live, and it is drawn at the rectangle
            // being dragged.
            if (m_drag == Drag::Resize)
                item.rect = m_resizeRect;
            paintItem(&p, item);
            p.setPen(dragged);
            p.setBrush(Qt::NoBrush);
            p.drawRect(item.rect.normalized());
        }
        p.restore();
    }
}

// Draws, in view pixels above the page, the band captions, the selection's outlines and handles,
// the rubber band and the drop target.
void DesignCanvas::paintOverlay(QPainter& p)
{
    const ReportPage& page = m_doc->page();
    p.setRenderHint(QPainter::Antialiasing, false);
    QFont small = font();
    small.setPixelSize(10);
    p.setFont(small);
    // Each band's caption sits on its upper edge, over the gap above it.
    for (int b = 0; b < page.bands.size(); ++b) {
        const ReportBand& band = page.bands[b];
        const QPointF at = toView(bandRect(b).topLeft());
        QString text = bandTitle(band.kind) + QStringLiteral("：") + band.name;
        if (!band.dataSetName.isEmpty())
            text += QStringLiteral("（%1）").arg(band.dataSetName);
        const QRectF caption(at.x(), at.y() - CaptionHeight, p.fontMetrics().horizontalAdvance(text) + 10,
                             CaptionHeight);
        QColor c = bandColor(band.kind);
        c.setAlpha(b == m_doc->currentBand() && m_doc->selection().isEmpty() ? 230 : 150);
        p.fillRect(caption, c);
        p.setPen(Qt::white);
        p.drawText(caption.adjusted(5, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    // Handles of the selection.
    for (const ObjectRef& r : m_doc->selection()) {
        const ReportObject* o = m_doc->object(r);
        if (!o)
            continue;
        QRectF rect = objectRect(r);
        // The handles follow the drag: they move by the current delta, or, for the object being
        // resized, sit on its dragged rectangle placed at its band's origin.
        if (m_drag == Drag::Move)
            rect.translate(m_delta);
        if (m_drag == Drag::Resize && r == m_grabbed)
            rect = m_resizeRect.translated(origin(r.band));
        // Mapped corner by corner and left unnormalized, so a line keeps its start and end for its
        // two handles.
        const QRectF shown(toView(rect.topLeft()),
                           toView(rect.topLeft() + QPointF(rect.width(), rect.height())));
        p.setPen(QPen(QColor(30, 100, 220), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // Lines get only their two end handles, with no outline.
        if (!isLine(*o))
            p.drawRect(shown.normalized());
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(QColor(30, 100, 220));
        for (const QPointF& h : handles(shown, isLine(*o)))
            p.drawRect(QRectF(h - QPointF(HandleSize / 2, HandleSize / 2), QSizeF(HandleSize, HandleSize)));
    }
    if (m_drag == Drag::Rubber) {
        p.setPen(QPen(QColor(30, 100, 220), 1, Qt::DashLine));
        p.setBrush(QColor(30, 100, 220, 30));
        p.drawRect(m_rubber);
    }
    // m_dropBand is the band under a field being dragged in from the data tree; a negative value
    // draws nothing.
    if (m_dropBand >= 0) {
        const QRectF r = bandRect(m_dropBand);
        p.setPen(QPen(QColor(245, 130, 32), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(toView(r.topLeft()), toView(r.bottomRight())));
    }
}

} // namespace designer
