/*
 * Builds the window that shows the receipt-number register: two date edits and three buttons above
 * three grids on tabs, with a label for the totals. A query takes each grid's load plan and starts
 * a bind on each view, then reads the register and arranges all three stores on a background
 * worker. When the worker finishes, the handler swaps in the new register and hands each store to
 * its view with that view's ticket. Each query has its own shared atomic flag, so a newer query or
 * the window's destruction makes an older result be dropped. Printing works from the register last
 * shown, so it needs a query that has succeeded.
 */
#include "receipts/NumberRegisterFrm.h"

#include "core/Clock.h"
#include "core/Workers.h"
#include "data/Database.h"
#include "grid/DataGrid.h"
#include "grid/GridLoader.h"
#include "receipts/ReceiptPrint.h"
#include "report/PreviewFrm.h"
#include "widgets/KeptWindow.h"
#include "widgets/MessageBoxes.h"

#include <QDateEdit>
#include <QFutureWatcher>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString kTitle = QStringLiteral("收据号登记");

// QPointer turns null once the window is destroyed, so a dangling pointer is never handed to
// ShowKeptWindow.
QPointer<TfrmNumberRegister> g_numberRegisterWindow;

/// What a query brings back: the register and the three views' rows.
struct Worked
{
    // Left null when Read fails; error then holds the reason and the three load results stay
    // default.
    std::shared_ptr<const NumberRegister::Register> reg;
    GridLoadResult numbers, ranges, outside;
    QString error;
};

// Gives the grid and its inner view the same object name, then sets its columns.
DataGrid* grid(QWidget* parent, const char* name, const QList<GridColumnSpec>& columns)
{
    auto* g = new DataGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->view()->setObjectName(QLatin1String(name));
    g->setColumns(columns);
    return g;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Shows dates as yyyy-MM-dd and offers a calendar popup instead of spinning day by day.
QDateEdit* dateEdit(QWidget* parent, const char* name, const QDate& date)
{
    auto* d = new QDateEdit(date, parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

// m_register starts as an empty Register, so shown() and btnPrintClick can dereference it before
// any query has run.
TfrmNumberRegister::TfrmNumberRegister(QWidget* parent)
    : QWidget(parent, Qt::Window), m_register(std::make_shared<NumberRegister::Register>())
{
    setObjectName(QStringLiteral("frmNumberRegister"));
    setWindowTitle(kTitle);
    setupUi();
    connectSignals();
    resize(1100, 700);
}

TfrmNumberRegister::~TfrmNumberRegister()
{
    // Marks a query still under way as canceled, so its result is dropped.
    if (m_cancel)
        m_cancel->store(true);
}

TfrmNumberRegister* TfrmNumberRegister::ShowInstance(QWidget* owner)
{
    return ShowKeptWindow(g_numberRegisterWindow, owner);
}

void TfrmNumberRegister::setupUi()
{
    const QDate today = Clock::Today();
    auto* filter = new QGroupBox(QStringLiteral("查询"), this);
    filter->setObjectName(QStringLiteral("grpQuery"));
    // The default range runs from the first of the current month to today: on the 17th it covers
    // days 1 to 17.
    m_begin = dateEdit(filter, "dtpBeginDate", QDate(today.year(), today.month(), 1));
    m_end = dateEdit(filter, "dtpEndDate", today);
    m_query = button(filter, "btnQuery", QStringLiteral("查询"));
    m_export = button(filter, "btnExport", QStringLiteral("导出"));
    m_print = button(filter, "btnPrint", QStringLiteral("打印"));
    m_totals = new QLabel(filter);
    m_totals->setObjectName(QStringLiteral("lblTotals"));
    auto* row = new QHBoxLayout(filter);
    row->addWidget(new QLabel(QStringLiteral("起始日期"), filter));
    row->addWidget(m_begin);
    row->addWidget(new QLabel(QStringLiteral("结束日期"), filter));
    row->addWidget(m_end);
    row->addWidget(m_query);
    row->addWidget(m_export);
    row->addWidget(m_print);
    row->addSpacing(16);
    row->addWidget(m_totals, 1);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pgcRegister"));
    m_numbers = grid(m_tabs, "tvList", NumberRegister::NumberColumns());
    // Sums Count rather than counting rows, so a run of missing numbers adds every number it
    // stands for: a run of 3 adds 3.
    m_numbers->setSummaries({{QStringLiteral("Count"), SummaryKind::Sum, QString()}});
    m_ranges = grid(m_tabs, "tvRange", NumberRegister::RangeColumns());
    QList<GridSummaryField> sums;
    // The range tab totals each of the four per-state counts.
    for (const char* field : {"Issued", "Voided", "Deleted", "Missing"})
        sums.append({QLatin1String(field), SummaryKind::Sum, QString()});
    m_ranges->setSummaries(sums);
    m_outside = grid(m_tabs, "tvOther", NumberRegister::OutsideColumns());
    m_tabs->addTab(m_numbers, QStringLiteral("号码明细"));
    m_tabs->addTab(m_ranges, QStringLiteral("号段"));
    m_tabs->addTab(m_outside, QStringLiteral("方案外号码"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addWidget(m_tabs, 1);
}

void TfrmNumberRegister::connectSignals()
{
    connect(m_query, &QPushButton::clicked, this, &TfrmNumberRegister::btnQueryClick);
    connect(m_export, &QPushButton::clicked, this, &TfrmNumberRegister::btnExportClick);
    connect(m_print, &QPushButton::clicked, this, &TfrmNumberRegister::btnPrintClick);
}

void TfrmNumberRegister::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window; every other key goes to QWidget.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The register is read and worked out on a worker, rows and all, so the
// window stays usable; a new query makes the one under way stop mattering.
void TfrmNumberRegister::btnQueryClick()
{
    // Makes the query already under way stop mattering before this one starts.
    if (m_cancel)
        m_cancel->store(true);
    // The handler captures this flag by value and not m_cancel, which the next query replaces, so
    // each handler checks only its own query.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    m_totals->setText(QStringLiteral("正在查询……"));
    const QList<GridView*> views = {m_numbers->view(), m_ranges->view(), m_outside->view()};
    // Plans are taken here on the GUI thread, before the worker runs, because the worker builds
    // each store in its view's columns.
    const QList<GridLoadPlan> plans = {views.at(0)->loadPlan(), views.at(1)->loadPlan(),
                                       views.at(2)->loadPlan()};
    QList<quint64> tickets;
    // Each view's ticket from beginBind goes back to it in finishBind with the store built for it.
    for (GridView* view : views)
        tickets << view->beginBind();
    auto* watcher = new QFutureWatcher<Worked>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, cancel, views, tickets] {
        // deleteLater comes first so the watcher is freed on every return path, including a
        // canceled or failed query.
        watcher->deleteLater();
        if (cancel->load())
            return;
        const Worked worked = watcher->result();
        if (!worked.error.isEmpty()) {
            // On failure the previous register stays in m_register, so shown() and printing keep
            // the last good result.
            m_totals->clear();
            ShowMethodError(QStringLiteral("NumberRegister"), worked.error);
            return;
        }
        // The register is swapped before the views are filled and queried() is emitted, so shown()
        // already matches the rows.
        m_register = worked.reg;
        views.at(0)->finishBind(worked.numbers, tickets.at(0));
        views.at(1)->finishBind(worked.ranges, tickets.at(1));
        views.at(2)->finishBind(worked.outside, tickets.at(2));
        m_totals->setText(m_register->totalsText());
        emit queried();
    });
    watcher->setFuture(
        QtConcurrent::run(BackgroundWorkers(), [database = Db::Current(), from = m_begin->date(),
                                                to = m_end->date(), plans] {
            Worked w;
            auto reg = std::make_shared<NumberRegister::Register>();
            if (!NumberRegister::Read(*database, from, to, reg.get(), &w.error))
                return w;
            // Arranges each store by its view's plan on the worker, before it is returned.
            const auto arranged = [](std::shared_ptr<GridStore> store, const GridLoadPlan& plan) {
                ArrangeLoadedStore(*store, plan);
                return GridLoadResult{std::move(store), QString()};
            };
            w.numbers = arranged(NumberRegister::NumberStore(*reg, plans.at(0).columns), plans.at(0));
            w.ranges = arranged(NumberRegister::RangeStore(*reg, plans.at(1).columns), plans.at(1));
            w.outside = arranged(NumberRegister::OutsideStore(*reg, plans.at(2).columns), plans.at(2));
            // Moved last, after the three stores have been built from *reg.
            w.reg = std::move(reg);
            return w;
        }));
}

void TfrmNumberRegister::btnExportClick()
{
    // The cast yields null when no DataGrid is shown, and nothing is exported then.
    auto* shown = qobject_cast<DataGrid*>(m_tabs->currentWidget());
    if (shown)
        ExportGridToExcel(kTitle, shown, true);
}

void TfrmNumberRegister::btnPrintClick()
{
    // A Register made by default has an invalid from date, so this stops printing until a query
    // has succeeded.
    if (!m_register->from.isValid()) {
        ShowInfo(QStringLiteral("请先查询"));
        return;
    }
    QString error;
    const std::optional<ReceiptPrint::PreparedReport> prepared = ReceiptPrint::PrepareReport(
        NumberRegister::TemplateFile(), NumberRegister::PrintData(*m_register), &error);
    if (!prepared) {
        ShowError(error);
        return;
    }
    // The preview runs modally through exec and shows the prepared pages with the warnings
    // PrepareReport gave.
    report::TfrmPreview preview(prepared->pages, kTitle, prepared->warnings, this);
    preview.exec();
}
