#include "receipts/LineGrid.h"

#include "core/AppState.h"
#include "core/Money.h"
#include "data/Database.h"
#include "data/SqlHelpers.h"
#include "masterdata/BaseDataStore.h"
#include "masterdata/StudentProduct.h"
#include "receipts/Amounts.h"
#include "receipts/QuickPick.h"
#include "receipts/ReceiptCheck.h"
#include "widgets/ComboHelpers.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <utility>

namespace {

const char* const kColumnProperty = "tqColumn";
const char* const kRowProperty = "tqRow";

/// On a line's code cell: the code of the charge item (or the stored line)
/// its name, unit, price and remark came from; empty for a line typed by hand.
constexpr int kSourceRole = Qt::UserRole + 1;

// The charge item whose code is @p code (letter case aside; the newest of
// several), found among the items the quick pick would list.
std::optional<TProduct> productWithCode(const QString& code)
{
    QString error;
    const std::optional<QList<TProduct>> found = SearchProducts(code, 0, &error);
    if (!found) {
        ShowMethodError(QStringLiteral("SearchProducts"), error);
        return std::nullopt;
    }
    for (const TProduct& product : *found) {
        if (product.Code.compare(code, Qt::CaseInsensitive) == 0)
            return product;
    }
    return std::nullopt;
}

// The units offered in the unit cell; a failing query is reported and
// offers none.
QStringList productUnits()
{
    QString error;
    const std::optional<QStringList> units = GetProductUnits(&error);
    if (!units)
        ShowMethodError(QStringLiteral("GetProductUnits"), error);
    return units.value_or(QStringList());
}

// The remarks a line can pick, in the order they were entered.
QStringList lineRemarks()
{
    QString error;
    const std::optional<QStringList> names =
        BaseDataStore(QStringLiteral("tb_Remark")).NamesInEntryOrder(&error);
    if (!names)
        ShowMethodError(QStringLiteral("GetQuery"), error);
    return names.value_or(QStringList());
}

const QStringList& headings()
{
    static const QStringList texts = {QStringLiteral("序号"),     QStringLiteral("收费编号"),
                                      QStringLiteral("收费名称"), QStringLiteral("单位"),
                                      QStringLiteral("数量"),     QStringLiteral("单价"),
                                      QStringLiteral("金额"),     QStringLiteral("明细备注")};
    return texts;
}

constexpr int kWidths[] = {50, 200, 200, 150, 150, 150, 150, 150};
constexpr int kRowHeight = 30;

Qt::Alignment alignment(int column)
{
    const bool right = column == LineGrid::ColPrice || column == LineGrid::ColSubTotal;
    return (right ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter;
}

// What the number editors let through: digits with one optional point and a
// leading minus. A lone "-" or "." can still be typed on the way to a number.
const QRegularExpression& numberTyping()
{
    static const QRegularExpression re(QStringLiteral("-?[0-9]*\\.?[0-9]*"));
    return re;
}

// Long junk stays readable in a message box.
QString shown(const QString& text)
{
    return text.size() > 24 ? text.left(24) + QStringLiteral("…") : text;
}

} // namespace

/// Cell editors of the line grid: drop-down lists for unit and remark,
/// number fields for quantity and price, plain text for code and name. What
/// is typed reaches the grid at once, so amounts follow every key.
class LineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    std::function<void(QWidget* editor, int row, int column, const QString& text)> onTyped;
    std::function<void(int row, int column)> onCommitted;
    std::function<bool(int column, QKeyEvent* event)> onKey;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        const int column = index.column();
        QWidget* editor = nullptr;
        if (column == LineGrid::ColUnit || column == LineGrid::ColRemark) {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setFrame(false);
            BindComboBox1(box, column == LineGrid::ColUnit ? productUnits() : lineRemarks());
            editor = box;
        } else {
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            edit->setAlignment(alignment(column));
            if (column == LineGrid::ColNum || column == LineGrid::ColPrice)
                edit->setValidator(new QRegularExpressionValidator(numberTyping(), edit));
            const QPersistentModelIndex at(index);
            QObject::connect(edit, &QLineEdit::textEdited, edit, [this, edit, at](const QString& text) {
                if (onTyped && at.isValid())
                    onTyped(edit, at.row(), at.column(), text);
            });
            editor = edit;
        }
        editor->setProperty(kColumnProperty, column);
        editor->setProperty(kRowProperty, index.row());
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString value = index.data(Qt::EditRole).toString();
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            // The grid echoes each typed key back; leave the cursor where it is.
            if (edit->text() != value)
                edit->setText(value);
        } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setEditText(value);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QString value;
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            value = edit->text();
        else if (auto* box = qobject_cast<QComboBox*>(editor))
            value = box->currentText();
        model->setData(index, value, Qt::EditRole);
        if (onCommitted)
            onCommitted(index.row(), index.column());
    }

    void close(QWidget* editor, bool commit)
    {
        if (commit)
            emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && onKey) {
            const int column = object->property(kColumnProperty).toInt();
            if (onKey(column, static_cast<QKeyEvent*>(event)))
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

LineGrid::LineGrid(QTableWidget* grid, QLineEdit* total, QWidget* host)
    : QObject(host), m_grid(grid), m_total(total), m_quickPick(new QuickPick(grid, host))
{
}

LineGrid::~LineGrid() = default;

void LineGrid::SetupLineGrids()
{
    m_grid->setColumnCount(ColumnCount);
    m_grid->setHorizontalHeaderLabels(headings());
    for (int c = 0; c < ColumnCount; ++c)
        m_grid->setColumnWidth(c, kWidths[c]);
    QHeaderView* header = m_grid->horizontalHeader();
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    header->setFixedHeight(kRowHeight);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setTabKeyNavigation(true);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    ensureRows(kLineRows);
    setupDelegate();
    setupQuickPick();
    connect(m_grid, &QTableWidget::cellClicked, this, &LineGrid::cellClicked);
}

void LineGrid::setupDelegate()
{
    m_delegate = new LineDelegate(m_grid);
    m_delegate->onTyped = [this](QWidget* editor, int row, int column, const QString& value) {
        typed(editor, row, column, value);
    };
    m_delegate->onCommitted = [this](int row, int column) { committed(row, column); };
    m_delegate->onKey = [this](int column, QKeyEvent* event) { return editorKey(column, event); };
    // However the code editor closes (Enter, Tab, Esc, a click elsewhere),
    // the line then matches the code it shows. Connected before the grid
    // connects: the line is filled before the grid opens the next cell's
    // editor on the old text.
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
        if (m_quietClose || editor->property(kColumnProperty).toInt() != ColCode)
            return;
        // The list stays only when the keyboard went into it.
        if (QApplication::focusWidget() != m_quickPick->view())
            m_quickPick->hide();
        codeChanged(editor->property(kRowProperty).toInt());
    });
    m_grid->setItemDelegate(m_delegate);
}

void LineGrid::setupQuickPick()
{
    connect(m_quickPick, &QuickPick::picked, this, &LineGrid::fillFromProduct);
    m_grid->installEventFilter(this);
}

bool LineGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        editorKey(m_grid->currentColumn(), static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

// Line numbers and amounts are not typed into: those cells are disabled, so
// Tab passes from price straight on to the remark and from line to line.
void LineGrid::ensureRows(int count)
{
    const int old = m_grid->rowCount();
    m_grid->setRowCount(count);
    const QBrush fixedBack = m_grid->palette().brush(QPalette::Button);
    const QBrush text = m_grid->palette().brush(QPalette::Text);
    for (int r = old; r < count; ++r) {
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(c == ColNo ? QString::number(r + 1) : QString());
            item->setTextAlignment(alignment(c));
            if (c == ColNo || c == ColSubTotal) {
                item->setFlags(Qt::NoItemFlags);
                item->setForeground(text);
            }
            if (c == ColNo)
                item->setBackground(fixedBack);
            m_grid->setItem(r, c, item);
        }
    }
}

QString LineGrid::text(int row, int column) const
{
    const QTableWidgetItem* item = m_grid->item(row, column);
    return item ? item->text() : QString();
}

void LineGrid::setText(int row, int column, const QString& value)
{
    if (QTableWidgetItem* item = m_grid->item(row, column))
        item->setText(value);
}

void LineGrid::setSource(int row, const QString& code)
{
    if (QTableWidgetItem* item = m_grid->item(row, ColCode))
        item->setData(kSourceRole, code);
}

QString LineGrid::source(int row) const
{
    const QTableWidgetItem* item = m_grid->item(row, ColCode);
    return item ? item->data(kSourceRole).toString() : QString();
}

// A code changed by hand fills the line from the charge item it names
// (keeping a quantity already typed); a code that names none leaves the
// line's name, unit, price and remark to be typed when they came from
// another item. A line typed by hand keeps what the user typed.
void LineGrid::codeChanged(int row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    const QString code = text(row, ColCode).trimmed();
    if (code == source(row))
        return;
    if (!code.isEmpty()) {
        if (const std::optional<TProduct> product = productWithCode(code)) {
            const QString num = text(row, ColNum).trimmed();
            fillLine(row, *product, num.isEmpty() ? QStringLiteral("1") : num);
            return;
        }
    }
    if (source(row).isEmpty())
        return;
    for (int c : {ColName, ColUnit, ColPrice, ColSubTotal, ColRemark})
        setText(row, c, QString());
    setSource(row, QString());
    RecalcAmounts(row);
}

bool LineGrid::RecalcAmounts(int row, QString* error)
{
    QString err;
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (row >= 0 && row < m_grid->rowCount()) {
        const QString q = text(row, ColNum).trimmed();
        const QString p = text(row, ColPrice).trimmed();
        const std::optional<Money> kept =
            KeptAmount(q, p, row < m_loaded.size() ? &m_loaded.at(row) : nullptr);
        if (kept)
            setText(row, ColSubTotal, kept->toText());
        else if (p == QLatin1String("-"))
            return true;
        else if (!q.isEmpty() && !p.isEmpty()) {
            const QString line = QStringLiteral("第%1行").arg(row + 1);
            if (!IsDecimalText(q))
                return fail(line + QStringLiteral("的数量“%1”不是有效的数字").arg(shown(q)));
            if (!IsDecimalText(p))
                return fail(line + QStringLiteral("的单价“%1”不是有效的数字").arg(shown(p)));
            const std::optional<Money> amount = MultiplyAmount(q, p);
            if (!amount || !AmountInRange(*amount))
                return fail(line +
                            QStringLiteral("的金额超出范围（数量 %1 × 单价 %2）").arg(shown(q), shown(p)));
            setText(row, ColSubTotal, amount->toText());
        }
    }
    Money total;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const QString amount = text(r, ColSubTotal).trimmed();
        if (amount.isEmpty())
            continue;
        const std::optional<Money> value = Money::parse(amount);
        if (!value)
            return fail(QStringLiteral("第%1行的金额“%2”不是有效的数字").arg(r + 1).arg(shown(amount)));
        total += *value;
    }
    m_total->setText(total.toText());
    return true;
}

void LineGrid::ClearCurrentLine()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    for (int c = ColCode; c < ColumnCount; ++c)
        setText(row, c, QString());
    setSource(row, QString());
    if (row < m_loaded.size())
        m_loaded[row] = ReceiptLine(); // what is typed there now is a new line
    RecalcAmounts(row);
}

void LineGrid::ClearAllLines()
{
    clearCells();
    RecalcAmounts(-1);
    m_grid->setCurrentCell(0, ColCode);
}

void LineGrid::clearCells()
{
    m_pendingError.clear();
    m_loaded.clear();
    m_quickPick->hide();
    closeEditorQuietly();
    m_grid->setRowCount(kLineRows);
    for (int r = 0; r < kLineRows; ++r) {
        for (int c = ColCode; c < ColumnCount; ++c)
            setText(r, c, QString());
        setSource(r, QString());
    }
}

// Closes an open cell editor without taking its text and without the steps
// that follow a closed code editor.
void LineGrid::closeEditorQuietly()
{
    QWidget* editor = m_grid->indexWidget(m_grid->currentIndex());
    if (!editor)
        return;
    m_quietClose = true;
    m_delegate->close(editor, false);
    m_quietClose = false;
}

QList<ReceiptLine> LineGrid::lines() const
{
    QList<ReceiptLine> out;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        out.append({text(r, ColCode), text(r, ColName), text(r, ColUnit), text(r, ColNum), text(r, ColPrice),
                    text(r, ColSubTotal), text(r, ColRemark)});
    }
    return out;
}

// The stored total stays as it was shown; the lines do not recompute it.
void LineGrid::setLines(const QList<ReceiptLine>& lines)
{
    clearCells();
    m_loaded = lines;
    ensureRows(std::max<int>(kLineRows, static_cast<int>(lines.size())));
    for (int r = 0; r < lines.size(); ++r) {
        const ReceiptLine& line = lines.at(r);
        const QStringList values = {line.Code,  line.Name,     line.ProUnit, line.Num,
                                    line.Price, line.SubTotal, line.Remark};
        for (int c = ColCode; c < ColumnCount; ++c)
            setText(r, c, values.at(c - ColCode));
        setSource(r, line.Code.trimmed());
    }
    m_grid->setCurrentCell(0, ColCode);
}

void LineGrid::selectLine(int line)
{
    if (line >= 1 && line <= m_grid->rowCount()) {
        m_grid->setCurrentCell(line - 1, ColCode);
        m_grid->scrollToItem(m_grid->item(line - 1, ColCode));
    }
}

// The store that follows judges the lines and says what is wrong, so taking
// over the cell shows no box of its own.
void LineGrid::commitEdit()
{
    m_pendingError.clear();
    QWidget* editor = m_grid->indexWidget(m_grid->currentIndex());
    if (!editor)
        return;
    m_quietCommit = true;
    m_delegate->close(editor, true);
    m_quietCommit = false;
}

// Every key typed into quantity or price recomputes at once; a value that is
// no number yet ("-", ".") only marks the cell until it becomes one.
void LineGrid::typed(QWidget* editor, int row, int column, const QString& value)
{
    setText(row, column, value);
    if (column == ColCode && QuickPickFlag()) {
        m_quickPick->ProductSearch(value);
        m_quickPick->showUnderRow(row);
    }
    if (column == ColNum || column == ColPrice) {
        QString error;
        const bool ok = RecalcAmounts(row, &error);
        editor->setStyleSheet(ok ? QString() : QStringLiteral("background: #ffd6d6;"));
        editor->setToolTip(error);
    }
}

// Leaving a quantity or price that is no number says so plainly. The box
// comes after the editor has closed, so the grid is not in the middle of a
// focus change when it opens; a click on a save or clear button that caused
// the leaving takes the message over (or makes it moot).
void LineGrid::committed(int row, int column)
{
    if (column != ColNum && column != ColPrice)
        return;
    QString error;
    if (RecalcAmounts(row, &error) || m_quietCommit)
        return;
    m_pendingError = error;
    QTimer::singleShot(0, this, [this] {
        if (!m_pendingError.isEmpty())
            ShowError(std::exchange(m_pendingError, QString()));
    });
}

bool LineGrid::editorKey(int column, QKeyEvent* event)
{
    if (!m_quickPick->isVisible())
        return false;
    if (event->key() == Qt::Key_Escape) {
        m_quickPick->hide();
        return true;
    }
    // Enter in a code being typed takes the item the list highlights.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && column == ColCode && m_quickPick->count() > 0 && m_grid->indexWidget(m_grid->currentIndex())) {
        closeEditorQuietly();
        m_quickPick->pickCurrent();
        return true;
    }
    if (event->key() == Qt::Key_Down && (column == ColCode || column == ColName) &&
        m_quickPick->count() > 0) {
        m_quickPick->enterList();
        return true;
    }
    return false;
}

void LineGrid::cellClicked(int row, int column)
{
    if (!QuickPickFlag())
        return;
    if (column == ColCode || column == ColName) {
        m_quickPick->ProductSearch(text(row, column));
        m_quickPick->showUnderRow(row);
    } else {
        m_quickPick->hide();
    }
}

void LineGrid::fillFromProduct(const TProduct& product)
{
    int row = m_grid->currentRow();
    if (row < 0)
        row = 0;
    fillLine(row, product, QStringLiteral("1"));
    m_grid->setCurrentCell(row, ColNum);
    m_grid->setFocus();
}

void LineGrid::fillLine(int row, const TProduct& product, const QString& num)
{
    const QStringList values = {product.Code,  product.Name,  product.ProUnit, num,
                                product.Price, product.Price, product.Remark};
    for (int c = ColCode; c < ColumnCount; ++c)
        setText(row, c, values.at(c - ColCode));
    setSource(row, product.Code.trimmed());
    if (!RecalcAmounts(row))
        RecalcAmounts(-1);
}
