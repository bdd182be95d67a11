/*
 * Two strips that sit beside a GridTreeView and reread the GridView's state on every paint,
 * keeping no copy of it. GroupByBox draws one header-styled entry per grouping level. Drops of the
 * grid field MIME type become GridView::groupBy calls at the level under the cursor, an entry
 * dragged out becomes ungroup, and a click flips the sort order. GridFooter draws each visible
 * column's footer text under that column's header section. It repaints whenever the header, the
 * horizontal scroll bar or the view changes.
 */
#include "grid/GridPanels.h"

#include "grid/GridTreeView.h"
#include "grid/GridView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

namespace {

const int kEntryWidth = 110;
const int kEntryStep = 22; // each level sits a little further right
const int kBoxHeight = 40;

QString fieldOf(const QMimeData* mime)
{
    return QString::fromUtf8(mime->data(QString::fromLatin1(kGridFieldMime)));
}

} // namespace

GroupByBox::GroupByBox(GridView* view, QWidget* parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("groupByBox"));
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Mid);
    connect(view, &GridView::columnsChanged, this, qOverload<>(&QWidget::update));
    connect(view, &GridView::resultChanged, this, qOverload<>(&QWidget::update));
}

QSize GroupByBox::sizeHint() const
{
    return QSize(200, kBoxHeight);
}

QList<QRect> GroupByBox::entryRects() const
{
    QList<QRect> rects;
    const QFontMetrics fm(font());
    int x = 8;
    for (int level = 0; level < m_view->grouping().size(); ++level) {
        const int column = m_view->columnOfField(m_view->grouping().at(level));
        // An entry is never narrower than kEntryWidth; a longer caption gets 30 extra pixels for
        // padding and the sort arrow.
        const int width = std::max(kEntryWidth, fm.horizontalAdvance(m_view->columnCaption(column)) + 30);
        rects << QRect(x, 6 + (level % 2) * 2, width, kGridRowHeight - 4);
        // The next entry starts 12 pixels past this one's right edge (kEntryStep less 10), and odd
        // levels sit 2 pixels lower. Two default-width entries therefore sit at x = 8 and x = 130.
        x += width + kEntryStep - 10;
    }
    return rects;
}

// Counts the entries whose centre lies left of @p x. With centres at 63 and 185, x = 100 gives 1
// and x = 300 gives 2, which appends after the last level.
int GroupByBox::levelAt(int x) const
{
    const QList<QRect> rects = entryRects();
    int level = 0;
    while (level < rects.size() && rects.at(level).center().x() < x)
        ++level;
    return level;
}

int GroupByBox::entryAt(const QPoint& pos) const
{
    const QList<QRect> rects = entryRects();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects.at(i).contains(pos))
            return i;
    }
    return -1;
}

void GroupByBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QStringList grouping = m_view->grouping();
    if (grouping.isEmpty()) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawText(rect().adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("拖动列标题到此处，按该列分组"));
        return;
    }
    const QList<QRect> rects = entryRects();
    for (int i = 0; i < rects.size(); ++i) {
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = rects.at(i);
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.sortIndicator = m_view->columnSort(grouping.at(i)) == Qt::DescendingOrder
                                ? QStyleOptionHeader::SortDown
                                : QStyleOptionHeader::SortUp;
        // The section and its arrow come from the style; the caption is
        // drawn here, since styles lay out header labels for header views
        // only and may leave a plain widget's entry blank.
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &painter, this);
        // The arrow is as wide as half the section height and sits 4 pixels in from the right
        // edge. The caption rectangle stops short of it so the text never overlaps the arrow.
        const int arrow = opt.rect.height() / 2;
        QStyleOptionHeader indicator = opt;
        indicator.rect = QRect(opt.rect.right() - arrow - 4, opt.rect.top(), arrow, opt.rect.height());
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &indicator, &painter, this);
        const QRect textRect = opt.rect.adjusted(6, 0, -arrow - 8, 0);
        const QString caption = m_view->columnCaption(m_view->columnOfField(grouping.at(i)));
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(caption, Qt::ElideRight, textRect.width()));
    }
}

void GroupByBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_view->isGroupingAllowed() && event->mimeData()->hasFormat(QString::fromLatin1(kGridFieldMime)))
        event->acceptProposedAction();
}

void GroupByBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kGridFieldMime)))
        event->acceptProposedAction();
}

void GroupByBox::dropEvent(QDropEvent* event)
{
    const QString field = fieldOf(event->mimeData());
    if (field.isEmpty() || m_view->columnOfField(field) < 0)
        return;
    // Dropping A of [A, B, C] just right of B's centre yields levelAt 2, which is passed to
    // groupBy as 1.
    int level = levelAt(event->position().toPoint().x());
    const int current = m_view->grouping().indexOf(field);
    if (current >= 0 && current < level)
        --level; // moving right past its own place
    // The drag started in mouseMoveEvent is still running inside QDrag::exec. This flag tells it
    // the entry landed back in the box, so that entry must not be ungrouped.
    m_droppedInside = true;
    m_view->groupBy(field, level);
    event->acceptProposedAction();
}

void GroupByBox::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on an entry arms a drag or click. The press position is kept to measure
    // the drag distance.
    m_pressed = event->button() == Qt::LeftButton ? entryAt(event->position().toPoint()) : -1;
    m_pressPos = event->position().toPoint();
}

// Dragging an entry anywhere but back into the box ungroups it.
void GroupByBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed < 0 ||
        (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    const QString field = m_view->grouping().value(m_pressed);
    // Clearing the press before exec stops a second drag from starting. It also stops the later
    // release from being taken as a click.
    m_pressed = -1;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kGridFieldMime), field.toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    m_droppedInside = false;
    // exec returns after a drop or a cancel. A cancelled drag, or a drop anywhere outside this
    // box, leaves m_droppedInside false, so the field is ungrouped.
    drag->exec(Qt::MoveAction);
    if (!m_droppedInside)
        m_view->ungroup(field);
}

void GroupByBox::mouseReleaseEvent(QMouseEvent* event)
{
    const int entry = m_pressed;
    m_pressed = -1;
    // A click counts only if the release lands on the entry that was pressed. Descending becomes
    // ascending, and any other order becomes descending.
    if (entry < 0 || entryAt(event->position().toPoint()) != entry)
        return;
    const QString field = m_view->grouping().value(entry);
    const bool descending = m_view->columnSort(field) == Qt::DescendingOrder;
    m_view->setColumnSort(field, descending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void GroupByBox::contextMenuEvent(QContextMenuEvent* event)
{
    const int entry = entryAt(event->pos());
    if (entry >= 0)
        emit entryMenuRequested(m_view->grouping().value(entry), event->globalPos());
}

GridFooter::GridFooter(GridView* view, GridTreeView* tree, QWidget* parent)
    : QWidget(parent), m_view(view), m_tree(tree)
{
    setObjectName(QStringLiteral("gridFooter"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    QHeaderView* header = tree->header();
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(tree->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(view, &GridView::resultChanged, this, repaint);
    connect(view, &GridView::columnsChanged, this, repaint);
}

QSize GridFooter::sizeHint() const
{
    return QSize(200, kGridRowHeight);
}

QRect GridFooter::cellRect(int column) const
{
    QHeaderView* header = m_tree->header();
    // Out-of-range or hidden columns get a null rectangle, which callers reject through isValid().
    if (column < 0 || column >= header->count() || header->isSectionHidden(column))
        return QRect();
    // sectionViewportPosition is relative to the header's viewport. Mapping both the header and
    // the footer to the window turns it into footer coordinates, so cells follow horizontal
    // scrolling and any offset between the two widgets.
    const int x = header->mapTo(window(), QPoint(header->sectionViewportPosition(column), 0)).x() -
                  mapTo(window(), QPoint(0, 0)).x();
    return QRect(x, 0, header->sectionSize(column), height());
}

int GridFooter::columnAt(int x) const
{
    // Every view column is tried; hidden ones drop out through cellRect's null rectangle.
    for (int c = 0; c < m_view->columnCount(); ++c) {
        const QRect r = cellRect(c);
        if (r.isValid() && x >= r.left() && x <= r.right())
            return c;
    }
    return -1;
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::ButtonText));
    const QFontMetrics metrics(bold);
    // Columns with no footer text, or whose inset rectangle is empty, are skipped.
    for (int c : m_view->visibleColumns()) {
        const QString text = m_view->footerText(m_view->column(c).field);
        QRect r = cellRect(c).adjusted(4, 0, -6, 0);
        if (text.isEmpty() || !r.isValid())
            continue;
        // A sum wider than its column runs on to the left rather than losing
        // its leading digits; only at the window's edge is it cut, visibly.
        const int needed = metrics.horizontalAdvance(text);
        // With a cell whose right edge is at 200 and 60 pixels wide, a 90-pixel sum moves its left
        // edge to 110. Only when that would go below 0 is it clamped and elided from the left.
        if (needed > r.width())
            r.setLeft(qMax(0, r.right() - needed));
        painter.drawText(r, Qt::AlignRight | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideLeft, r.width()));
    }
}

void GridFooter::contextMenuEvent(QContextMenuEvent* event)
{
    const int column = columnAt(event->pos().x());
    if (column >= 0)
        emit summaryMenuRequested(column, event->globalPos());
}
