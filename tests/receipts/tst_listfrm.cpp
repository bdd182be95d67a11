/*
 * Exercises the receipt list window against a temporary program folder whose database init fills
 * with four receipts. Newest first they are R004, R003, R002 and R001, and together they total
 * 1,362.06. Most tests show a TfrmList, wait for its grid to stop binding, then drive it through
 * radio buttons, date pickers, row clicks and pop-up actions found by name. They check the listed
 * numbers, footer sums, ini values and database rows that result. A MessageRecorder captures and
 * answers the info, confirm and reason prompts, and a recording shell opener catches files the
 * list would open.
 */
#include "WidgetTestSupport.h"

#include "app/MainFrm.h"
#include "core/DateFormats.h"
#include "core/Shell.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "grid/DataGrid.h"
#include "grid/GridModel.h"
#include "grid/GridTreeView.h"
#include "receipts/EditFrm.h"
#include "receipts/ListFrm.h"
#include "receipts/PrintLogFrm.h"
#include "receipts/ReceiptListStore.h"
#include "receipts/ReceiptVoid.h"

#include <QAction>
#include <QScrollBar>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

using ReceiptListStore::DateRange;

namespace {

// Every target handed to the shell opener while a test runs; init clears it, so a test only sees
// its own openings.
QStringList g_opened;
// Installed by init through SetShellOpener, so an export's "open the file" step lands here instead
// of launching anything.
void recordOpen(const QString& target)
{
    g_opened << target;
}

// Inserts one receipt head and, when lines is positive, that many detail rows numbered from 1. The
// date goes in through DateTimeToText, the text form the list's range filter compares against. A
// failed insert returns from this helper only, but QTest still marks the running test as failed.
void addReceipt(const QString& no, const QDateTime& date, const QString& total, int lines = 0)
{
    QVERIFY(
        ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Total) values (?, ?, ?)"),
                {no, DateTimeToText(date), total}));
    for (int i = 1; i <= lines; ++i) {
        // The detail column is quoted because index is an SQL keyword.
        QVERIFY(ExecSql(
            QStringLiteral("insert into tb_ReceiptDetail (ReceiptNO, \"index\", Name) values (?, ?, ?)"),
            {no, i, QStringLiteral("项目%1").arg(i)}));
    }
}

// Returns the first column of the first row as an int, or -1 when the query yields no row.
int count(const QString& sql, const SqlParams& params = {})
{
    QSqlQuery q = GetQuery(sql, params);
    return q.next() ? q.value(0).toInt() : -1;
}

// Reads the receipt numbers in display order: result()->rows holds the view's row ids as currently
// sorted and filtered, and column 0 is the number.
QStringList listedNumbers(TfrmList* list)
{
    QStringList out;
    GridView* view = list->grid()->view();
    for (quint32 row : view->result()->rows)
        out << view->text(row, 0);
    return out;
}

} // namespace

class TestListFrm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void quickRanges_data();
    void quickRanges();
    void rangeBoundsAreInclusive();
    void quickSelectAtStart_data();
    void quickSelectAtStart();
    void allIgnoresPickersQueryTakesEditedDates();
    void theHighlightedRowIsTheReceiptInHand();
    void doubleClickOpensForAdministratorsOnly();
    void deletingNeedsAnAdministrator_data();
    void deletingNeedsAnAdministrator();
    void deleteOneLeavesOtherReceiptsAlone();
    void deleteAll();
    void showingRestoresLayoutAndTranslates();
    void exportOffersWindowCaption();
    void mainWindowOpensDoubleClickedReceipt();
    void voidReceiptStaysListedAndCountsInNoSum();
    void eachStateCountsInTheFooterByItsRule_data();
    void eachStateCountsInTheFooterByItsRule();
    void deletionAsksForAReasonTheLogKeeps();
    void printLogListsTheReceiptsRows();
    void takingAVoidBackShowsWhyWhoAndWhen();
    void followsOtherDesksWithoutAClick_data();
    void followsOtherDesksWithoutAClick();

private:
    // Each helper below finishes only once the grid is bound, so callers can read rows
    // immediately.
    std::unique_ptr<TfrmList> showList();
    void waitBound(TfrmList* list);
    void trigger(TfrmList* list, const char* action);
    void clickRow(TfrmList* list, int row);

    // Fresh per test: init builds a new temporary folder and recorder, and cleanup drops both, so
    // no database rows or answers carry from one test to the next.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestListFrm::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(m_folder->isValid());
    m_messages = std::make_unique<MessageRecorder>();
    // An administrator by default; tests that check refusals lower Power themselves.
    CurrentUser.Realname = QStringLiteral("系统管理员");
    CurrentUser.Power = kRoleAdmin;
    // Dates are built relative to today, so the "today" range always holds exactly R003 (midnight)
    // and R004 (noon). R002 sits one second before midnight, which lets the inclusive-bound tests
    // separate it from R003.
    const QDateTime now(QDate::currentDate(), QTime(12, 0));
    addReceipt(QStringLiteral("R001"), now.addYears(-1), QStringLiteral("100"), 2);
    addReceipt(QStringLiteral("R002"), QDateTime(QDate::currentDate().addDays(-1), QTime(23, 59, 59)),
               QStringLiteral("20.5"), 1);
    addReceipt(QStringLiteral("R003"), QDateTime(QDate::currentDate(), QTime(0, 0)),
               QStringLiteral("1234.56"), 3);
    addReceipt(QStringLiteral("R004"), now, QStringLiteral("7"));
    g_opened.clear();
    // Replaced here and reset in cleanup, so files opened by an export are only recorded, never
    // launched.
    SetShellOpener(recordOpen);
}

void TestListFrm::cleanup()
{
    // Undone before the folder is dropped, so no later test inherits the recorder.
    SetShellOpener(nullptr);
    m_messages.reset();
    m_folder.reset();
}

std::unique_ptr<TfrmList> TestListFrm::showList()
{
    auto list = std::make_unique<TfrmList>();
    // A fixed size so that row rectangles used by clicks fall inside the viewport.
    list->resize(1200, 700);
    list->show();
    waitBound(list.get());
    return list;
}

void TestListFrm::waitBound(TfrmList* list)
{
    // The grid loads rows asynchronously; this polls for up to ten seconds until loading ends,
    // rather than sleeping for a fixed time.
    QTRY_VERIFY_WITH_TIMEOUT(!list->grid()->view()->isBinding(), 10000);
}

void TestListFrm::trigger(TfrmList* list, const char* action)
{
    // Pop-up actions are looked up by object name under the list's menu. A missing name fails the
    // test through QVERIFY2, which also returns before trigger.
    auto* a = list->popupMenu()->findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY2(a, action);
    a->trigger();
}

void TestListFrm::clickRow(TfrmList* list, int row)
{
    QTreeView* rows = list->grid()->rows();
    // Clicks the centre of the row's column 1 cell. The click only lands if that row is scrolled
    // into view.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualRect(list->grid()->model()->index(row, 1)).center());
}

void TestListFrm::quickRanges_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    // Tag 0 means no range at all, so both expected strings are empty.
    QTest::newRow("all: no range") << 0 << QDate(2018, 1, 25) << QString() << QString();
    QTest::newRow("today") << 1 << QDate(2018, 1, 25) << "2018-01-25 00:00:00"
                           << "2018-01-25 23:59:59";
    // Last month from January crosses the year boundary back into December of the previous year.
    QTest::newRow("last month in January") << 2 << QDate(2018, 1, 25) << "2017-12-01 00:00:00"
                                           << "2017-12-31 23:59:59";
    // The 29th of February is the last day here because 2020 is a leap year; 2023 below ends on
    // the 28th.
    QTest::newRow("last month is a leap February") << 2 << QDate(2020, 3, 31) << "2020-02-01 00:00:00"
                                                   << "2020-02-29 23:59:59";
    QTest::newRow("this month, leap February") << 3 << QDate(2024, 2, 10) << "2024-02-01 00:00:00"
                                               << "2024-02-29 23:59:59";
    QTest::newRow("this month, plain February") << 3 << QDate(2023, 2, 28) << "2023-02-01 00:00:00"
                                                << "2023-02-28 23:59:59";
    QTest::newRow("this month, December") << 3 << QDate(2018, 12, 1) << "2018-12-01 00:00:00"
                                          << "2018-12-31 23:59:59";
    // Tags beyond the known ones give no range, the same as "all".
    QTest::newRow("unknown tag") << 7 << QDate(2018, 1, 25) << QString() << QString();
}

void TestListFrm::quickRanges()
{
    QFETCH(int, tag);
    QFETCH(QDate, today);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    const std::optional<DateRange> range = ReceiptListStore::QuickRange(tag, today);
    // An empty expected begin stands for "no range", so has_value must be false exactly in those
    // rows.
    QCOMPARE(range.has_value(), !begin.isEmpty());
    if (range) {
        QCOMPARE(DateTimeToText(range->begin), begin);
        QCOMPARE(DateTimeToText(range->end), end);
    }
}

// Both ends belong to the range, to the second; values are bound.
void TestListFrm::rangeBoundsAreInclusive()
{
    // Tag 2 on 2018-01-25 gives 2017-12-01 00:00:00 to 2017-12-31 23:59:59. B3 and B4 sit one
    // second outside each end and must not be returned; B1 and B2 sit exactly on the ends and must
    // be.
    const DateRange range = *ReceiptListStore::QuickRange(2, QDate(2018, 1, 25));
    addReceipt(QStringLiteral("B1"), range.begin, QStringLiteral("1"));
    addReceipt(QStringLiteral("B2"), range.end, QStringLiteral("1"));
    addReceipt(QStringLiteral("B3"), range.begin.addSecs(-1), QStringLiteral("1"));
    addReceipt(QStringLiteral("B4"), range.end.addSecs(1), QStringLiteral("1"));
    const ReceiptListStore::Statement s = ReceiptListStore::ListStatement(range);
    QSqlQuery q = GetQuery(s.sql, s.params);
    QStringList found;
    while (q.next())
        found << q.value(QStringLiteral("ReceiptNO")).toString();
    QCOMPARE(found, QStringList({"B2", "B1"})); // newest inserted first
    // With no range the statement carries no bound values.
    QCOMPARE(ReceiptListStore::ListStatement(std::nullopt).params.size(), 0);
}

void TestListFrm::quickSelectAtStart_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("pickersEnabled");
    QTest::addColumn<int>("listed");
    // "All" disables the pickers because they would be ignored. Today's range keeps the two
    // receipts dated today.
    QTest::newRow("all") << 0 << "rbtnAll" << false << 4;
    QTest::newRow("today") << 1 << "rbtnToday" << true << 2;
    // A stored 9 matches no button, so "all" stays checked but the pickers stay enabled, and the
    // ini value is left at 9 rather than rewritten.
    QTest::newRow("out of range leaves all, pickers on") << 9 << "rbtnAll" << true << 4;
}

void TestListFrm::quickSelectAtStart()
{
    QFETCH(int, stored);
    QFETCH(QString, checked);
    QFETCH(bool, pickersEnabled);
    QFETCH(int, listed);
    // The quick choice is read from the ini when the window is shown, so it has to be written
    // first.
    QVERIFY(WriteIniInteger(QStringLiteral("Main"), QStringLiteral("QuickSelect"), stored, kConfigIni));
    auto list = showList();
    QVERIFY(list->findChild<QRadioButton*>(checked)->isChecked());
    QCOMPARE(list->findChild<QDateTimeEdit*>(QStringLiteral("dtpBeginDate"))->isEnabled(), pickersEnabled);
    QCOMPARE(list->grid()->view()->visibleRowCount(), listed);
    QCOMPARE(ReadIniInteger(QStringLiteral("Main"), QStringLiteral("QuickSelect"), -1, kConfigIni), stored);
    if (stored == 1) {
        auto* begin = list->findChild<QDateTimeEdit*>(QStringLiteral("dtpBeginDate"));
        // Choosing "today" at start also moves the begin picker to today's midnight.
        QCOMPARE(begin->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    }
}

void TestListFrm::allIgnoresPickersQueryTakesEditedDates()
{
    auto list = showList();
    auto* begin = list->findChild<QDateTimeEdit*>(QStringLiteral("dtpBeginDate"));
    auto* end = list->findChild<QDateTimeEdit*>(QStringLiteral("dtpEndDate"));
    // Clicking a quick range reloads the list and stores the choice (1) in the ini.
    QTest::mouseClick(list->findChild<QRadioButton*>(QStringLiteral("rbtnToday")), Qt::LeftButton);
    waitBound(list.get());
    QCOMPARE(listedNumbers(list.get()), QStringList({"R004", "R003"}));
    QCOMPARE(ReadIniInteger(QStringLiteral("Main"), QStringLiteral("QuickSelect"), -1, kConfigIni), 1);

    // Edited dates count only with "查询".
    begin->setDateTime(QDateTime(QDate::currentDate().addDays(-1), QTime(23, 59, 59)));
    end->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    // Still the old rows: editing a picker alone does not reload.
    QCOMPARE(listedNumbers(list.get()), QStringList({"R004", "R003"}));
    QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("btnQuery")), Qt::LeftButton);
    waitBound(list.get());
    QCOMPARE(listedNumbers(list.get()), QStringList({"R003", "R002"}));
    // Enter in a picker is "查询" too (the window's default button).
    end->setDateTime(QDateTime(QDate::currentDate(), QTime(12, 0)));
    // Moving the end to noon brings R004 back in, alongside R003 and R002.
    QTest::keyClick(end, Qt::Key_Return);
    waitBound(list.get());
    QCOMPARE(listedNumbers(list.get()), QStringList({"R004", "R003", "R002"}));

    // "All" disables the pickers, lists every receipt whatever the pickers hold, and stores 0.
    QTest::mouseClick(list->findChild<QRadioButton*>(QStringLiteral("rbtnAll")), Qt::LeftButton);
    waitBound(list.get());
    QVERIFY(!begin->isEnabled());
    QCOMPARE(listedNumbers(list.get()), QStringList({"R004", "R003", "R002", "R001"}));
    QCOMPARE(ReadIniInteger(QStringLiteral("Main"), QStringLiteral("QuickSelect"), -1, kConfigIni), 0);
}

// What the list shows highlighted is what printing, correcting and deleting
// act on: the first row as soon as the rows arrive, then whatever a click or
// the arrow keys move to; a group row holds no receipt.
void TestListFrm::theHighlightedRowIsTheReceiptInHand()
{
    auto list = showList();
    // R004 is the newest receipt, so it is the first row to arrive.
    QCOMPARE(list->currentReceiptNo(), QStringLiteral("R004"));
    clickRow(list.get(), 2);
    QCOMPARE(list->currentReceiptNo(), QStringLiteral("R002"));
    // From R002 at row 2, the down arrow moves to R001 at row 3.
    QTest::keyClick(list->grid()->rows(), Qt::Key_Down);
    QCOMPARE(list->currentReceiptNo(), QStringLiteral("R001"));
    // Grouping by number puts a group row where the current row was, and a group row holds no
    // receipt, so the number comes back empty.
    list->grid()->view()->groupBy(QStringLiteral("ReceiptNO"));
    QTRY_VERIFY(!list->grid()->view()->isBinding());
    QCOMPARE(list->currentReceiptNo(), QString());
}

// A user's double-click: a click, then the second press arriving as a
// double-click, then its release.
void TestListFrm::doubleClickOpensForAdministratorsOnly()
{
    auto list = showList();
    QSignalSpy open(list.get(), &TfrmList::openReceiptRequested);
    QTreeView* rows = list->grid()->rows();
    const QPoint at = rows->visualRect(list->grid()->model()->index(1, 1)).center();
    // A plain mouseDClick is not enough here: the sequence matches what a real double-click
    // delivers, with a single click, then the double-click press, then the release.
    auto doubleClick = [&] {
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(rows->viewport(), Qt::LeftButton, {}, at);
    };
    // A plain user is refused with an info message, and no open request is emitted.
    CurrentUser.Power = kRoleUser;
    doubleClick();
    QCOMPARE(open.count(), 0);
    QCOMPARE(m_messages->texts(MessageKind::Info), QStringList{QStringLiteral("只有管理员才能修改收据")});
    CurrentUser.Power = kRoleAdmin;
    doubleClick();
    QCOMPARE(open.count(), 1);
    // Row 1 is R003; the signal's first argument carries its number.
    QCOMPARE(open.first().first().toString(), QStringLiteral("R003"));
}

void TestListFrm::deletingNeedsAnAdministrator_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("delete selected") << "mniDeleteSelected";
    QTest::newRow("delete all") << "mniDeleteAll";
}

void TestListFrm::deletingNeedsAnAdministrator()
{
    QFETCH(QString, action);
    auto list = showList();
    // A row is highlighted first, so the refusal is not simply caused by having nothing selected.
    clickRow(list.get(), 0);
    CurrentUser.Power = kRoleUser;
    trigger(list.get(), action.toLatin1().constData());
    QCOMPARE(m_messages->texts(MessageKind::Info), QStringList{QStringLiteral("只有管理员才能删除数据")});
    QVERIFY(m_messages->texts(MessageKind::Confirm).isEmpty()); // refused before any question
    // Four heads and six detail lines, as init left them.
    QCOMPARE(count(QStringLiteral("select count(*) from tb_ReceiptMain")), 4);
    QCOMPARE(count(QStringLiteral("select count(*) from tb_ReceiptDetail")), 6);
}

void TestListFrm::deleteOneLeavesOtherReceiptsAlone()
{
    auto list = showList();
    // R003 carries three of the six detail lines, so a correct delete leaves 3.
    clickRow(list.get(), 1); // R003 with three lines
    // Answering No to the confirmation must leave all four heads in place.
    m_messages->confirmAnswer = false;
    trigger(list.get(), "mniDeleteSelected");
    QCOMPARE(m_messages->texts(MessageKind::Confirm), QStringList{ConfirmDeleteOneText()});
    QCOMPARE(count(QStringLiteral("select count(*) from tb_ReceiptMain")), 4);

    m_messages->confirmAnswer = true;
    trigger(list.get(), "mniDeleteSelected");
    // The deleted row is dropped from the view in place instead of reloading, so no binding is in
    // progress right after the trigger.
    QVERIFY(!list->grid()->view()->isBinding()); // taken off the list, not reloaded
    QCOMPARE(listedNumbers(list.get()), QStringList({"R004", "R002", "R001"}));
    QCOMPARE(count(QStringLiteral("select count(*) from tb_ReceiptMain where ReceiptNO = ?"), {"R003"}), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from tb_ReceiptDetail where ReceiptNO = ?"), {"R003"}), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from tb_ReceiptDetail")), 3);
    QVERIFY(m_messages->texts(MessageKind::Error).isEmpty());

    // With a group row in focus there is no receipt to delete.
    list->grid()->view()->groupBy(QStringLiteral("ReceiptNO"));
    trigger(list.get(), "mniDeleteSelected");
    QCOMPARE(count(QStringLiteral("select count(*) from tb_ReceiptMain")), 3);
}

void TestListFrm::deleteAll()
{
    auto list = showList();
    m_messages->confirmAnswer = true;
    trigger(list.get(), "mniDeleteAll");
    // Unlike a single delete, deleting all reloads the grid, hence the wait.
    QCOMPARE(m_messages->texts(MessageKind::Confirm), QStringList{ConfirmDeleteAllText()});
    waitBound(list.get());
    QCOMPARE(count(QStringLiteral("select count(*) from tb_ReceiptMain")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from tb_ReceiptDetail")), 0);
    QCOMPARE(list->grid()->view()->visibleRowCount(), 0);
    // The grid's key value reads "0" once nothing is left.
    QCOMPARE(GridKeyValue(list->grid()), QStringLiteral("0"));
}

void TestListFrm::showingRestoresLayoutAndTranslates()
{
    // The stored layout sorts by Total descending and widens Total to 150 pixels. It has to exist
    // before the window is shown, since showing is when it is applied.
    QVERIFY(QDir().mkpath(DataPath(QStringLiteral("Grid"))));
    QFile layout(DataPath(QStringLiteral("Grid/tvList.ini")));
    QVERIFY(layout.open(QIODevice::WriteOnly));
    layout.write("[View]\nSort=Total:desc\n[Columns]\nTotal.Width=150\n");
    layout.close();
    // tb_Translate maps shown texts to replacements: one column caption and one pop-up entry are
    // renamed.
    for (const auto& pair : QList<QStringList>{{"收据编号", "票据号"}, {"删除选中收据", "删除这张收据"}})
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Translate (OldValue, NewValue) values (?, ?)"),
                        {pair[0], pair[1]}));
    auto list = showList();
    // Sorted by Total descending: 1234.56, 100, 20.5, 7.
    QCOMPARE(listedNumbers(list.get()), QStringList({"R003", "R001", "R002", "R004"}));
    QCOMPARE(list->grid()->rows()->header()->sectionSize(
                 list->grid()->view()->columnOfField(QStringLiteral("Total"))),
             150);
    QCOMPARE(list->grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("票据号"));
    QCOMPARE(list->popupMenu()->findChild<QAction*>(QStringLiteral("mniDeleteSelected"))->text(),
             QStringLiteral("删除这张收据"));
    // The footer sums all four totals, 100 + 20.5 + 1234.56 + 7, with a thousands separator and
    // two decimals.
    QCOMPARE(list->grid()->view()->footerText(QStringLiteral("Total")), QStringLiteral("1,362.06"));

    // The pop-up saves the arrangement and brings it back.
    list->grid()->view()->setSort({});
    trigger(list.get(), "mniSaveCxGridStyle");
    list->grid()->view()->setColumnSort(QStringLiteral("ReceiptNO"), Qt::AscendingOrder);
    trigger(list.get(), "mniRestoreCxGridStyle");
    QVERIFY(list->grid()->view()->sort().isEmpty());
}

void TestListFrm::exportOffersWindowCaption()
{
    auto list = showList();
    QString suggested;
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("list.xls"));
    // Catches the save dialog: it records the suggested file name and answers with a path in a
    // temporary directory, so nothing is shown.
    SetFileDialogPresenter([&](FileDialogKind, const QString&, const QString& name, const QString&) {
        suggested = name;
        return path;
    });
    QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("btnExport")), Qt::LeftButton);
    // The suggested name is the window's object name plus today's date in full-width brackets.
    QCOMPARE(suggested, QStringLiteral("frmList（导出日期") +
                            QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                            QStringLiteral("）.xls"));
    QVERIFY(QFile::exists(path));
    // After writing, the export opens the file through the shell opener, which the test recorded.
    QCOMPARE(g_opened, QStringList{path});
}

// In the main window the list sits in its tab; an administrator's
// double-click brings the receipt into the editor's tab for correction.
void TestListFrm::mainWindowOpensDoubleClickedReceipt()
{
    TfrmMain main;
    main.show();
    auto* tabs = main.findChild<QTabWidget*>(QStringLiteral("pcMain"));
    // The list's tab has to be current before it is asked for rows.
    tabs->setCurrentIndex(1);
    TfrmList* list = main.list();
    QCOMPARE(list->parentWidget(), tabs->widget(1));
    waitBound(list);
    QTreeView* rows = list->grid()->rows();
    const QPoint at = rows->visualRect(list->grid()->model()->index(1, 1)).center();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(rows->viewport(), Qt::LeftButton, {}, at);
    // After the double-click the main window switches to tab 0 and loads R003 into the editor.
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(main.editor()->isEditing());
    QCOMPARE(main.editor()->findChild<QLineEdit*>(QStringLiteral("edtReceiptNo"))->text(),
             QStringLiteral("R003"));
}

// An administrator voids the highlighted receipt with a reason: it stays
// in the list, "作废" in its column "状态", struck through and grey, and
// out of the footer's sum; it cannot be opened for correction. Taking the
// void back (with a reason too) makes it count again.
void TestListFrm::voidReceiptStaysListedAndCountsInNoSum()
{
    auto list = showList();
    GridView* view = list->grid()->view();
    QCOMPARE(view->footerText(QStringLiteral("Total")), QStringLiteral("1,362.06"));
    // R003 holds 1,234.56, so taking it out of the sum leaves 1,362.06 − 1,234.56 = 127.50.
    clickRow(list.get(), 1); // R003, 1,234.56
    m_messages->reasonAnswer = QStringLiteral("学生退费，重开收据");
    trigger(list.get(), "mniVoid");
    // Voiding asks for exactly one thing, a reason, under the title shown, and names the receipt
    // in the text.
    QCOMPARE(m_messages->messages.size(), 1);
    QCOMPARE(m_messages->messages.first().title, QStringLiteral("作废收据"));
    QVERIFY(m_messages->messages.first().text.contains(QStringLiteral("R003")));
    waitBound(list.get());
    QVERIFY(ReceiptVoid::IsVoid(QStringLiteral("R003")));
    // The voided receipt keeps its place in the list.
    QCOMPARE(listedNumbers(list.get()), QStringList({"R004", "R003", "R002", "R001"}));
    const int status = view->columnOfField(QStringLiteral("Status"));
    QCOMPARE(list->grid()->model()->headerData(status, Qt::Horizontal).toString(), QStringLiteral("状态"));
    // Rows are compared by display order: row 1 is R003 and shows the void text, while row 0
    // (R004) shows nothing.
    QCOMPARE(view->text(view->result()->rows[1], status), QStringLiteral("作废"));
    QCOMPARE(view->text(view->result()->rows[0], status), QString());
    const QModelIndex voided = list->grid()->model()->index(1, 0);
    // Model row 1 is R003: it is struck out, and the untouched row 0 is not.
    QVERIFY(voided.data(Qt::FontRole).value<QFont>().strikeOut());
    QVERIFY(!list->grid()->model()->index(0, 0).data(Qt::FontRole).value<QFont>().strikeOut());
    QCOMPARE(view->footerText(QStringLiteral("Total")), QStringLiteral("127.50"));
    SaveScreenshot(list.get(), QStringLiteral("list-with-void-receipt"));

    // Not opened for correction, not voided twice.
    m_messages->clear();
    QSignalSpy open(list.get(), &TfrmList::openReceiptRequested);
    QTreeView* rows = list->grid()->rows();
    const QPoint at = rows->visualRect(list->grid()->model()->index(1, 1)).center();
    // No release is sent here; the double-click press alone is enough to trigger the refusal.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(open.count(), 0);
    QCOMPARE(m_messages->texts(MessageKind::Info),
             QStringList{QStringLiteral("收据“R003”已作废，不能修改。")});
    m_messages->clear();
    trigger(list.get(), "mniVoid");
    QCOMPARE(m_messages->texts(MessageKind::Info), QStringList{QStringLiteral("收据“R003”已经作废。")});

    // Taken back: counted again. An answer of No changes nothing.
    m_messages->clear();
    // The confirmation is answered No first, so the receipt must still be void.
    m_messages->confirmAnswer = false;
    trigger(list.get(), "mniUnvoid");
    QVERIFY(ReceiptVoid::IsVoid(QStringLiteral("R003")));
    m_messages->confirmAnswer = true;
    m_messages->reasonAnswer = QStringLiteral("误作废");
    trigger(list.get(), "mniUnvoid");
    waitBound(list.get());
    QVERIFY(!ReceiptVoid::IsVoid(QStringLiteral("R003")));
    QCOMPARE(view->footerText(QStringLiteral("Total")), QStringLiteral("1,362.06"));
    // The log keeps one row per action in order, each with its reason.
    QCOMPARE(QueryToStrings(QStringLiteral("select Action || ':' || Reason from tb_ReceiptLog order by Id")),
             (QStringList{"作废:学生退费，重开收据", "取消作废:误作废"}));
}

// The footer counts each receipt as its state counts in money: a refund
// slip is taken off (not struck through as if void), a void receipt and a
// state the program does not know count in nothing and show struck.
void TestListFrm::eachStateCountsInTheFooterByItsRule_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<bool>("struck");
    // A normal receipt has an empty state and counts in full.
    QTest::newRow("issued") << ""
                            << "1,362.06" << false;
    QTest::newRow("void") << "作废"
                          << "127.50" << true;
    // A refund slip is subtracted: 127.50 − 1,234.56 = −1,107.06, and its row is not struck
    // through.
    QTest::newRow("refund slip") << "退费"
                                 << "-1,107.06" << false;
    // A state the program does not know is treated like a void one: it is left out of the sum and
    // struck through.
    QTest::newRow("unknown text") << "已退"
                                  << "127.50" << true;
}

void TestListFrm::eachStateCountsInTheFooterByItsRule()
{
    QFETCH(QString, status);
    QFETCH(QString, footer);
    QFETCH(bool, struck);
    // The state is written straight into the table before the window opens, so it is read on the
    // first load rather than set through the list.
    QVERIFY(
        ExecSql(QStringLiteral("update tb_ReceiptMain set Status = ? where ReceiptNO = 'R003'"), {status}));
    auto list = showList();
    QCOMPARE(listedNumbers(list.get()), QStringList({"R004", "R003", "R002", "R001"}));
    QCOMPARE(list->grid()->view()->footerText(QStringLiteral("Total")), footer);
    QCOMPARE(list->grid()->model()->index(1, 0).data(Qt::FontRole).value<QFont>().strikeOut(), struck);
    QVERIFY(!list->grid()->model()->index(0, 0).data(Qt::FontRole).value<QFont>().strikeOut());
    SaveScreenshot(list.get(), QStringLiteral("list-state-") + QString::fromUtf8(QTest::currentDataTag()));
}

// Whoever takes a void back sees why the receipt was voided, by whom and
// when, before deciding.
void TestListFrm::takingAVoidBackShowsWhyWhoAndWhen()
{
    auto list = showList();
    clickRow(list.get(), 1); // R003
    // The void is done under a different name, so the later prompt must show this name and not the
    // current user's.
    CurrentUser.Realname = QStringLiteral("王主任");
    m_messages->reasonAnswer = QStringLiteral("学生退费，重开收据");
    trigger(list.get(), "mniVoid");
    waitBound(list.get());
    QVERIFY(ReceiptVoid::IsVoid(QStringLiteral("R003")));
    const QString voidedAt =
        QueryToStrings(QStringLiteral("select VoidTime from tb_ReceiptMain where ReceiptNO = 'R003'")).value(0);
    QVERIFY(voidedAt.startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));

    CurrentUser.Realname = QStringLiteral("系统管理员");
    // A row is clicked again after the reload from voiding, so R003 is in hand before the unvoid.
    clickRow(list.get(), 1);
    m_messages->clear();
    // Answering No lets the test read the prompt without the void being taken back.
    m_messages->confirmAnswer = false;
    trigger(list.get(), "mniUnvoid");
    QVERIFY2(m_messages->messages.size() == 1, qPrintable(m_messages->messages.value(0).text));
    const QString asked = m_messages->messages.first().text;
    QVERIFY2(m_messages->messages.first().title == QStringLiteral("取消作废"), qPrintable(asked));
    // The prompt must carry the number, the reason, who voided it and the stored time.
    for (const QString& part : {QStringLiteral("R003"), QStringLiteral("作废原因：学生退费，重开收据"),
                                QStringLiteral("作废人：王主任"), QStringLiteral("作废时间：") + voidedAt})
        QVERIFY2(asked.contains(part), qPrintable(part + QStringLiteral(" not in: ") + asked));
    QVERIFY(ReceiptVoid::IsVoid(QStringLiteral("R003")));
}

// The confirmation of a deletion asks for a reason, which may be left
// empty; the log keeps the receipt and the reason.
void TestListFrm::deletionAsksForAReasonTheLogKeeps()
{
    auto list = showList();
    clickRow(list.get(), 2); // R002
    m_messages->reasonAnswer = QStringLiteral("重复录入");
    trigger(list.get(), "mniDeleteSelected");
    QCOMPARE(m_messages->texts(MessageKind::Confirm), QStringList{ConfirmDeleteOneText()});
    m_messages->reasonAnswer.clear();
    trigger(list.get(), "mniDeleteAll");
    waitBound(list.get());
    QCOMPARE(QueryToStrings(QStringLiteral("select ReceiptNO || ':' || Total || ':' || Who || ':' || Reason "
                                           "from tb_ReceiptLog where Action = '删除' order by ReceiptNO")),
             (QStringList{"R001:100:系统管理员:", "R002:20.5:系统管理员:重复录入",
                          "R003:1234.56:系统管理员:", "R004:7:系统管理员:"}));
}

// "打印记录" lists every row the log has of the highlighted receipt.
void TestListFrm::printLogListsTheReceiptsRows()
{
    // Two log rows belong to R003, one printed and one saved as PDF, and a third belongs to R001,
    // which must not be listed.
    QVERIFY(ExecSql(
        QStringLiteral("insert into tb_ReceiptLog (LogTime, Who, Action, ReceiptNO, Template, Printer, "
                       "Copies) values (?, '甲', '打印', 'R003', 'A4收据', 'HP', 2), "
                       "(?, '乙', 'PDF', 'R003', 'A4收据', '/tmp/r3.pdf', 1), "
                       "(?, '丙', '打印', 'R001', 'A4收据', 'HP', 1)"),
        {QStringLiteral("2018-06-01 09:00:00"), QStringLiteral("2018-06-01 10:00:00"),
         QStringLiteral("2018-06-01 11:00:00")}));
    auto list = showList();
    clickRow(list.get(), 1); // R003
    int rows = -1;
    QString caption, counts;
    // The log window is modal, so trigger does not return until it closes. This zero-delay timer
    // runs inside that modal loop, reads the window and rejects it. If no modal TfrmPrintLog is
    // active, the values stay -1 and empty and the checks below fail.
    QTimer::singleShot(0, [&] {
        auto* log = qobject_cast<TfrmPrintLog*>(QApplication::activeModalWidget());
        if (!log)
            return;
        rows = log->grid()->view()->visibleRowCount();
        caption = log->windowTitle();
        counts = log->findChild<QLabel*>(QStringLiteral("lblCounts"))->text();
        SaveScreenshot(log, QStringLiteral("print-log"));
        log->reject();
    });
    trigger(list.get(), "mniPrintLog");
    QCOMPARE(rows, 2);
    QCOMPARE(caption, QStringLiteral("打印记录 - R003"));
    // The counts label splits the two rows by action: one print and one PDF save.
    QCOMPARE(counts, QStringLiteral("共 2 条记录：打印 1 次，另存为 PDF 1 次"));
}

void TestListFrm::followsOtherDesksWithoutAClick_data()
{
    QTest::addColumn<QString>("sql"); // what another desk does
    // A leading "-" means the number must no longer appear in the list at all.
    QTest::addColumn<QString>("shows"); // "number/status" that must then be listed ("-number": gone)
    // The list runs newest first: a new receipt comes in above the record
    // in hand, one deleted above it takes a row away.
    QTest::newRow("stores a receipt") << "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Total) "
                                         "values ('N100', '2099-01-01 08:00:00', 5)"
                                      << "N100/";
    QTest::newRow("voids one") << "update tb_ReceiptMain set Status = '作废' where ReceiptNO = 'R002'"
                               << "R002/作废";
    QTest::newRow("deletes one above") << "delete from tb_ReceiptMain where ReceiptNO = 'P070'"
                                       << "-P070";
    QTest::newRow("deletes one below") << "delete from tb_ReceiptMain where ReceiptNO = 'R003'"
                                       << "-R003";
}

// What another desk stores, voids or deletes shows in the list by itself,
// and the record in hand stays in hand, where it was on the screen.
void TestListFrm::followsOtherDesksWithoutAClick()
{
    QFETCH(QString, sql);
    QFETCH(QString, shows);
    // Eighty older receipts, P001 to P080, each a further day back from two years ago. They make
    // the list long enough to scroll, so the record in hand is well below the top.
    for (int i = 1; i <= 80; ++i)
        addReceipt(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')),
                   QDateTime(QDate::currentDate().addYears(-2).addDays(-i), QTime(9, 0)), QStringLiteral("1"));
    auto list = showList();
    QTreeView* rows = list->grid()->rows();
    // The view is scrolled before clicking; the test expects the clicked row to hold P055.
    rows->verticalScrollBar()->setValue(20);
    clickRow(list.get(), 25);
    QCOMPARE(list->currentReceiptNo(), QStringLiteral("P055"));
    // The on-screen top of the current row, which must not move after the other desk's change.
    const int top = rows->visualRect(rows->currentIndex()).top();

    // Another desk: a connection of its own, on a thread of its own.
    QThread* desk = QThread::create([sql] { ExecSql(sql); });
    desk->start();
    QVERIFY(desk->wait(10000));
    delete desk;

    // Lists each row as "number/status", so one check covers both presence and state.
    const auto listed = [&list] {
        QStringList out;
        GridView* view = list->grid()->view();
        const int status = view->columnOfField(QStringLiteral("Status"));
        for (quint32 row : view->result()->rows)
            out << view->text(row, 0) + QLatin1Char('/') + view->text(row, status);
        return out;
    };
    // A deletion is seen when no "number/" remains. Otherwise the expected "number/status" must
    // appear, polled for up to ten seconds because the list has to notice the change on its own.
    if (shows.startsWith(QLatin1Char('-')))
        QTRY_VERIFY_WITH_TIMEOUT(!listed().join(QLatin1Char(' ')).contains(shows.mid(1) + QLatin1Char('/')), 10000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(listed().contains(shows), 10000);
    // The change is followed quietly, with no message shown.
    QVERIFY(m_messages->isEmpty());
    QCOMPARE(list->currentReceiptNo(), QStringLiteral("P055"));
    // The record in hand stays current and at the same height in the viewport, even though rows
    // were added or removed elsewhere in the list.
    QCOMPARE(rows->visualRect(rows->currentIndex()).top(), top);
}

QTEST_MAIN(TestListFrm)
#include "tst_listfrm.moc"
