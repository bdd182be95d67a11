/*
 * Drives the receipt statistics window through its widgets, on the rows StatFixture inserts into a
 * fresh temporary program folder for each test. init installs the folder, an administrator, the
 * fixture and a shell opener that only records paths. cleanup fails the test if any error message
 * was recorded. Most tests show a window, set the condition boxes with untickAllBut and start a
 * run with runStat. They then read the grids through shownKeys, row counts or footers. File
 * dialogs and shell opening are redirected to hooks, so exports and chart images land in the
 * temporary folder and opened paths collect in g_opened.
 */
#include "StatFixture.h"
#include "WidgetTestSupport.h"

#include "app/MainFrm.h"
#include "core/Shell.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "grid/DataGrid.h"
#include "grid/GridModel.h"
#include "grid/GridTreeView.h"
#include "spreadsheet/WorkbookReader.h"
#include "stats/StatChart.h"
#include "stats/StatFrm.h"

#include <QAction>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

// Paths handed to the shell opener since init cleared the list; exportsCarryTheirNames expects
// exactly the exported file here.
QStringList g_opened;
void recordOpen(const QString& target)
{
    g_opened << target;
}

// Object names of the six condition boxes. chkIncludeVoid is not among them, so untickAllBut never
// changes it.
const char* const kBoxes[] = {"chkBeginDate",  "chkEndDate", "chkPaytype",
                              "chkAccountant", "chkRecheck", "chkCashier"};

// Returns the ReceiptNO text of every row in the view's current result, in the view's own order.
// Tests can therefore check the newest-first order as well as which receipts are present.
QStringList shownKeys(const DataGrid* grid)
{
    QStringList out;
    const GridView* view = grid->view();
    const int column = view->columnOfField(QStringLiteral("ReceiptNO"));
    for (quint32 row : view->result()->rows)
        out << view->text(row, column);
    return out;
}

} // namespace

class TestStatFrm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void mainMenuOpensOneModelessWindow();
    void showingResetsPickersAndReadsRememberedBoxes();
    void firstUseCountsEveryReceiptOfTheMonth();
    void clickingABoxRemembersIt();
    void statRunsTheTickedConditions();
    void endAtNowLeavesLaterReceiptsOut();
    void aNewRunTakesOverFromOneUnderWay();
    void aFailedStatementIsReportedOnce();
    void popupExpandsAndKeepsFourLayouts();
    void exportsCarryTheirNames_data();
    void exportsCarryTheirNames();
    void chartsShowExactAmountsAndSaveAsPng();
    void saleChartOfThousandsOfItems();
    void voidReceiptsOnlyWhenTheBoxSaysSo();

private:
    // Builds a window of its own, not the one TfrmMain reaches through Instance, and shows it so
    // the work done on showing runs before the test looks at it.
    std::unique_ptr<TfrmStat> showStat();
    void untickAllBut(TfrmStat* stat, const QStringList& keep);
    void runStat(TfrmStat* stat);
    // Finds a child widget by object name. A missing one is logged by name and null is returned,
    // so a misspelt name shows in the log before the caller uses the pointer.
    template <typename T> T* child(QWidget* w, const char* name)
    {
        T* found = w->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qWarning() << "missing" << name;
        return found;
    }

    // Both are recreated in init. cleanup releases the recorder before the folder.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestStatFrm::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(m_folder->isValid());
    m_messages = std::make_unique<MessageRecorder>();
    // Every test runs as this administrator.
    CurrentUser.Realname = QStringLiteral("系统管理员");
    CurrentUser.Power = kRoleAdmin;
    QVERIFY(StatFixture::Insert());
    g_opened.clear();
    // Shell opens go to recordOpen until cleanup installs the null opener again.
    SetShellOpener(recordOpen);
}

void TestStatFrm::cleanup()
{
    SetShellOpener(nullptr);
    // Any error message left in the recorder fails the test and prints all of them. This is why
    // aFailedStatementIsReportedOnce clears the one it expects.
    QVERIFY2(m_messages->texts(MessageKind::Error).isEmpty(),
             qPrintable(m_messages->texts(MessageKind::Error).join('\n')));
    m_messages.reset();
    m_folder.reset();
}

std::unique_ptr<TfrmStat> TestStatFrm::showStat()
{
    auto stat = std::make_unique<TfrmStat>();
    stat->resize(1280, 800);
    stat->show();
    return stat;
}

// Clicks each condition box whose state differs from its membership in keep, so each box ends
// ticked exactly when it is named there. Clicking, rather than calling setChecked, lets the
// window's own handlers run; clickingABoxRemembersIt shows that these write the state to
// Config.ini and enable or disable the matching drop-down.
void TestStatFrm::untickAllBut(TfrmStat* stat, const QStringList& keep)
{
    for (const char* name : kBoxes) {
        auto* box = child<QCheckBox>(stat, name);
        if (box->isChecked() != keep.contains(QLatin1String(name)))
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    }
}

void TestStatFrm::runStat(TfrmStat* stat)
{
    // The spy is attached before the click, so a run that ends at once is still counted. The wait
    // allows up to twenty seconds.
    QSignalSpy finished(stat, &TfrmStat::statFinished);
    QTest::mouseClick(child<QPushButton>(stat, "btnStat"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 20000);
}

void TestStatFrm::mainMenuOpensOneModelessWindow()
{
    TfrmMain main;
    main.resize(1000, 700);
    main.move(100, 80);
    main.show();
    QAction* entry = main.menuAction(QStringLiteral("mniStat"));
    QVERIFY(entry->isEnabled());
    entry->trigger();
    TfrmStat* stat = TfrmStat::Instance();
    QVERIFY(stat);
    QVERIFY(stat->isVisible());
    QVERIFY(!stat->isModal());
    // The window has the main window as parent, yet it is not modal.
    QCOMPARE(stat->parentWidget(), &main);
    QCOMPARE(stat->windowTitle(), QStringLiteral("收据统计"));
    QCOMPARE(child<QTabWidget>(stat, "pgcStat")->tabText(child<QTabWidget>(stat, "pgcStat")->currentIndex()),
             QStringLiteral("排课统计"));
    // The window's centre must lie within 8 pixels, in Manhattan distance, of the main window's
    // centre. The failure message gives both geometries.
    QVERIFY2((stat->frameGeometry().center() - main.frameGeometry().center()).manhattanLength() <= 8,
             qPrintable(QStringLiteral("%1,%2 %3x%4 / %5,%6 %7x%8")
                            .arg(stat->x())
                            .arg(stat->y())
                            .arg(stat->width())
                            .arg(stat->height())
                            .arg(main.x())
                            .arg(main.y())
                            .arg(main.width())
                            .arg(main.height())));
    SaveScreenshot(stat, QStringLiteral("statfrm-opened"));

    // Escape only hides the window. The second trigger gets the same pointer back from Instance.
    QTest::keyClick(stat, Qt::Key_Escape);
    QVERIFY(!stat->isVisible());
    entry->trigger(); // the same window again
    QCOMPARE(TfrmStat::Instance(), stat);
    QVERIFY(stat->isVisible());
}

void TestStatFrm::showingResetsPickersAndReadsRememberedBoxes()
{
    // A remembered state is kept, ticked or not.
    QVERIFY(WriteIniBool(QStringLiteral("Main"), QStringLiteral("StatEndDate"), false, kConfigIni));
    QVERIFY(WriteIniBool(QStringLiteral("Main"), QStringLiteral("StatPaytype"), true, kConfigIni));
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Accountant (Name) values ('乙会计'), ('甲会计')")));
    auto stat = showStat();
    // Expected: chkBeginDate is ticked by default with nothing stored, chkEndDate is unticked
    // because false is stored, chkPaytype is ticked because true is stored, and the others keep
    // their unticked default.
    for (const char* name : kBoxes) {
        const QByteArray box(name);
        QCOMPARE(child<QCheckBox>(stat.get(), name)->isChecked(),
                 box == "chkBeginDate" || box == "chkPaytype");
    }
    // A drop-down is enabled only while its box is ticked.
    QVERIFY(!child<QComboBox>(stat.get(), "cbbAccountant")->isEnabled());
    QVERIFY(child<QComboBox>(stat.get(), "cbbPaytype")->isEnabled());

    auto* begin = child<QDateTimeEdit>(stat.get(), "dtpBeginDate");
    auto* end = child<QDateTimeEdit>(stat.get(), "dtpEndDate");
    const QDate today = QDate::currentDate();
    QCOMPARE(begin->dateTime(), QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    // The end picker holds the time of showing, within five seconds.
    QVERIFY(qAbs(end->dateTime().secsTo(QDateTime::currentDateTime())) <= 5);

    // Names in pinyin order, the first one chosen; an empty list leaves an empty text.
    auto* accountants = child<QComboBox>(stat.get(), "cbbAccountant");
    QCOMPARE(accountants->count(), 2);
    QCOMPARE(accountants->currentText(), QStringLiteral("甲会计"));
    QCOMPARE(child<QComboBox>(stat.get(), "cbbCashier")->currentText(), QString());

    // Every showing starts again from this month and now; the lists are
    // read again, and the names the boxes show stay.
    begin->setDateTime(QDateTime(QDate(2001, 1, 1), QTime(8, 0)));
    accountants->setEditText(QStringLiteral("手写"));
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Accountant (Name) values ('丙会计')")));
    stat->hide();
    stat->show();
    QCOMPARE(begin->dateTime(), QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    QCOMPARE(accountants->count(), 3);
    // Text typed by hand survives the reload even though it is not a list entry.
    QCOMPARE(accountants->currentText(), QStringLiteral("手写"));
    accountants->setCurrentIndex(accountants->findText(QStringLiteral("乙会计")));
    stat->hide();
    stat->show();
    // An entry chosen from the list is also kept across a hide and show.
    QCOMPARE(accountants->currentText(), QStringLiteral("乙会计"));
}

// On a new installation (no Config.ini) "统计" counts every receipt of this
// month, whatever its payment type and staff; the line under the panel says
// which conditions were used, and follows a ticked name.
void TestStatFrm::firstUseCountsEveryReceiptOfTheMonth()
{
    // The fresh folder has no Config.ini, so the boxes show their defaults: both dates ticked,
    // everything else off.
    QVERIFY(!QFile::exists(DataPath(QStringLiteral("Config.ini"))));
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Paytype (Name) values ('现金'), ('微信')")));
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Accountant (Name) values ('甲会计')")));
    const QDate today = QDate::currentDate();
    // One minute before now, but never before the first of the month. Both receipts therefore stay
    // inside the default range, even in the first minute of a month.
    const QString now = DateTimeToText(std::max(QDateTime::currentDateTime().addSecs(-60),
                                                QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0))));
    for (const auto& [no, paytype, total] : {std::tuple{"M1", "现金", "2750.90"}, {"M2", "微信", "1430.50"}})
        QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Paytype, Accountant, "
                                       "Recheck, Cashier, Total) values (?, ?, ?, '', '', '', ?)"),
                        {QString::fromLatin1(no), now, QString::fromUtf8(paytype), QString::fromLatin1(total)}));
    auto stat = showStat();
    for (const char* name : kBoxes) {
        const QByteArray box(name);
        QCOMPARE(child<QCheckBox>(stat.get(), name)->isChecked(), box == "chkBeginDate" || box == "chkEndDate");
    }
    runStat(stat.get());
    QStringList shown = shownKeys(stat->receiptGrid());
    shown.sort();
    QCOMPARE(shown, (QStringList{"M1", "M2"}));
    // 2750.90 + 1430.50 = 4181.40, shown with a thousands separator.
    QCOMPARE(stat->receiptGrid()->view()->footerText(QStringLiteral("Total")), QStringLiteral("4,181.40"));
    const QString used = child<QLabel>(stat.get(), "lblFilterUsed")->text();
    // The label names only the ticked conditions: both dates, and no payment type.
    QVERIFY2(used.contains(QStringLiteral("起始日期")) && used.contains(QStringLiteral("结束日期")) &&
                 !used.contains(QStringLiteral("付款方式")),
             qPrintable(used));

    untickAllBut(stat.get(), {"chkBeginDate", "chkEndDate", "chkPaytype"});
    child<QComboBox>(stat.get(), "cbbPaytype")->setEditText(QStringLiteral("微信"));
    runStat(stat.get());
    QCOMPARE(shownKeys(stat->receiptGrid()), QStringList{"M2"});
    // The ticked payment type is appended after the date conditions with a full-width semicolon.
    QVERIFY(child<QLabel>(stat.get(), "lblFilterUsed")->text().endsWith(QStringLiteral("；付款方式 = 微信")));

    untickAllBut(stat.get(), {"chkCashier"});
    // With only the cashier ticked and its text empty, the condition matches receipts with an
    // empty Cashier. Only M1 and M2 are counted, and both were inserted that way.
    child<QComboBox>(stat.get(), "cbbCashier")->setEditText(QString());
    runStat(stat.get());
    QCOMPARE(shownKeys(stat->receiptGrid()).size(), 2);
    // The label then holds that single condition, worded as empty.
    QCOMPARE(child<QLabel>(stat.get(), "lblFilterUsed")->text(), QStringLiteral("所用条件：出纳老师 为空"));
    SaveScreenshot(stat.get(), QStringLiteral("statfrm-first-use"));
}

void TestStatFrm::clickingABoxRemembersIt()
{
    auto stat = showStat();
    // Ticking every box writes StatCashier as 1 at once, before any run.
    untickAllBut(stat.get(), {"chkBeginDate", "chkEndDate", "chkPaytype", "chkAccountant", "chkRecheck",
                              "chkCashier"});
    QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("StatCashier"), QString(), kConfigIni),
             QStringLiteral("1"));
    untickAllBut(stat.get(), {"chkBeginDate", "chkEndDate", "chkPaytype", "chkAccountant", "chkRecheck"});
    QVERIFY(!child<QComboBox>(stat.get(), "cbbCashier")->isEnabled());
    QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("StatCashier"), QString(), kConfigIni),
             QStringLiteral("0"));
    // Clicking chkCashier again enables its drop-down and writes 1 back.
    QTest::mouseClick(child<QCheckBox>(stat.get(), "chkCashier"), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(child<QComboBox>(stat.get(), "cbbCashier")->isEnabled());
    QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("StatCashier"), QString(), kConfigIni),
             QStringLiteral("1"));
}

void TestStatFrm::statRunsTheTickedConditions()
{
    auto stat = showStat();
    untickAllBut(stat.get(), {"chkPaytype"});
    child<QComboBox>(stat.get(), "cbbPaytype")->setEditText(QStringLiteral(" 现金 ")); // used trimmed
    runStat(stat.get());

    QStringList receipts = shownKeys(stat->receiptGrid());
    QCOMPARE(receipts, (QStringList{"R4", "R3", "R6", "R1"})); // newest first
    QCOMPARE(stat->receiptGrid()->view()->footerText(QStringLiteral("Total")),
             QStringLiteral("70,000,030.34")); // R1 20.10 + R3 0.30 + R4 0 + R6 70,000,009.94
    // Beneath R6 its three lines.
    GridModel* model = stat->receiptGrid()->model();
    // Row 2 of the model is R6 in the newest-first order R4, R3, R6, R1.
    const QModelIndex r6 = model->index(2, 0);
    QVERIFY(model->rowCount(r6) > 0);
    GridView* receiptView = stat->receiptGrid()->view();
    // detailRows is indexed by master row: R6 has three lines and R4 has none.
    QCOMPARE(receiptView->detailRows(2).size(), size_t(3));
    QCOMPARE(receiptView->detailRows(0).size(), size_t(0)); // R4 has no lines
    // One timetable row per line: R1 has two, R3 one and R6 three.
    QCOMPARE(stat->timetableGrid()->view()->visibleRowCount(), 6);
    QCOMPARE(stat->saleGrid()->view()->visibleRowCount(), 4); // P2 at two prices
    QVERIFY(m_messages->isEmpty());

    // A drop-down text with wildcards matches only itself.
    untickAllBut(stat.get(), {"chkAccountant"});
    // The percent sign is taken literally, so only R3, whose accountant is written with it,
    // matches.
    child<QComboBox>(stat.get(), "cbbAccountant")->setEditText(QStringLiteral("会计%"));
    runStat(stat.get());
    QCOMPARE(shownKeys(stat->receiptGrid()), QStringList{"R3"});
}

void TestStatFrm::endAtNowLeavesLaterReceiptsOut()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The LATER receipt at 23:59:59 must fall after now, so the test skips when the clock is
    // already past 23:58.
    if (now.time() > QTime(23, 58))
        QSKIP("too close to midnight for a receipt later today");
    const auto add = [](const QString& no, const QDateTime& when) {
        QVERIFY(ExecSql(
            QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Total) values (?, ?, 1)"),
            {no, DateTimeToText(when)}));
    };
    // One minute ago, held at today's midnight or later so the receipt is dated today.
    add(QStringLiteral("EARLIER"), std::max(now.addSecs(-60), QDateTime(now.date(), QTime(0, 0))));
    add(QStringLiteral("LATER"), QDateTime(now.date(), QTime(23, 59, 59)));
    auto stat = showStat();
    untickAllBut(stat.get(), {"chkBeginDate", "chkEndDate"});
    // The end picker took the time of showing, so a receipt later today falls outside the range.
    runStat(stat.get());
    const QStringList shown = shownKeys(stat->receiptGrid());
    QVERIFY(shown.contains(QStringLiteral("EARLIER")));
    QVERIFY(!shown.contains(QStringLiteral("LATER")));
}

void TestStatFrm::aNewRunTakesOverFromOneUnderWay()
{
    // The first run has no conditions. A second run, limited to one accountant, is started before
    // the first can finish.
    auto stat = showStat();
    untickAllBut(stat.get(), {});
    QSignalSpy finished(stat.get(), &TfrmStat::statFinished);
    QTest::mouseClick(child<QPushButton>(stat.get(), "btnStat"), Qt::LeftButton);
    untickAllBut(stat.get(), {"chkAccountant"});
    child<QComboBox>(stat.get(), "cbbAccountant")->setEditText(QStringLiteral("会计%"));
    QTest::mouseClick(child<QPushButton>(stat.get(), "btnStat"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 20000);
    QTest::qWait(100); // the first run's end, had it not been stopped, would land now
    // Exactly one statFinished arrives, and every grid shows the second run: R3 alone, with its
    // one line.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(shownKeys(stat->receiptGrid()), QStringList{"R3"});
    QCOMPARE(stat->timetableGrid()->view()->visibleRowCount(), 1);
    QCOMPARE(stat->saleGrid()->view()->visibleRowCount(), 1);
}

// The lines cannot be read: one report, and no view keeps rows of an
// earlier run beside the others' new ones.
void TestStatFrm::aFailedStatementIsReportedOnce()
{
    auto stat = showStat();
    untickAllBut(stat.get(), {});
    runStat(stat.get());
    // Seven receipts, R1 to R7, when no condition is ticked.
    QCOMPARE(stat->receiptGrid()->view()->visibleRowCount(), 7);
    // Dropping the line table makes the statement that reads lines fail, while tb_ReceiptMain is
    // still there.
    QVERIFY(ExecSql(QStringLiteral("drop table tb_ReceiptDetail")));
    runStat(stat.get());
    const QStringList errors = m_messages->texts(MessageKind::Error);
    // A single error, naming BindCxGrid and the missing table.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QLatin1String("BindCxGrid")) &&
                 errors.first().contains(QLatin1String("tb_ReceiptDetail")),
             qPrintable(errors.first()));
    // Every view is emptied, the receipt view included, so none keeps rows of the earlier
    // successful run.
    for (const GridView* view : stat->views())
        QCOMPARE(view->visibleRowCount(), 0);
    // Clearing the expected error keeps cleanup from failing the test.
    m_messages->clear();
}

void TestStatFrm::popupExpandsAndKeepsFourLayouts()
{
    auto stat = showStat();
    untickAllBut(stat.get(), {});
    runStat(stat.get());
    auto trigger = [&](const char* name) {
        auto* action = stat->popupMenu()->findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY2(action, name);
        action->trigger();
    };
    // The popup's actions are found by object name and triggered directly, without opening the
    // menu.
    trigger("mniExpand");
    GridTreeView* rows = stat->receiptGrid()->rows();
    const QModelIndex r6 = stat->receiptGrid()->model()->index(2, 0); // newest first: R4, R3, R6
    QVERIFY(rows->isExpanded(r6));
    trigger("mniCollapse");
    QVERIFY(!rows->isExpanded(r6));

    // Saving writes one ini file per view under Grid in the data folder, named after the view.
    trigger("mniSaveCxGridStyle");
    for (const char* view : {"tvStat_ReceiptMain", "tvStat_ReceiptDetail", "tvStat_Sale", "tvStat_Timetable"})
        QVERIFY2(QFile::exists(m_folder->dataPath(QStringLiteral("Grid/%1.ini").arg(QLatin1String(view)))),
                 view);
    GridView* sale = stat->saleGrid()->view();
    GridView* detail = stat->detailView();
    const int saleWidth = sale->column(1).width;
    const int detailWidth = detail->column(2).width;
    // The widths are changed by arbitrary amounts; restoring must bring back the saved ones.
    sale->setColumnWidth(1, saleWidth + 77);
    detail->setColumnWidth(2, detailWidth + 33);
    trigger("mniRestoreCxGridStyle");
    QCOMPARE(sale->column(1).width, saleWidth);
    QCOMPARE(detail->column(2).width, detailWidth);

    // Showing restores them too.
    sale->setColumnWidth(1, saleWidth + 5);
    stat->hide();
    stat->show();
    QCOMPARE(sale->column(1).width, saleWidth);
}

void TestStatFrm::exportsCarryTheirNames_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cell"); // a text the workbook must hold

    // Each row gives the export button, the base of the suggested file name and a text the first
    // worksheet must contain.
    QTest::newRow("receipts with their lines") << "btnExportReceipt"
                                               << "收据统计"
                                               << "美术课";
    QTest::newRow("sales") << "btnExportSale"
                           << "销量统计"
                           << "69999999.93";
    QTest::newRow("timetable") << "btnExportTimetable"
                               << "排课统计"
                               << "学生R6";
}

void TestStatFrm::exportsCarryTheirNames()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, cell);

    auto stat = showStat();
    untickAllBut(stat.get(), {});
    runStat(stat.get());
    const QString path = m_folder->path() + QStringLiteral("/export.xls");
    QString suggested;
    // The dialog hook records the name the window offers and answers with a path in the temporary
    // folder.
    SetFileDialogPresenter([&](FileDialogKind, const QString&, const QString& offered, const QString&) {
        suggested = offered;
        return path;
    });
    QTest::mouseClick(stat->findChild<QPushButton*>(button), Qt::LeftButton);
    // The hook is removed before any comparison, so a failing QCOMPARE that returns early leaves
    // no hook behind.
    SetFileDialogPresenter(nullptr);
    // Suggested name: the base name, then （导出日期, today's date, ）.xls.
    QCOMPARE(suggested, name + QStringLiteral("（导出日期") + DateToText(QDate::currentDate()) +
                            QStringLiteral("）.xls"));
    // After saving, the workbook is handed to the shell exactly once.
    QCOMPARE(g_opened, QStringList{path});
    QString error;
    // The first worksheet is read back, and the error text explains a failed read.
    const auto sheet = Sheet::ReadFirstWorksheet(path, &error);
    QVERIFY2(sheet, qPrintable(error));
    bool found = false;
    for (const QStringList& row : *sheet)
        found = found || row.contains(cell);
    QVERIFY2(found, qPrintable(cell));
}

// "包含作废收据" is off at first: void receipts are counted nowhere. Ticked
// (and remembered), they are listed struck through and counted.
void TestStatFrm::voidReceiptsOnlyWhenTheBoxSaysSo()
{
    // R6 is marked void. With payment type 现金 the run counts R1, R3 and R4, and adds R6 only once
    // the box is ticked.
    QVERIFY(ExecSql(QStringLiteral("update tb_ReceiptMain set Status = '作废' where ReceiptNO = 'R6'")));
    auto stat = showStat();
    auto* box = child<QCheckBox>(stat.get(), "chkIncludeVoid");
    QCOMPARE(box->text(), QStringLiteral("包含作废收据"));
    QVERIFY(!box->isChecked());
    untickAllBut(stat.get(), {"chkPaytype"});
    child<QComboBox>(stat.get(), "cbbPaytype")->setEditText(QStringLiteral("现金"));
    runStat(stat.get());
    QCOMPARE(shownKeys(stat->receiptGrid()), (QStringList{"R4", "R3", "R1"}));
    // R1 20.10 + R3 0.30 + R4 0 = 20.40.
    QCOMPARE(stat->receiptGrid()->view()->footerText(QStringLiteral("Total")), QStringLiteral("20.40"));
    // Three timetable rows, R1's two lines and R3's one; R6's three lines are left out with it.
    QCOMPARE(stat->timetableGrid()->view()->visibleRowCount(), 3);

    // The click writes StatIncludeVoid at once, before the next run.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("StatIncludeVoid"), QString(), kConfigIni),
             QStringLiteral("1"));
    runStat(stat.get());
    QCOMPARE(shownKeys(stat->receiptGrid()), (QStringList{"R4", "R3", "R6", "R1"}));
    QCOMPARE(stat->receiptGrid()->view()->footerText(QStringLiteral("Total")),
             QStringLiteral("70,000,030.34"));
    QCOMPARE(stat->timetableGrid()->view()->visibleRowCount(), 6);
    // R6, model row 2 in newest-first order, is drawn struck through.
    QVERIFY(stat->receiptGrid()->model()->index(2, 0).data(Qt::FontRole).value<QFont>().strikeOut());
}

void TestStatFrm::chartsShowExactAmountsAndSaveAsPng()
{
    auto stat = showStat();
    untickAllBut(stat.get(), {});
    runStat(stat.get());
    auto* items = child<StatChart>(stat.get(), "chtSaleItems");
    auto* totals = child<StatChart>(stat.get(), "chtReceiptTotals");
    // One tip per bar: item name, code in full-width brackets and the exact amount. For 美术课 this
    // is 9999999.99 × 7 + 0.20 = 70,000,000.13.
    QVERIFY(items->tips().contains(QStringLiteral("美术课（P3）：70,000,000.13")));
    // Three bars, one per item code of the fixture: P1, P2 and P3.
    QCOMPARE(items->tips().size(), 3);
    // All boxes off: the days from the first receipt to the last.
    QCOMPARE(totals->tips().size(), int(QDate(2017, 12, 31).daysTo(QDate(2018, 4, 1))) + 1);
    QVERIFY(totals->tips().contains(QStringLiteral("2018-03-20：70,000,009.94")));

    child<QTabWidget>(stat.get(), "pgcStat")->setCurrentIndex(1);
    SaveScreenshot(stat.get(), QStringLiteral("statfrm-sale"));
    child<QTabWidget>(stat.get(), "pgcStat")->setCurrentIndex(0);
    SaveScreenshot(stat.get(), QStringLiteral("statfrm-receipts"));

    const QString png = m_folder->path() + QStringLiteral("/chart.png");
    // The next file dialog answers with this path.
    m_messages->fileAnswers << png;
    QTest::mouseClick(totals->findChild<QPushButton*>(QStringLiteral("btnExportChart")), Qt::LeftButton);
    QImage image(png);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 100);
}

// With thousands of items the twenty largest stand as bars whose names can
// be read whole; the rest is said beside them as "其他", not drawn.
void TestStatFrm::saleChartOfThousandsOfItems()
{
    // The receipt BIG, dated in March 2018, which the 3000 lines below belong to.
    QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Total) "
                                   "values ('BIG', '2018-03-10 10:00:00', 0)")));
    // Item i sells once for i yuan.
    QVERIFY(ExecSql(QStringLiteral(
        "insert into tb_ReceiptDetail (\"index\", ReceiptNO, Code, Name, ProUnit, Num, Price, SubTotal) "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
        "select i, 'BIG', printf('C%04d', i), printf('少儿美术提高班%04d', i), '期', 1, i, i from n")));
    auto stat = showStat();
    stat->resize(1600, 1000);
    untickAllBut(stat.get(), {});
    runStat(stat.get());
    child<QTabWidget>(stat.get(), "pgcStat")->setCurrentIndex(1);
    auto* chart = child<StatChart>(stat.get(), "chtSaleItems");

    // The bars: 美术课 of the other receipts, then items 3000 down to 2982.
    QStringList expected{QStringLiteral("美术课（P3）")};
    // Items 3000 down to 2982 are 19 bars; with 美术课 they make the twenty largest.
    for (int i = 3000; i > 2981; --i)
        expected << QStringLiteral("少儿美术提高班%1（C%1）").arg(i);
    // A label may be broken into lines; its text is the name whole.
    const auto shownLabels = [chart] {
        QStringList texts;
        const QList<QGraphicsItem*> items = chart->chartView()->scene()->items();
        for (QGraphicsItem* item : items) {
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible()) {
                QString plain = text->toPlainText();
                plain.remove(QLatin1Char('\n'))
                    .remove(QChar::LineSeparator)
                    .remove(QChar::ParagraphSeparator);
                texts << plain;
            }
        }
        return texts;
    };
    // Gives the chart time to lay out before the labels are read; the wait below allows more if
    // needed.
    QTest::qWait(300);
    SaveScreenshot(stat.get(), QStringLiteral("statfrm-sale-thousands"));
    QTRY_VERIFY2(shownLabels().contains(expected.last()), qPrintable(shownLabels().join(' ')));
    const QStringList shown = shownLabels();
    for (const QString& label : expected)
        QVERIFY2(shown.contains(label), qPrintable(label + QStringLiteral(" / ") + shown.join(' ')));
    // No label may be cut short with an ellipsis.
    for (const QString& text : shown)
        QVERIFY2(!text.contains(QStringLiteral("...")) && !text.contains(QStringLiteral("…")),
                 qPrintable(text));
    // 其他 appears only in othersText, never as a drawn label.
    QVERIFY(!shown.contains(QStringLiteral("其他")));
    // One tip per bar, twenty in all.
    QCOMPARE(chart->tips().size(), 20);
    // Items 1 to 2981 and the fixture's two smaller ones: 2981 * 2982 / 2 yuan, and 0.01 + 1.70 + 30.00
    // + 12.00.
    QCOMPARE(chart->othersText(), QStringLiteral("其他 2983 项合计：4,444,714.71"));
}

QTEST_MAIN(TestStatFrm)
#include "tst_statfrm.moc"
