/*
 * A drop-down list of charge items that floats over the editor under a row of the line grid.
 * QuickPickModel holds the searched products and its headings, which can be replaced through
 * TranslatableColumns. QuickPick owns the view and the model: ProductSearch fills the model and
 * highlights an item, showUnderRow places and shows the view, and the event filter turns Esc,
 * Enter and left clicks into hiding or pickRow. pickRow hides the list before emitting picked. A
 * focus change to any widget outside the list and grid also hides it.
 */
#include "receipts/QuickPick.h"

#include "custom/Translation.h"
#include "data/RecordColumns.h"
#include "masterdata/StudentProduct.h"
#include "widgets/MessageBoxes.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>

namespace {

const QStringList& pickHeadings()
{
    // One heading per model column; the first is the running number.
    static const QStringList texts = {QStringLiteral("序号"),     QStringLiteral("收费编号"),
                                      QStringLiteral("收费名称"), QStringLiteral("单位"),
                                      QStringLiteral("单价"),     QStringLiteral("明细备注")};
    return texts;
}

// Pixel widths for the six columns; the last column still stretches to fill the view.
constexpr int kPickWidths[] = {50, 200, 200, 150, 150, 150};
constexpr int kListWidth = 980;
constexpr int kPickRowHeight = 30;
// 10 × 30 = 300 px, the tallest the list gets, heading row included.
constexpr int kListHeight = 10 * kPickRowHeight;

} // namespace

/// The listed charge items; the headings take the interface text replacement.
class QuickPickModel : public QAbstractTableModel, public TranslatableColumns
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The reset notifies attached views, so their current index no longer points into the old
    // list.
    void reset(QList<TProduct> products)
    {
        beginResetModel();
        m_products = std::move(products);
        endResetModel();
    }
    const TProduct& product(int row) const { return m_products.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: no index has children.
        return parent.isValid() ? 0 : static_cast<int>(m_products.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        // The column count follows the heading list, not the product's fields.
        return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (role != Qt::DisplayRole)
            return {};
        // The running number, then the declared columns (the price comes
        // with two decimals from the search).
        if (index.column() == 0)
            return index.row() + 1;
        const RecordColumns<TProduct>& columns = ProductColumns();
        // Column c shows ProductColumns().at(c - 1); columns past the declared ones stay empty.
        if (index.column() > columns.size())
            return {};
        // Applies the declared pointer-to-member to the product in this row.
        return m_products.at(index.row()).*(columns.at(index.column() - 1).field);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Sections without a heading fall back to the default header text.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_headings.size())
            return m_headings.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    int translatableColumnCount() const override { return static_cast<int>(m_headings.size()); }
    QString columnCaption(int column) const override { return m_headings.at(column); }
    void setColumnCaption(int column, const QString& caption) override
    {
        // Emitting headerDataChanged makes the view repaint the replaced heading.
        m_headings[column] = caption;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }

private:
    QList<TProduct> m_products;
    // Each model gets its own copy, so a replaced heading leaves the shared default list
    // unchanged.
    QStringList m_headings = pickHeadings();
};

// The view is a child of the host, not of the grid, so it can overlap the rows below the grid.
QuickPick::QuickPick(QTableWidget* lines, QWidget* host)
    : QObject(host), m_lines(lines), m_host(host), m_view(new QTableView(host)),
      m_model(new QuickPickModel(this))
{
    m_view->setObjectName(QStringLiteral("sgProduct"));
    m_view->setModel(m_model);
    m_view->hide();
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setToolTip(QStringLiteral("按ESC: 关闭"));
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(kPickRowHeight);
    m_view->horizontalHeader()->setFixedHeight(kPickRowHeight);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < int(std::size(kPickWidths)); ++c)
        m_view->setColumnWidth(c, kPickWidths[c]);
    m_view->resize(kListWidth, kListHeight);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Key presses arrive at the view and mouse releases at its viewport, so both are filtered.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    // The list belongs to the line being typed: it goes when the keyboard leaves the grid.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // A null widget (focus leaving the application), the list, the grid and any widget inside
        // the grid, such as a cell editor, keep the list open.
        if (isVisible() && now && now != m_view && now != m_lines && !m_lines->isAncestorOf(now))
            hide();
    });
}

QuickPick::~QuickPick() = default;

TranslatableColumns* QuickPick::columns() const
{
    return m_model;
}

void QuickPick::ProductSearch(const QString& text)
{
    QString error;
    std::optional<QList<TProduct>> found = SearchProducts(text.trimmed(), 0, &error);
    if (!found)
        ShowMethodError(QStringLiteral("SearchProducts"), error);
    const QString code = text.trimmed();
    int current = 0;
    if (found) {
        // The first item whose code matches case-insensitively is highlighted; typing "ab01"
        // highlights "AB01". Without a match, row 0 is used.
        for (int r = 0; r < found->size(); ++r) {
            if (found->at(r).Code.compare(code, Qt::CaseInsensitive) == 0) {
                current = r;
                break;
            }
        }
    }
    // A failed search empties the list rather than leaving old results.
    m_model->reset(found ? std::move(*found) : QList<TProduct>());
    if (m_model->rowCount() > 0) {
        m_view->setCurrentIndex(m_model->index(current, 0));
        m_view->scrollTo(m_model->index(current, 0));
    }
}

int QuickPick::count() const
{
    return m_model->rowCount();
}

// The list is at most ten rows high (heading included) and no higher than
// its items need, so a short list hides little of the lines below it.
void QuickPick::showUnderRow(int row)
{
    // Item rows are clamped to 1..9 and one row is added for the heading. Three items give 4 × 30
    // plus both frame widths; twenty items give 9, and min caps the height at 300.
    const int rows = std::clamp(count(), 1, 9);
    const int height = std::min(kListHeight, (rows + 1) * kPickRowHeight + 2 * m_view->frameWidth());
    // Only the top and bottom of this cell are used; x comes from the grid itself.
    const QRect cell = m_lines->visualRect(m_lines->model()->index(row, 1));
    const QPoint left = m_lines->mapTo(m_host, QPoint(-2, 0));
    const QPoint below = m_lines->viewport()->mapTo(m_host, QPoint(0, cell.bottom() + 1));
    const QPoint above = m_lines->viewport()->mapTo(m_host, QPoint(0, cell.top() - height));
    int y = below.y();
    // The list flips above only when it overflows the host below and still fits above; otherwise
    // it stays below, even if cut off.
    if (y + height > m_host->height() && above.y() >= 0)
        y = above.y();
    m_view->setGeometry(left.x(), y, kListWidth, height);
    m_view->show();
    // Raised so it is drawn over sibling widgets of the host.
    m_view->raise();
}

void QuickPick::hide()
{
    m_view->hide();
}

bool QuickPick::isVisible() const
{
    return m_view->isVisible();
}

void QuickPick::enterList()
{
    if (!isVisible() || count() == 0)
        return;
    // Taking focus does not hide the list, since the focus handler lets m_view through.
    m_view->setFocus(Qt::TabFocusReason);
    m_view->setCurrentIndex(m_model->index(0, 0));
}

void QuickPick::pickCurrent()
{
    pickRow(m_view->currentIndex().row());
}

void QuickPick::pickRow(int row)
{
    // Row −1 (no current item, or a click beside the items) only hides.
    if (row < 0 || row >= count()) {
        hide();
        return;
    }
    // A copy, so the product stays valid even if a slot on picked runs a new search and resets the
    // model.
    const TProduct product = m_model->product(row);
    hide();
    emit picked(product);
}

bool QuickPick::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            hide();
            m_lines->setFocus();
            return true;
        }
        // The main Enter key and the keypad Enter both pick.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pickRow(m_view->currentIndex().row());
            m_lines->setFocus();
            return true;
        }
    } else if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // A click beside the items (an empty list) only closes the list.
            pickRow(m_view->indexAt(mouse->position().toPoint()).row());
            // The release is consumed; other buttons fall through to the view.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
