/*
 * Runs the statistics window: one shared instance reached through Open, a filter panel whose check
 * boxes persist in settings, and four grid views filled by one background run. A click on the
 * statistics button takes a copy of the filter, cancels any earlier run, puts every view into
 * binding with a ticket and hands the query to a worker; when the worker finishes, the stores go
 * back to the views. The views' bound signals then drive the status line, and the receipt and sale
 * views' bound signals redraw their charts from the rows just shown, using the filter of that run.
 */
#include "stats/StatFrm.h"

#include "ui_StatFrm.h"

#include "core/Clock.h"
#include "core/Workers.h"
#include "custom/Translation.h"
#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "masterdata/LookupCombo.h"
#include "receipts/ReceiptState.h"
#include "stats/StatFigures.h"
#include "stats/StatRows.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TaggedMenu.h"

#include <QFutureWatcher>
#include <QKeyEvent>
#include <QMenu>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The one window Open hands out; the destructor clears it so the next Open builds a fresh one.
TfrmStat* g_statWindow = nullptr;

// A check box of the filter panel: its input, the setting that remembers
// it and its state before the user chose one. The dates start ticked (this
// month); the names start unticked, since a name filter ticked with the
// first name of its list counts only a part of the receipts.
struct FilterBox
{
    QCheckBox* box;
    QWidget* input;
    SettingKey key;
    // The state used only when no setting has been saved yet.
    bool ticked;
};

// Both readCheckBoxes and checkBoxClick walk this list, so one entry here wires a filter's setting
// and its input's enabling.
QList<FilterBox> filterBoxes(Ui::TfrmStat* ui)
{
    return {{ui->chkBeginDate, ui->dtpBeginDate, Setting::StatBeginDate, true},
            {ui->chkEndDate, ui->dtpEndDate, Setting::StatEndDate, true},
            {ui->chkPaytype, ui->cbbPaytype, Setting::StatPaytype, false},
            {ui->chkAccountant, ui->cbbAccountant, Setting::StatAccount, false},
            {ui->chkRecheck, ui->cbbRecheck, Setting::StatRecheck, false},
            {ui->chkCashier, ui->cbbCashier, Setting::StatCashier, false}};
}

// An unticked box yields nullopt, meaning no condition, which differs from a ticked box with empty
// text.
std::optional<QString> comboText(const QCheckBox* box, const QComboBox* combo)
{
    if (!box->isChecked())
        return std::nullopt;
    return combo->currentText().trimmed();
}

} // namespace

TfrmStat::TfrmStat(QWidget* parent) : QWidget(parent, Qt::Window), ui(new Ui::TfrmStat)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmStat"));
    // Must run before connectSignals and any views() call: it creates m_detail, which both use.
    setupGrids();
    setupPopupMenu();
    connectSignals();
    ui->pgcStat->setCurrentWidget(ui->tsTimetable);
    ui->chtReceiptTotals->setExportName(QStringLiteral("收款合计图"));
    ui->chtSaleItems->setExportName(QStringLiteral("销量金额图"));
}

TfrmStat::~TfrmStat()
{
    // Tells a run still under way to stop loading, since the window it would fill is going away.
    if (m_cancelRun)
        m_cancelRun->store(true);
    if (g_statWindow == this)
        g_statWindow = nullptr;
    delete ui;
}

TfrmStat* TfrmStat::Open(QWidget* mainWindow)
{
    if (!g_statWindow)
        g_statWindow = new TfrmStat(mainWindow);
    TfrmStat* window = g_statWindow;
    // Centres only a hidden window, so one already shown stays where the user put it.
    if (!window->isVisible() && mainWindow) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(mainWindow->frameGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

TfrmStat* TfrmStat::Instance()
{
    return g_statWindow;
}

DataGrid* TfrmStat::receiptGrid() const
{
    return ui->tvStat_ReceiptMain;
}

DataGrid* TfrmStat::saleGrid() const
{
    return ui->tvStat_Sale;
}

DataGrid* TfrmStat::timetableGrid() const
{
    return ui->tvStat_Timetable;
}

QList<GridView*> TfrmStat::views() const
{
    // The order matters: btnStatClick pairs indexes 0 to 3 with the receipts, lines, sales and
    // timetable plans and stores.
    return {ui->tvStat_ReceiptMain->view(), m_detail, ui->tvStat_Sale->view(), ui->tvStat_Timetable->view()};
}

void TfrmStat::setupGrids()
{
    DataGrid* receipts = ui->tvStat_ReceiptMain;
    receipts->setColumns(StatStore::ReceiptColumns());
    receipts->setKeyField(QStringLiteral("ReceiptNO"));
    receipts->setSummaries({{QStringLiteral("Total"), SummaryKind::Sum, QStringLiteral(",0.00")}});
    // Void receipts, when they are counted, show struck through.
    receipts->view()->setStruckRows(QStringLiteral("Status"),
                                    [](QByteArrayView status) { return !StatusCountsInMoney(status); });
    m_detail = receipts->addDetailView(QStringLiteral("tvStat_ReceiptDetail"), StatStore::DetailColumns(),
                                       QStringLiteral("ReceiptNO"), QStringLiteral("ReceiptNO"));
    ui->tvStat_Sale->setColumns(StatStore::SaleColumns());
    ui->tvStat_Timetable->setColumns(StatStore::TimetableColumns());
}

void TfrmStat::setupPopupMenu()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmStat"));
    // One menu serves all three grids; PopupClick receives the tag of the chosen entry.
    AddTaggedEntries(m_popup, GridLayoutEntries(), [this](int tag) { PopupClick(tag); });
    for (DataGrid* grid : {ui->tvStat_ReceiptMain, ui->tvStat_Sale, ui->tvStat_Timetable})
        grid->setRowMenu(m_popup);
}

void TfrmStat::connectSignals()
{
    for (const FilterBox& f : filterBoxes(ui)) {
        QCheckBox* box = f.box;
        // clicked is not emitted by setChecked, so readCheckBoxes restoring the saved states does
        // not write them back.
        connect(box, &QCheckBox::clicked, this, [this, box] { checkBoxClick(box); });
    }
    connect(ui->chkIncludeVoid, &QCheckBox::clicked, this,
            [this](bool checked) { WriteIniBool(Setting::StatIncludeVoid, checked); });
    connect(ui->btnStat, &QPushButton::clicked, this, &TfrmStat::btnStatClick);
    connect(ui->btnExportReceipt, &QPushButton::clicked, this, &TfrmStat::btnExportReceiptClick);
    connect(ui->btnExportSale, &QPushButton::clicked, this, &TfrmStat::btnExportSaleClick);
    connect(ui->btnExportTimetable, &QPushButton::clicked, this, &TfrmStat::btnExportTimetableClick);
    for (DataGrid* grid : {ui->tvStat_ReceiptMain, ui->tvStat_Sale, ui->tvStat_Timetable})
        connect(grid, &DataGrid::bound, this, &TfrmStat::viewBound);
    connect(m_detail, &GridView::bound, this, &TfrmStat::viewBound);
    connect(ui->tvStat_ReceiptMain, &DataGrid::bound, this, &TfrmStat::updateTotalsChart);
    connect(ui->tvStat_Sale, &DataGrid::bound, this, &TfrmStat::updateSaleChart);
}

// Every showing starts from this month and the current lists (the names
// shown stay); the grids keep the last run's rows.
void TfrmStat::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, such as restoring a minimised window, keep the dates and lists as the
    // user left them.
    if (!event->spontaneous())
        FormShow();
}

void TfrmStat::FormShow()
{
    RestoreGridLayout(views());
    const QDate today = Clock::Today();
    // Begin is the first of this month at midnight; end is now.
    ui->dtpBeginDate->setDateTime(QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    ui->dtpEndDate->setDateTime(Clock::Now());
    readCheckBoxes();
    FillNameCombo(QStringLiteral("tb_Paytype"), ui->cbbPaytype);
    FillNameCombo(QStringLiteral("tb_Accountant"), ui->cbbAccountant);
    FillNameCombo(QStringLiteral("tb_Recheck"), ui->cbbRecheck);
    FillNameCombo(QStringLiteral("tb_Cashier"), ui->cbbCashier);
    ApplyTranslation(this, {ui->tvStat_ReceiptMain->view(), m_detail, ui->tvStat_Sale->view(),
                            ui->tvStat_Timetable->view()});
}

void TfrmStat::readCheckBoxes()
{
    for (const FilterBox& f : filterBoxes(ui)) {
        // The saved state wins; f.ticked applies only when nothing was saved.
        f.box->setChecked(ReadIniBool(f.key, f.ticked));
        f.input->setEnabled(f.box->isChecked());
    }
    ui->chkIncludeVoid->setChecked(ReadIniBool(Setting::StatIncludeVoid, false));
}

void TfrmStat::checkBoxClick(QCheckBox* box)
{
    for (const FilterBox& f : filterBoxes(ui)) {
        if (f.box != box)
            continue;
        // Enables the box's own input and saves its state; a box not in the list changes nothing.
        f.input->setEnabled(box->isChecked());
        WriteIniBool(f.key, box->isChecked());
    }
}

void TfrmStat::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

StatStore::StatFilter TfrmStat::currentFilter() const
{
    StatStore::StatFilter filter;
    // An unticked date leaves that end of the range open.
    if (ui->chkBeginDate->isChecked())
        filter.begin = ui->dtpBeginDate->dateTime();
    if (ui->chkEndDate->isChecked())
        filter.end = ui->dtpEndDate->dateTime();
    filter.paytype = comboText(ui->chkPaytype, ui->cbbPaytype);
    filter.accountant = comboText(ui->chkAccountant, ui->cbbAccountant);
    filter.recheck = comboText(ui->chkRecheck, ui->cbbRecheck);
    filter.cashier = comboText(ui->chkCashier, ui->cbbCashier);
    filter.includeVoid = ui->chkIncludeVoid->isChecked();
    return filter;
}

bool TfrmStat::isRunning() const
{
    for (const GridView* view : views()) {
        if (view->isBinding())
            return true;
    }
    return false;
}

// The run reads and works out the four views' rows on a worker, so the
// window stays usable; a new run makes the one under way stop.
void TfrmStat::btnStatClick()
{
    // Kept so the charts use this run's conditions even if the panel changes before the rows
    // arrive.
    m_lastFilter = currentFilter();
    ui->lblState->setText(QStringLiteral("正在统计……"));
    ui->lblFilterUsed->setText(m_lastFilter.describe());
    ui->tvStat_ReceiptMain->setKeyField(QStringLiteral("ReceiptNO"));
    // The earlier run's finished handler sees its own flag set and drops its result.
    if (m_cancelRun)
        m_cancelRun->store(true);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancelRun = cancel;
    const QList<GridView*> targets = views();
    // The load plans are read here on the GUI thread before the worker starts, in views() order.
    const StatStore::StatPlans plans{targets.at(0)->loadPlan(), targets.at(1)->loadPlan(),
                                     targets.at(2)->loadPlan(), targets.at(3)->loadPlan()};
    QList<quint64> tickets;
    for (GridView* view : targets)
        tickets << view->beginBind();
    auto* watcher = new QFutureWatcher<StatStore::StatRows>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, cancel, targets, tickets] {
        // deleteLater, since the watcher is still emitting this signal.
        watcher->deleteLater();
        if (cancel->load())
            return; // a later run took the views over
        // On failure RunStat returns empty stores along with its errors, so every view still
        // finishes binding and isRunning turns false.
        const StatStore::StatRows rows = watcher->result();
        for (const QString& error : rows.errors)
            ShowMethodError(QStringLiteral("BindCxGrid"), error);
        const std::shared_ptr<GridStore> stores[] = {rows.receipts, rows.lines, rows.sales, rows.timetable};
        // The lines first: new lines make the receipts' tree lay out all its
        // rows again, which costs little before the new receipts are in.
        for (int i : {1, 0, 2, 3})
            targets.at(i)->finishBind({stores[i], QString()}, tickets.at(i));
    });
    // The worker holds its own copies of the database handle, filter, plans and cancel flag, so it
    // needs nothing from the window while it runs.
    watcher->setFuture(QtConcurrent::run(BackgroundWorkers(),
                                         [database = Db::Current(), filter = m_lastFilter, plans, cancel] {
                                             return StatStore::RunStat(*database, filter, plans, cancel.get());
                                         }));
}

void TfrmStat::viewBound()
{
    // Called for each view that finishes; only the last one, when no view is binding any more,
    // reports.
    if (isRunning())
        return;
    const auto result = ui->tvStat_ReceiptMain->view()->result();
    // 0 when the receipt view has no result or no store.
    const int receipts = result && result->store ? result->store->rowCount() : 0;
    ui->lblState->setText(QStringLiteral("共 %1 张收据").arg(receipts));
    emit statFinished();
}

void TfrmStat::updateTotalsChart()
{
    const auto result = ui->tvStat_ReceiptMain->view()->result();
    if (!result || !result->store) {
        ui->chtReceiptTotals->clear();
        return;
    }
    const GridStore& store = *result->store;
    const auto span = StatFigures::DateSpan(store);
    // Unticked dates fall back to the receipts' own span: begin ticked at 2024-03-01 and end
    // unticked ends the chart on the latest receipt date. With no dates and no receipts both stay
    // invalid and Totals returns no points.
    QDate first = m_lastFilter.begin ? m_lastFilter.begin->date() : span ? span->first : QDate();
    QDate last = m_lastFilter.end ? m_lastFilter.end->date() : span ? span->second : QDate();
    ui->chtReceiptTotals->showTotals(StatFigures::Totals(store, first, last));
}

void TfrmStat::updateSaleChart()
{
    const auto result = ui->tvStat_Sale->view()->result();
    if (!result || !result->store) {
        ui->chtSaleItems->clear();
        return;
    }
    // Uses the default cut of the 20 largest items plus "其他".
    ui->chtSaleItems->showItemAmounts(StatFigures::ItemAmounts(*result->store));
}

void TfrmStat::btnExportReceiptClick()
{
    ExportGridToExcel(QStringLiteral("收据统计"), ui->tvStat_ReceiptMain, true);
}

void TfrmStat::btnExportSaleClick()
{
    ExportGridToExcel(QStringLiteral("销量统计"), ui->tvStat_Sale, true);
}

void TfrmStat::btnExportTimetableClick()
{
    ExportGridToExcel(QStringLiteral("排课统计"), ui->tvStat_Timetable, true);
}

void TfrmStat::PopupClick(int tag)
{
    // Expand and Collapse act only on the receipts grid, the one with lines beneath it; the layout
    // tags cover all four views; any other tag does nothing.
    switch (static_cast<GridPopupTag>(tag)) {
    case GridPopupTag::Expand:
        ui->tvStat_ReceiptMain->expandAll();
        break;
    case GridPopupTag::Collapse:
        ui->tvStat_ReceiptMain->collapseAll();
        break;
    case GridPopupTag::SaveLayout:
        SaveGridLayout(views());
        break;
    case GridPopupTag::RestoreLayout:
        RestoreGridLayout(views());
        break;
    default:
        break;
    }
}
