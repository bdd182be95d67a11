/*
 * Edits the translation pairs in a grid. LoadGrid fills the grid from TranslateStore when the
 * window is made and again at every showing. gridPairs reads the cells back for SavePairs, and
 * after an added pair the grid is reloaded with the unsaved edits kept. Enter is routed to
 * moveToNextCell by an item delegate while a cell is edited and by the window's event filter
 * otherwise. itemChanged recolours the changed row, so any code that sets cells in bulk blocks the
 * grid's signals.
 */
#include "custom/TranslateFrm.h"

#include "ui_TranslateFrm.h"

#include "widgets/KeptWindow.h"
#include "widgets/RightCheck.h"
#include "widgets/MessageBoxes.h"
#include "widgets/StringGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <functional>

namespace {

QPointer<TfrmTranslate> g_translateWindow;

// The values match the order of the columns given in SetupStringGrid.
enum Column
{
    ColNo,
    ColId,
    ColOld,
    ColNew,
};

QString tip(const QString& text)
{
    return QStringLiteral("提示: ") + text;
}

bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Both the main Return key and the keypad Enter count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

/// Enter in a cell editor stores the text and hands on to the next cell
/// instead of only closing the editor.
class TfrmTranslate::EnterDelegate : public QStyledItemDelegate
{
public:
    EnterDelegate(QObject* parent, std::function<void()> onEnter)
        : QStyledItemDelegate(parent), m_onEnter(std::move(onEnter))
    {
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        // This filters the cell editors. commitData comes before closeEditor so the text is stored
        // before the editor goes away. moveToNextCell then opens the next editor, and returning
        // true keeps the default Enter handling from running.
        if (editor && isEnter(event)) {
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            m_onEnter();
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    std::function<void()> m_onEnter;
};

TfrmTranslate::TfrmTranslate(QWidget* parent) : TfrmBase(parent), ui(new Ui::TfrmTranslate)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmTranslate"));
    FormCreate();
    connectSignals();
}

TfrmTranslate::~TfrmTranslate()
{
    delete ui;
}

// Opened by administrators only: nothing is shown to anyone else but the
// refusal.
TfrmTranslate* TfrmTranslate::ShowInstance(QWidget* owner)
{
    if (!CheckRight(CurrentUser, Right::ChangeInterfaceTexts))
        return nullptr;
    return ShowKeptWindow(g_translateWindow, owner);
}

void TfrmTranslate::FormCreate()
{
    SetupStringGrid(ui->sg, {{QStringLiteral("序号"), 60},
                             {QStringLiteral("ID"), -1},
                             {QStringLiteral("原文字"), 300},
                             {QStringLiteral("替换为"), 300}});
    // Always ready for typing; a double-click is kept for undoing a replacement.
    ui->sg->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    // The delegate has the grid as its parent, so the grid deletes it.
    ui->sg->setItemDelegate(new EnterDelegate(ui->sg, [this] { moveToNextCell(); }));
    // Only key presses on the grid itself arrive here; while an editor is open, its keys reach the
    // delegate's filter instead.
    ui->sg->installEventFilter(this);
    // showEvent loads again, so the first showing reads the table twice.
    LoadGrid();
}

void TfrmTranslate::connectSignals()
{
    connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmTranslate::btnAddClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TfrmTranslate::btnSaveClick);
    connect(ui->sg, &QTableWidget::cellDoubleClicked, this, &TfrmTranslate::sgDblClick);
    // This fires for typed edits and for the copy in sgDblClick, keeping the colour in step with
    // the texts.
    connect(ui->sg, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { colourRow(item->row()); });
}

void TfrmTranslate::showEvent(QShowEvent* event)
{
    // The reload comes before the base showEvent and passes no kept edits, so unsaved edits are
    // dropped whenever the window is shown again.
    LoadGrid();
    TfrmBase::showEvent(event);
}

bool TfrmTranslate::eventFilter(QObject* watched, QEvent* event)
{
    // While a cell is edited its editor has the keys; this is Enter on the grid itself.
    if (watched == ui->sg && isEnter(event)) {
        moveToNextCell();
        return true;
    }
    return TfrmBase::eventFilter(watched, event);
}

// Rows whose ID is in @p keptEdits show the texts given there instead of the
// stored ones, so edits not yet saved survive adding a pair.
void TfrmTranslate::LoadGrid(const QList<TranslateStore::Pair>& keptEdits)
{
    QString error;
    const auto pairs = TranslateStore::LoadPairs(&error);
    if (!pairs) {
        ShowMethodError(QStringLiteral("GetQuery"), error);
        return;
    }
    // Edits are matched by ID. A pair that was just added is not among them and shows its stored
    // texts.
    QHash<QString, TranslateStore::Pair> edits;
    for (const TranslateStore::Pair& p : keptEdits)
        edits.insert(p.id, p);
    // Without the blocker, each SetGridCell would fire itemChanged. Rows are coloured explicitly
    // below instead.
    const QSignalBlocker blocker(ui->sg);
    ui->sg->clearContents();
    ui->sg->setRowCount(static_cast<int>(pairs->size()));
    for (int r = 0; r < pairs->size(); ++r) {
        // The kept edit wins, and the stored pair is used when there is none.
        const TranslateStore::Pair p = edits.value(pairs->at(r).id, pairs->at(r));
        SetGridCell(ui->sg, r, ColNo, QString::number(r + 1));
        SetGridCell(ui->sg, r, ColId, p.id);
        SetGridCell(ui->sg, r, ColOld, p.oldValue, true);
        SetGridCell(ui->sg, r, ColNew, p.newValue, true);
        ui->sg->item(r, ColNo)->setTextAlignment(Qt::AlignCenter);
        for (int c = ColId; c <= ColNew; ++c)
            ui->sg->item(r, c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        colourRow(r);
    }
}

QList<TranslateStore::Pair> TfrmTranslate::gridPairs() const
{
    QList<TranslateStore::Pair> pairs;
    for (int r = 0; r < ui->sg->rowCount(); ++r)
        pairs.append({GridCell(ui->sg, r, ColId), GridCell(ui->sg, r, ColOld), GridCell(ui->sg, r, ColNew)});
    return pairs;
}

void TfrmTranslate::colourRow(int row)
{
    // For example, the old text "保存" with the new text "存盘" is red. After a double-click copies
    // the old text back, the row turns black.
    const bool replaced = GridCell(ui->sg, row, ColOld) != GridCell(ui->sg, row, ColNew);
    const QBrush brush = replaced ? QBrush(Qt::red) : QBrush(Qt::black);
    // setForeground emits itemChanged, whose handler calls colourRow again; the blocker breaks
    // that loop.
    const QSignalBlocker blocker(ui->sg);
    for (int c = ColId; c <= ColNew; ++c) {
        if (QTableWidgetItem* item = ui->sg->item(row, c))
            item->setForeground(brush);
    }
}

// From the old text to the new one, from the new one to the next row's old
// text; the last cell stays where it is.
void TfrmTranslate::moveToNextCell()
{
    // With no current cell the move starts from row 0.
    const int row = qMax(0, ui->sg->currentRow());
    const int column = ui->sg->currentColumn();
    int nextRow = row;
    // From the number or ID column, or with no current column, the move goes to the old text of
    // the same row. For example, row 2's new text moves to row 3's old text.
    int nextColumn = ColOld;
    if (column == ColOld)
        nextColumn = ColNew;
    else if (column == ColNew)
        nextRow = row + 1;
    // On the last row's new text nothing moves.
    if (nextRow >= ui->sg->rowCount())
        return;
    ui->sg->setCurrentCell(nextRow, nextColumn);
    // The editor opens at once, so typing can continue without another key.
    ui->sg->editItem(ui->sg->item(nextRow, nextColumn));
}

void TfrmTranslate::sgDblClick(int row, int column)
{
    if (column == ColNew) {
        ui->sg->editItem(ui->sg->item(row, column));
        return;
    }
    // The copy fires itemChanged, which turns the row black.
    SetGridCell(ui->sg, row, ColNew, GridCell(ui->sg, row, ColOld), true);
}

void TfrmTranslate::btnAddClick()
{
    const QString oldValue = ui->edtOldValue->text();
    QString error;
    switch (TranslateStore::AddPair(oldValue, ui->edtNewValue->text(), &error)) {
    case TranslateStore::Outcome::Done:
        ui->lblMsgAdd->setText(tip(QStringLiteral("增加成功")));
        // The current grid contents are passed on so that unsaved edits in other rows survive the
        // reload.
        LoadGrid(gridPairs());
        break;
    case TranslateStore::Outcome::EmptyOldText:
        ui->lblMsgAdd->setText(tip(QStringLiteral("原文字不能为空")));
        break;
    case TranslateStore::Outcome::DuplicateOld:
        ui->lblMsgAdd->setText(tip(QStringLiteral("原文字已存在 ") + oldValue));
        break;
    case TranslateStore::Outcome::Failed:
        ShowMethodError(QStringLiteral("ExecSql"), error);
        ui->lblMsgAdd->setText(tip(QStringLiteral("增加失败")));
        break;
    }
}

void TfrmTranslate::btnSaveClick()
{
    int badRow = -1;
    QString error;
    // badRow indexes gridPairs, which follows the grid's rows, so badRow + 1 matches the one-based
    // numbers in the first column.
    switch (TranslateStore::SavePairs(gridPairs(), &badRow, &error)) {
    case TranslateStore::Outcome::Done:
        ui->lblMsgEdit->setText(tip(QStringLiteral("保存成功")));
        break;
    case TranslateStore::Outcome::EmptyOldText:
        // Nothing was stored: SavePairs refuses the whole list.
        ui->lblMsgEdit->setText(tip(QStringLiteral("第%1行的原文字不能为空，未保存").arg(badRow + 1)));
        break;
    case TranslateStore::Outcome::DuplicateOld:
        ui->lblMsgEdit->setText(tip(QStringLiteral("第%1行的原文字与前面的行重复，未保存").arg(badRow + 1)));
        break;
    case TranslateStore::Outcome::Failed:
        ShowMethodError(QStringLiteral("ExecSql"), error);
        ui->lblMsgEdit->setText(tip(QStringLiteral("保存失败")));
        break;
    }
}
