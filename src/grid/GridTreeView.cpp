/*
 * Supplies the grid's heading row, cell painter and row view, all reading state through the
 * GridView they are given. The header paints its own sort triangles from the model's sort roles. A
 * left click without movement becomes sortClicked. Pulling a heading well above or below the row
 * ends the column move and starts a field drag carrying the field name. The delegate fixes every
 * row at kGridRowHeight and paints find-text highlights, leaving group-row text to the tree view,
 * which writes it bold across the row.
 */
#include "grid/GridTreeView.h"

#include "grid/GridModel.h"
#include "grid/GridView.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

GridHeader::GridHeader(GridView* view, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_view(view)
{
    setObjectName(QStringLiteral("gridHeader"));
    setSectionsMovable(true);
    setSectionsClickable(true);
    // The built-in indicator stays off because paintSection() draws its own triangles and sort
    // places.
    setSortIndicatorShown(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFixedHeight(kGridRowHeight);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // Save and restore around the base paint so its painter changes do not reach the triangle and
    // number drawn next.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const int sort =
        model() ? model()->headerData(logicalIndex, Qt::Horizontal, GridModel::SortRole).toInt() : 0;
    // A SortRole of 0 means the column is not sorted, so nothing is drawn over the plain heading.
    if (sort == 0)
        return;
    // A small triangle at the right edge; with several sort columns the
    // place in the sort is written beside it.
    const int size = 8;
    // The triangle is 8 pixels wide and 4 tall, centred 10 pixels in from the right edge, so it
    // spans 14 to 6 pixels from that edge.
    const QPointF c(rect.right() - 10, rect.center().y());
    QPainterPath arrow;
    // A value of 1 draws the apex upward. Any other non-zero value draws it downward.
    if (sort == 1) {
        arrow.moveTo(c.x() - size / 2.0, c.y() + size / 4.0);
        arrow.lineTo(c.x() + size / 2.0, c.y() + size / 4.0);
        arrow.lineTo(c.x(), c.y() - size / 4.0);
    } else {
        arrow.moveTo(c.x() - size / 2.0, c.y() - size / 4.0);
        arrow.lineTo(c.x() + size / 2.0, c.y() - size / 4.0);
        arrow.lineTo(c.x(), c.y() + size / 4.0);
    }
    arrow.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(arrow, palette().color(QPalette::ButtonText));
    // The sort place is written only when more than one column sorts. Its 10-pixel box runs from
    // 24 to 14 pixels in from the right edge, just left of the triangle.
    if (m_view->sort().size() > 1) {
        const int place =
            model()->headerData(logicalIndex, Qt::Horizontal, GridModel::SortPositionRole).toInt();
        QFont f = font();
        f.setPixelSize(9);
        painter->setFont(f);
        painter->drawText(QRect(rect.right() - 24, rect.top(), 10, rect.height()), Qt::AlignCenter,
                          QString::number(place));
    }
    painter->restore();
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    // Only a left press records a section. With -1, neither the field drag nor the sort click can
    // happen.
    m_pressedSection = event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
    m_pressPos = event->position().toPoint();
    m_dragged = false;
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A field drag needs the left button held, no column resize in progress (split cursor) and the
    // pointer more than half a row beyond the header. With a 28-pixel header, that means y below
    // -14 or above 42.
    if (m_pressedSection >= 0 && (event->buttons() & Qt::LeftButton) &&
        cursor().shape() != Qt::SplitHCursor &&
        (pos.y() < -kGridRowHeight / 2 || pos.y() > height() + kGridRowHeight / 2)) {
        startFieldDrag(event);
        return;
    }
    // Movement past the platform drag distance marks the press as a drag, so the release will not
    // sort.
    if ((pos - m_pressPos).manhattanLength() > QApplication::startDragDistance())
        m_dragged = true;
    QHeaderView::mouseMoveEvent(event);
}

// Leaving the heading row ends the header's own column move where it began
// and hands the column to the group-by box as a drag.
void GridHeader::startFieldDrag(QMouseEvent* event)
{
    const int section = m_pressedSection;
    // Clearing the section first keeps the release that follows the drag from being taken as a
    // click.
    m_pressedSection = -1;
    // A synthetic release at the press position ends the header's own section move where it
    // started.
    QMouseEvent release(QEvent::MouseButtonRelease, m_pressPos, event->globalPosition(), Qt::LeftButton,
                        Qt::NoButton, event->modifiers());
    QHeaderView::mouseReleaseEvent(&release);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kGridFieldMime), m_view->column(section).field.toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // exec() runs the drag until it is dropped or cancelled.
    drag->exec(Qt::MoveAction);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    const int section = m_pressedSection;
    // A click needs no drag, a release over the pressed section and no resize cursor. Releasing
    // after moving onto another heading does not sort.
    const bool clicked = section >= 0 && !m_dragged &&
                         logicalIndexAt(event->position().toPoint()) == section &&
                         cursor().shape() != Qt::SplitHCursor;
    m_pressedSection = -1;
    // The base release runs before the signal so the header's move or resize state is settled when
    // sorting starts.
    QHeaderView::mouseReleaseEvent(event);
    if (clicked)
        emit sortClicked(section, event->modifiers());
}

GridDelegate::GridDelegate(GridView* view, QObject* parent) : QStyledItemDelegate(parent), m_view(view) {}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Group rows report zero width so their long text does not widen the column. Every row is
    // kGridRowHeight tall.
    if (index.data(GridModel::RowKindRole).toInt() == int(GridModel::RowKind::Group))
        return QSize(0, kGridRowHeight);
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(kGridRowHeight);
    return size;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const auto kind = GridModel::RowKind(index.data(GridModel::RowKindRole).toInt());
    const QString needle = m_view->findText();
    const bool highlight = kind == GridModel::RowKind::Data && !needle.isEmpty() &&
                           opt.text.contains(needle, Qt::CaseInsensitive);
    // Only group rows and data cells containing the find text are painted here. All other cells
    // use the default painting.
    if (kind != GridModel::RowKind::Group && !highlight) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString text = opt.text;
    // With the text cleared, drawControl paints only background, selection and focus, leaving the
    // text to be drawn below or, for group rows, by drawRow().
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    if (kind == GridModel::RowKind::Group)
        return; // the row draws the group text across all columns
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const QRect rect =
        style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(margin, 0, -margin, 0);
    const QFontMetrics fm(opt.font);
    const QString shown = fm.elidedText(text, Qt::ElideRight, rect.width());
    const int textWidth = fm.horizontalAdvance(shown);
    // Right-aligned text starts textWidth minus one pixel left of the right edge, so the
    // highlights line up with it.
    const int x0 = (opt.displayAlignment & Qt::AlignRight) ? rect.right() - textWidth + 1 : rect.left();
    painter->save();
    // Matches are found in the elided text, stepping past each one, so they never overlap. A match
    // cut by the ellipsis gets no highlight.
    for (int at = shown.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
         at = shown.indexOf(needle, at + int(needle.size()), Qt::CaseInsensitive)) {
        const int x = x0 + fm.horizontalAdvance(shown.left(at));
        const int w = fm.horizontalAdvance(shown.mid(at, needle.size()));
        // The highlight is inset 4 pixels top and bottom: 20 pixels tall in a 28-pixel row.
        painter->fillRect(QRect(x, rect.top() + 4, w, rect.height() - 8), QColor(255, 214, 92));
    }
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    painter->drawText(QRect(x0, rect.top(), textWidth, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      shown);
    painter->restore();
}

GridTreeView::GridTreeView(GridView* view, QWidget* parent)
    : QTreeView(parent), m_view(view), m_header(new GridHeader(view, this))
{
    setObjectName(QStringLiteral("gridRows"));
    // The view takes ownership of the custom header as its parent.
    setHeader(m_header);
    setItemDelegate(new GridDelegate(view, this));
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setExpandsOnDoubleClick(false);
    setAlternatingRowColors(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void GridTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    QTreeView::drawRow(painter, option, index);
    if (GridModel::kindOf(index) != GridModel::RowKind::Group)
        return;
    // The group text starts at the first visible column in visual order. When every section is
    // hidden, no text is drawn.
    int firstVisual = 0;
    while (firstVisual < header()->count() && header()->isSectionHidden(header()->logicalIndex(firstVisual)))
        ++firstVisual;
    if (firstVisual >= header()->count())
        return;
    const int level = index.data(GridModel::GroupLevelRole).toInt();
    // The text is indented one step past the group level. For example, at level 1 with indentation
    // 20 and a column at 0, x = 20·2 + 4 = 44.
    const int x =
        columnViewportPosition(header()->logicalIndex(firstVisual)) + indentation() * (level + 1) + 4;
    const QRect rect(x, option.rect.top(), viewport()->width() - x, option.rect.height());
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    painter->save();
    QFont f = option.font;
    f.setBold(true);
    painter->setFont(f);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The text comes from column 0 of the group row and runs to the viewport's right edge,
    // crossing later columns.
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                      index.sibling(index.row(), 0).data().toString());
    painter->restore();
}
