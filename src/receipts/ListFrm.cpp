/*
 * The receipt list window: it reads stored receipts into the grid tvList, optionally within a date
 * range, and acts on the receipt of the focused row through the pop-up menu and a double-click.
 * The constructor runs FormCreate, which sets up the grid, menu, signals and templates and
 * restores the last quick range. The first showing binds the list, restores the layout and starts
 * following database changes. A single-shot timer gathers change notices, and the list is read
 * again only when the database change stamp differs from the one recorded at the last bind. Each
 * receipt action reads the number from the focused row again, checks the user's right and asks for
 * a reason before calling ReceiptListStore or ReceiptVoid; it then either edits the rows in place
 * or binds again.
 */
#include "receipts/ListFrm.h"

#include "ui_ListFrm.h"

#include "core/Clock.h"
#include "custom/Translation.h"
#include "data/ChangeWatcher.h"
#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/Roles.h"
#include "data/Settings.h"
#include "grid/DataGrid.h"
#include "receipts/NumberRegisterFrm.h"
#include "receipts/PrintLogFrm.h"
#include "receipts/ReceiptListStore.h"
#include "receipts/ReceiptState.h"
#include "receipts/ReceiptVoid.h"
#include "widgets/MessageBoxes.h"
#include "widgets/RightCheck.h"
#include "widgets/Showing.h"
#include "widgets/TaggedMenu.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that object,
// so destroying an older list cannot clear a newer one. Instance() returns null when no list is
// registered.
TfrmList* g_listWindow = nullptr;

// Notices of changes that come close together lead to one reading.
constexpr int kFollowDelayMs = 500;

} // namespace

TfrmList::TfrmList(QWidget* parent) : QWidget(parent), ui(new Ui::TfrmList)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmList"));
    MarkTranslationScope(this);
    g_listWindow = this;
    FormCreate();
}

TfrmList::~TfrmList()
{
    if (g_listWindow == this)
        g_listWindow = nullptr;
    delete ui;
}

TfrmList* TfrmList::Instance()
{
    return g_listWindow;
}

DataGrid* TfrmList::grid() const
{
    return ui->tvList;
}

void TfrmList::FormCreate()
{
    setupGrid();
    setupPopupMenu();
    connectSignals();
    setupTemplates();
    const QDateTime now = Clock::Now();
    ui->dtpBeginDate->setDateTime(now);
    ui->dtpEndDate->setDateTime(now);
    // The quick range chosen last time; its button sets the dates and binds.
    const int quick = ReadIniInteger(Setting::QuickSelect, 0);
    // The stored value picks a button by its place in this list. 0 checks "all" and disables the
    // pickers without binding, so reading waits for the first showing. 1 to 3 check that button
    // and run its click, which sets the dates, stores the setting again and binds. Any other value
    // leaves the buttons as the form made them.
    const QList<QRadioButton*> buttons = {ui->rbtnAll, ui->rbtnToday, ui->rbtnLastMonth, ui->rbtnThisMonth};
    if (quick == 0) {
        ui->rbtnAll->setChecked(true);
        setPickersEnabled(false);
    } else if (quick > 0 && quick < buttons.size()) {
        buttons.at(quick)->setChecked(true);
        rbtnAllClick(buttons.at(quick));
    }
}

void TfrmList::setupGrid()
{
    DataGrid* grid = ui->tvList;
    grid->setColumns(ReceiptListStore::ReceiptMainColumns());
    grid->setKeyField(QStringLiteral("ReceiptNO"));
    // A single footer sum over Total, formatted with thousands separators and two decimals.
    grid->setSummaries({{QStringLiteral("Total"), SummaryKind::Sum, QStringLiteral(",0.00")}});
    // A receipt counts in the sums as its state does in money; one that
    // counts in none (a void one) stays listed, struck through.
    grid->view()->setRowWeight(QStringLiteral("Status"), MoneySignOfStatus);
    // The struck-through test is the negation of the same money test, so every receipt left out of
    // the sums is the one shown struck through.
    grid->view()->setStruckRows(QStringLiteral("Status"),
                                [](QByteArrayView status) { return !StatusCountsInMoney(status); });
}

void TfrmList::setupPopupMenu()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmList"));
    // The shared layout entries come first and the receipt entries follow. Every entry reports its
    // tag to PopupClick.
    AddTaggedEntries(
        m_popup,
        GridLayoutEntries() +
            QList<TaggedEntry>{{nullptr, nullptr, 0},
                               {"mniDeleteSelected", "删除选中收据", int(GridPopupTag::DeleteSelected)},
                               {"mniDeleteAll", "删除全部收据", int(GridPopupTag::DeleteAll)},
                               {nullptr, nullptr, 0},
                               {"mniVoid", "作废", int(GridPopupTag::Void)},
                               {"mniUnvoid", "取消作废", int(GridPopupTag::Unvoid)},
                               {nullptr, nullptr, 0},
                               {"mniPrintLog", "打印记录", int(GridPopupTag::PrintLog)},
                               {nullptr, nullptr, 0},
                               {"mniNumberRegister", "收据号登记", int(GridPopupTag::NumberRegister)}},
        [this](int tag) { PopupClick(tag); });
    ui->tvList->setRowMenu(m_popup);
}

void TfrmList::connectSignals()
{
    for (QRadioButton* button : {ui->rbtnAll, ui->rbtnToday, ui->rbtnLastMonth, ui->rbtnThisMonth})
        connect(button, &QRadioButton::clicked, this, [this, button] { rbtnAllClick(button); });
    connect(ui->btnQuery, &QPushButton::clicked, this, &TfrmList::btnQueryClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TfrmList::btnExportClick);
    connect(ui->tvList, &DataGrid::cellDoubleClicked, this, &TfrmList::tvListCellDblClick);
}

// The list lives in its tab for the whole run: it binds, restores the
// layout and applies the interface texts when it is first shown, not at
// every switch between the tabs (that would undo the user's arrangement).
void TfrmList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (TakeFirstShowing(this))
        FormShow();
}

void TfrmList::FormShow()
{
    BindReceiptMain();
    RestoreGridLayout(ui->tvList);
    ApplyTranslation(this, {ui->tvList});
    watchOtherDesks();
}

void TfrmList::watchOtherDesks()
{
    // Reached only from FormShow, which runs on the first showing alone, so the timer and the
    // watcher are made once.
    m_follow = new QTimer(this);
    m_follow->setSingleShot(true);
    m_follow->setInterval(kFollowDelayMs);
    connect(m_follow, &QTimer::timeout, this, &TfrmList::followOtherDesks);
    m_watcher = Db::Current()->watchChanges();
    // Each notice restarts the single-shot timer. A burst of notices less than 500 ms apart
    // therefore ends in one timeout, 500 ms after the last notice.
    connect(m_watcher.get(), &Db::ChangeWatcher::changed, m_follow, qOverload<>(&QTimer::start));
}

// A reading still under way is let finish; one that started after the
// change (the list's own reading after a save here) already shows it.
void TfrmList::followOtherDesks()
{
    // A bind that is still reading is not interrupted; the check is repeated after another delay.
    if (ui->tvList->view()->isBinding()) {
        m_follow->start();
        return;
    }
    // An unchanged stamp means no change has happened since the rows now shown were requested.
    if (Db::ChangeStamp() == m_boundStamp)
        return;
    BindReceiptMain();
}

// "查询" is the window's default button.
void TfrmList::keyPressEvent(QKeyEvent* event)
{
    // Both the main Return key and the keypad Enter key run the query.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnQueryClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmList::setPickersEnabled(bool enabled)
{
    ui->dtpBeginDate->setEnabled(enabled);
    ui->dtpEndDate->setEnabled(enabled);
}

void TfrmList::rbtnAllClick(QRadioButton* sender)
{
    // Tag 0 is "all": the pickers are disabled and the dates are ignored when binding. When
    // QuickRange gives no range, the pickers keep their dates. The tag is stored as the setting
    // that FormCreate reads back.
    const int tag = sender->property("tag").toInt();
    const auto range = ReceiptListStore::QuickRange(tag, Clock::Today());
    setPickersEnabled(tag != 0);
    if (range) {
        ui->dtpBeginDate->setDateTime(range->begin);
        ui->dtpEndDate->setDateTime(range->end);
    }
    WriteIniInteger(Setting::QuickSelect, tag);
    BindReceiptMain();
}

void TfrmList::BindReceiptMain()
{
    ui->tvList->setKeyField(QStringLiteral("ReceiptNO"));
    std::optional<ReceiptListStore::DateRange> range;
    // Only a checked quick range or custom dates give a range; with "all" the statement has no
    // date bounds.
    if (!ui->rbtnAll->isChecked())
        range = ReceiptListStore::DateRange{ui->dtpBeginDate->dateTime(), ui->dtpEndDate->dateTime()};
    const ReceiptListStore::Statement statement = ReceiptListStore::ListStatement(range);
    // The stamp is taken before the background read starts. A change that arrives during the read
    // therefore leaves a different stamp, and followOtherDesks reads the list again.
    m_boundStamp = Db::ChangeStamp();
    BindCxGrid(ui->tvList, statement.sql, statement.params);
}

void TfrmList::btnQueryClick()
{
    BindReceiptMain();
}

void TfrmList::btnExportClick()
{
    ExportGridToExcel(windowTitle(), ui->tvList, true);
}

QString TfrmList::currentReceiptNo() const
{
    // A negative focused row means no row has focus. GridKeyValue then reads the ReceiptNO key
    // field, which setupGrid and BindReceiptMain set.
    if (ui->tvList->view()->focusedRow() < 0)
        return QString();
    return GridKeyValue(ui->tvList);
}

void TfrmList::tvListCellDblClick()
{
    // The right is checked first, so a user without it gets no message about void receipts either.
    if (!CheckRight(CurrentUser, Right::CorrectReceipt))
        return;
    const QString receiptNo = currentReceiptNo();
    if (receiptNo.isEmpty())
        return;
    if (ReceiptVoid::IsVoid(receiptNo)) {
        ShowInfo(QStringLiteral("收据“%1”已作废，不能修改。").arg(receiptNo));
        return;
    }
    emit openReceiptRequested(receiptNo);
}

void TfrmList::PopupClick(int tag)
{
    // The layout tags and the receipt tags share one switch; a tag that matches no case does
    // nothing.
    switch (static_cast<GridPopupTag>(tag)) {
    case GridPopupTag::Expand:
        ui->tvList->expandAll();
        break;
    case GridPopupTag::Collapse:
        ui->tvList->collapseAll();
        break;
    case GridPopupTag::SaveLayout:
        SaveGridLayout(ui->tvList);
        break;
    case GridPopupTag::RestoreLayout:
        RestoreGridLayout(ui->tvList);
        break;
    case GridPopupTag::DeleteSelected:
        deleteSelectedClick();
        break;
    case GridPopupTag::DeleteAll:
        deleteAllClick();
        break;
    case GridPopupTag::Void:
        voidClick(true);
        break;
    case GridPopupTag::Unvoid:
        voidClick(false);
        break;
    case GridPopupTag::PrintLog:
        printLogClick();
        break;
    case GridPopupTag::NumberRegister:
        TfrmNumberRegister::ShowInstance(window());
        break;
    }
}

// Deleting is for administrators, who are asked first; the answer carries
// the reason the log keeps (it may be empty).
std::optional<QString> TfrmList::adminConfirms(const QString& question)
{
    if (!CheckRight(CurrentUser, Right::DeleteReceipts))
        return std::nullopt;
    // The false flag goes with the optional prompt: an empty reason still confirms. A missing
    // right yields nullopt, which callers treat like a cancelled question.
    return AskReason(
        {MessageTitle(MessageKind::Confirm), question, QStringLiteral("删除原因（可不填）："), false});
}

void TfrmList::deleteSelectedClick()
{
    // An empty reason string still deletes; only a missing answer stops the deletion.
    if (const std::optional<QString> reason = adminConfirms(ConfirmDeleteOneText()))
        DeleteReceiptMainByNO(*reason);
}

void TfrmList::deleteAllClick()
{
    if (const std::optional<QString> reason = adminConfirms(ConfirmDeleteAllText()))
        DeleteAllReceipts(*reason);
}

// The highlighted receipt as the void question shows it.
QString TfrmList::receiptSummary() const
{
    const GridView* view = ui->tvList->view();
    // Reached only after currentReceiptNo() found a receipt, so the row is not negative when it is
    // cast to quint32. Each field gives one "caption：text" line, and the lines are joined with
    // '\r' like the rest of the question text.
    const qint64 row = view->focusedRow();
    QStringList lines;
    for (const char* field : {"ReceiptNO", "ReceiptDate", "StudentName", "Total"}) {
        const int column = view->columnOfField(QLatin1String(field));
        lines << view->columnCaption(column) + QStringLiteral("：") + view->text(quint32(row), column);
    }
    return lines.join(QLatin1Char('\r'));
}

// Why, by whom and when the receipt was voided, for the question that takes it back.
QString TfrmList::voidSummary(const QString& receiptNo) const
{
    const std::optional<ReceiptVoid::VoidRecord> record = ReceiptVoid::ReadVoid(receiptNo);
    // With no void record the question shows the receipt summary alone.
    if (!record)
        return QString();
    return QStringLiteral("\r\r作废原因：%1\r作废人：%2\r作废时间：%3")
        .arg(record->reason, record->by, record->when);
}

void TfrmList::voidClick(bool voiding)
{
    if (!CheckRight(CurrentUser, voiding ? Right::VoidReceipt : Right::UnvoidReceipt))
        return;
    const QString receiptNo = currentReceiptNo();
    if (receiptNo.isEmpty()) {
        ShowInfo(voiding ? QStringLiteral("请先选择要作废的收据")
                         : QStringLiteral("请先选择要取消作废的收据"));
        return;
    }
    // Asking for the state the receipt already has only informs: voiding a receipt that is already
    // void, or taking back a void from one that is not.
    if (ReceiptVoid::IsVoid(receiptNo) == voiding) {
        ShowInfo((voiding ? QStringLiteral("收据“%1”已经作废。") : QStringLiteral("收据“%1”没有作废。"))
                     .arg(receiptNo));
        return;
    }
    // Both questions require a reason (true), unlike deleting, and name their confirm buttons with
    // keyboard accelerators.
    const ReasonQuestion question =
        voiding ? ReasonQuestion{QStringLiteral("作废收据"),
                                 QStringLiteral("确定要作废这张收据吗？\r\r") + receiptSummary() +
                                     QStringLiteral(
                                         "\r\r作废的收据仍保留在记录中，不计入合计和统计，不能再修改。"),
                                 QStringLiteral("作废原因（必填）："),
                                 true,
                                 QStringLiteral("作废(&V)"),
                                 QStringLiteral("取消")}
                : ReasonQuestion{QStringLiteral("取消作废"),
                                 QStringLiteral("确定要取消作废这张收据吗？\r\r") + receiptSummary() +
                                     voidSummary(receiptNo),
                                 QStringLiteral("取消作废的原因（必填）："),
                                 true,
                                 QStringLiteral("取消作废(&U)"),
                                 QStringLiteral("取消")};
    const std::optional<QString> reason = AskReason(question);
    if (!reason)
        return;
    QString error;
    const bool ok = voiding ? ReceiptVoid::VoidReceipt(receiptNo, *reason, CurrentUser, &error)
                            : ReceiptVoid::UnvoidReceipt(receiptNo, *reason, CurrentUser, &error);
    // On failure the list is left as it was. On success it is read again, so the strike-through
    // and the sums reflect the new state.
    if (!ok) {
        ShowError(error);
        return;
    }
    BindReceiptMain();
}

void TfrmList::printLogClick()
{
    const QString receiptNo = currentReceiptNo();
    if (receiptNo.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择收据"));
        return;
    }
    // A modal dialog on the stack, destroyed when exec() returns.
    TfrmPrintLog log(receiptNo, this);
    log.exec();
}

void TfrmList::DeleteReceiptMainByNO(const QString& reason)
{
    // The number is taken from the focused row again: with no data row in
    // focus (none shown, or a group row) nothing is deleted.
    const QString receiptNo = currentReceiptNo();
    if (receiptNo.isEmpty())
        return;
    bool found = false;
    QString error;
    // On failure the error is shown and the row stays listed.
    if (!ReceiptListStore::DeleteReceipt(receiptNo, CurrentUser, reason, &found, &error)) {
        ShowMethodError(QStringLiteral("DeleteReceiptMainByNO"), error);
        return;
    }
    // Only the rows with that key are removed; the list is not read again.
    ui->tvList->view()->removeRowsWithKey(receiptNo);
}

void TfrmList::DeleteReceiptDetailByNO(const QString& reason)
{
    QString error;
    // A failure that reports no error text shows nothing.
    if (!ReceiptListStore::DeleteReceiptDetail(currentReceiptNo(), CurrentUser, reason, &error) &&
        !error.isEmpty())
        ShowMethodError(QStringLiteral("ExecSql"), error);
}

void TfrmList::DeleteAllReceipts(const QString& reason)
{
    QString error;
    if (!ReceiptListStore::DeleteAllReceipts(CurrentUser, reason, &error)) {
        ShowMethodError(QStringLiteral("DeleteAllReceipts"), error);
        return;
    }
    // The old rows go at once, because the background bind shows new rows only when they have been
    // read.
    ui->tvList->view()->clearRows();
    BindReceiptMain();
}
