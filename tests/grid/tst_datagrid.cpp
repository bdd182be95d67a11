/*
 * Exercises DataGrid against the receipts of GridFixture: binding queries synchronously and in the
 * background, finding, grouping, sorting, summaries, heading menus, saved layouts, master-detail
 * rows and caption translation. init builds a fresh program folder, message recorder and grid
 * named tvTest, inserts the receipts and binds selectAll with BindMode::Wait, so each test starts
 * with five rows shown newest first. cleanup tears these down in reverse order, the model tester
 * before the grid whose model it watches. The helpers read shown keys and top-level texts, fire
 * menu entries by object name, and simulate heading drops and clicks.
 */
#include "GridFixture.h"
#include "WidgetTestSupport.h"

#include "core/Workers.h"
#include "custom/Translation.h"
#include "data/ProgramFolder.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "grid/GridModel.h"
#include "grid/GridPanels.h"
#include "grid/GridTreeView.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace GridFixture;

namespace {

// Reads column 0 of each row of the view's result in display order; these are receipt numbers
// while column 0 is ReceiptNO.
QStringList shownKeys(DataGrid* grid)
{
    QStringList out;
    const auto result = grid->view()->result();
    for (quint32 row : result->rows)
        out << grid->view()->text(row, 0);
    return out;
}

// Reads the model's top level instead, so when grouped it returns the group rows' texts.
QStringList topTexts(DataGrid* grid)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, 0).data().toString();
    return out;
}

// Finds the entry by object name, fails the test if it is absent, triggers it and deletes the menu
// the create*Menu call handed over.
void trigger(QMenu* menu, const char* name)
{
    auto* action = menu->findChild<QAction*>(QString::fromLatin1(name));
    QVERIFY2(action, name);
    action->trigger();
    delete menu;
}

// Sends a drag-enter and then a drop carrying the field name under kGridFieldMime to the group-by
// box at height 10; x decides where among existing entries the field lands, 0 putting it first.
void dropHeading(DataGrid* grid, const QString& field, int x)
{
    QMimeData mime;
    mime.setData(QString::fromLatin1(kGridFieldMime), field.toUtf8());
    QDragEnterEvent enter(QPoint(x, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->groupByBox(), &enter);
    QDropEvent drop(QPointF(x, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->groupByBox(), &drop);
}

// Clicks 20 pixels into the section at its current viewport position, at mid-height, so moved or
// resized sections are still hit.
void clickHeading(DataGrid* grid, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QHeaderView* header = grid->rows()->header();
    const QPoint pos(header->sectionViewportPosition(column) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, pos);
}

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void bindsRowsAndReportsFailures();
    void bindsInTheBackground();
    void bindsOffQtsOwnThreads();
    void keyValueOfFocusedRow();
    void groupsByDropMenuAndLevels();
    void findFiltersShownColumns_data();
    void findFiltersShownColumns();
    void findMatchesNameInitials();
    void footerSumsShownRows();
    void headingClicksSort();
    void headingMenuHidesAndChoosesColumns();
    void layoutRoundTrip();
    void badLayoutFiles_data();
    void badLayoutFiles();
    void restoreWithoutFileLeavesDesign();
    void unwritableLayoutIsReported();
    void detailRowsBeneathMasters();
    void translationRenamesCaptions();

private:
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<DataGrid> m_grid;
    // Checks the grid model's consistency throughout each test; reporting through QtTest makes a
    // model fault fail the running test.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestDataGrid::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(m_folder->isValid());
    m_messages = std::make_unique<MessageRecorder>();
    QVERIFY(insertReceipts());
    m_grid = std::make_unique<DataGrid>();
    m_grid->setObjectName(QStringLiteral("tvTest"));
    m_grid->setColumns(columns());
    m_grid->setKeyField(QStringLiteral("ReceiptNO"));
    m_grid->setSummaries({{QStringLiteral("Total"), SummaryKind::Sum, QStringLiteral(",0.00")}});
    m_grid->resize(900, 500);
    m_grid->show();
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Wait mode returns only once the rows are in.
    BindCxGrid(m_grid.get(), selectAll(), {}, BindMode::Wait);
}

void TestDataGrid::cleanup()
{
    // The tester goes first, since it watches the grid's model.
    m_tester.reset();
    m_grid.reset();
    m_messages.reset();
    m_folder.reset();
}

void TestDataGrid::bindsRowsAndReportsFailures()
{
    // The order follows "order by Id desc", and R003's total is shown through the column's ",0.00"
    // format.
    QCOMPARE(shownKeys(m_grid.get()), QStringList({"R005", "r004", "R003", "R002", "R001"}));
    QCOMPARE(m_grid->model()->index(2, 2).data().toString(), QStringLiteral("1,234.56"));
    QCOMPARE(m_grid->view()->objectName(), QStringLiteral("tvTest"));
    QVERIFY(m_messages->isEmpty());
    // Read-only rows, chosen whole and one at a time, 28 pixels high like the headings.
    QTreeView* rows = m_grid->rows();
    QCOMPARE(rows->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(rows->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(rows->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(rows->visualRect(m_grid->model()->index(0, 0)).height(), 28);
    QCOMPARE(rows->header()->height(), 28);

    // A failing query gives exactly one error message, starting with the method name, and the old
    // rows stay.
    BindCxGrid(m_grid.get(), QStringLiteral("select * from no_such_table"), {}, BindMode::Wait);
    QCOMPARE(m_messages->texts(MessageKind::Error).size(), 1);
    QVERIFY(m_messages->texts(MessageKind::Error).first().startsWith(QStringLiteral("【方法】BindCxGrid")));
    QCOMPARE(m_grid->view()->visibleRowCount(), 5); // the view keeps what it showed

    // Values are bound, never spliced into the statement.
    BindCxGrid(m_grid.get(), QStringLiteral("select * from tb_ReceiptMain where School = ? order by Id"),
               {QStringLiteral("一中' or '1'='1")}, BindMode::Wait);
    // Zero rows: the whole text, quotes included, is compared with School.
    QCOMPARE(m_grid->view()->visibleRowCount(), 0);
    BindCxGrid(m_grid.get(), QStringLiteral("select * from tb_ReceiptMain where School = ? order by Id"),
               {QStringLiteral("二中")}, BindMode::Wait);
    // Ascending Id here, so R002 comes before R005.
    QCOMPARE(shownKeys(m_grid.get()), QStringList({"R002", "R005"}));
}

void TestDataGrid::bindsInTheBackground()
{
    QSignalSpy bound(m_grid.get(), &DataGrid::bound);
    BindCxGrid(m_grid.get(), QStringLiteral("select * from tb_ReceiptMain where Total > ? order by Id"),
               {50});
    // Without BindMode::Wait the call returns while the bind is still running.
    QVERIFY(m_grid->view()->isBinding());
    // A second bind before the first ends wins; the first is dropped.
    BindCxGrid(m_grid.get(), QStringLiteral("select * from tb_ReceiptMain where Total < ? order by Id"),
               {50});
    // Only one bound signal arrives, for the second query, with true as its argument; Total < 50
    // leaves R002 (20.50), r004 (-3.00) and R005 (20.50).
    QVERIFY(bound.wait(10000));
    QTRY_VERIFY(!m_grid->view()->isBinding());
    QCOMPARE(bound.count(), 1);
    QCOMPARE(bound.first().first().toBool(), true);
    QCOMPARE(shownKeys(m_grid.get()), QStringList({"R002", "r004", "R005"}));
}

// Qt's painting borrows threads of its global pool and waits for them; a
// bind of seconds there froze the window until it ended.
void TestDataGrid::bindsOffQtsOwnThreads()
{
    QSignalSpy bound(m_grid.get(), &DataGrid::bound);
    BindCxGrid(
        m_grid.get(),
        QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n where x < 3000000) "
                       "select max(x) as ReceiptNO from n"),
        {});
    // Counting to 3000000 takes long enough to watch: a BackgroundWorkers thread is busy while
    // Qt's global pool has none active.
    QTRY_VERIFY(BackgroundWorkers()->activeThreadCount() > 0);
    QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    QVERIFY(bound.wait(60000));
    // max(x) is named ReceiptNO so that shownKeys, reading column 0, shows it.
    QCOMPARE(shownKeys(m_grid.get()), QStringList{QStringLiteral("3000000")});
}

void TestDataGrid::keyValueOfFocusedRow()
{
    // After a bind, the focused row is the first one shown.
    QCOMPARE(GridKeyValue(m_grid.get()), QStringLiteral("R005")); // the first row has the focus
    QTreeView* rows = m_grid->rows();
    QSignalSpy clicked(m_grid.get(), &DataGrid::cellClicked);
    // Clicking row 2, R003 in this order, emits cellClicked once and moves the focus there.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualRect(m_grid->model()->index(2, 1)).center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(GridKeyValue(m_grid.get()), QStringLiteral("R003"));

    // The focused row survives a find that keeps it, then the first takes over.
    m_grid->findEdit()->setText(QStringLiteral("1,234"));
    QCOMPARE(GridKeyValue(m_grid.get()), QStringLiteral("R003"));
    m_grid->findEdit()->setText(QStringLiteral("二中"));
    QCOMPARE(GridKeyValue(m_grid.get()), QStringLiteral("R005"));
    m_grid->findEdit()->setText(QStringLiteral("nothing like this"));
    // With no rows shown, the key value reads "0".
    QCOMPARE(GridKeyValue(m_grid.get()), QStringLiteral("0"));

    m_grid->findEdit()->clear();
    m_grid->view()->groupBy(QStringLiteral("School"));
    QCOMPARE(GridKeyValue(m_grid.get()), QString()); // a group row has the focus
    // "where 0" selects no rows, so the key reads "0" again.
    BindCxGrid(m_grid.get(), QStringLiteral("select * from tb_ReceiptMain where 0"), {}, BindMode::Wait);
    QCOMPARE(GridKeyValue(m_grid.get()), QStringLiteral("0"));
}

void TestDataGrid::groupsByDropMenuAndLevels()
{
    // With no entries yet, School becomes the only grouping wherever it is dropped.
    dropHeading(m_grid.get(), QStringLiteral("School"), 5);
    QCOMPARE(m_grid->view()->grouping(), QStringList{QStringLiteral("School")});
    // The entry shows the grouped column's caption: its left part (the
    // sort arrow sits at the right) holds text-dark pixels.
    m_grid->resize(800, 400);
    const QImage box = m_grid->groupByBox()->grab().toImage();
    SaveScreenshot(m_grid.get(), QStringLiteral("groupbox"));
    int dark = 0;
    // Counts pixels with gray below 100 in x 12 to 69 and y 6 to 29, clipped to the box height;
    // more than 20 means caption text was painted.
    for (int y = 6; y < 30 && y < box.height(); ++y) {
        for (int x = 12; x < 70; ++x)
            dark += qGray(box.pixel(x, y)) < 100 ? 1 : 0;
    }
    QVERIFY2(dark > 20, "the group entry's caption is not drawn");
    QVERIFY(m_grid->rows()->header()->isSectionHidden(3)); // shown in the group rows instead
    // Group values in pinyin order: 二 (er) before 一 (yi).
    QCOMPARE(topTexts(m_grid.get()), QStringList({"学校信息: 二中 (2 条记录, 合计金额 41.00)",
                                                  "学校信息: 一中 (3 条记录, 合计金额 1,331.56)"}));

    // Dropped left of "学校信息", the class becomes the outer level.
    dropHeading(m_grid.get(), QStringLiteral("Grade"), 0);
    QCOMPARE(m_grid->view()->grouping(), QStringList({"Grade", "School"}));
    GridModel* model = m_grid->model();
    // Two grades at the top, 二班 before 一班 in pinyin order.
    QCOMPARE(model->rowCount(), 2);
    const QModelIndex classOne = model->index(1, 0);
    // 一班 holds R001, R002 and r004, 100 + 20.50 - 3 = 117.50; within it 一中 holds R001 and r004,
    // 97.00.
    QCOMPARE(classOne.data().toString(), QStringLiteral("班级信息: 一班 (3 条记录, 合计金额 117.50)"));
    // Both schools appear in 一班.
    QCOMPARE(model->rowCount(classOne), 2);
    QCOMPARE(model->index(1, 0, classOne).data().toString(),
             QStringLiteral("学校信息: 一中 (2 条记录, 合计金额 97.00)"));

    m_grid->expandAll();
    QVERIFY(m_grid->rows()->isExpanded(model->index(1, 0, classOne)));
    // Changing the find text rebuilds the rows, and the first group's first child must still be
    // expanded.
    m_grid->findEdit()->setText(QStringLiteral("R00")); // expansion survives a change
    QVERIFY(m_grid->rows()->isExpanded(model->index(0, 0, model->index(0, 0))));
    m_grid->collapseAll();
    QVERIFY(!m_grid->rows()->isExpanded(model->index(0, 0)));

    // One group expanded by hand stays expanded across a sort.
    m_grid->rows()->expand(model->index(1, 0));
    // After the sort, group 1 must still be expanded and group 0 still collapsed.
    m_grid->view()->setColumnSort(QStringLiteral("Total"), Qt::DescendingOrder);
    QVERIFY(m_grid->rows()->isExpanded(model->index(1, 0)));
    QVERIFY(!m_grid->rows()->isExpanded(model->index(0, 0)));

    trigger(m_grid->createHeaderMenu(3), "mniGroupByColumn"); // School is grouped: the entry ungroups
    QCOMPARE(m_grid->view()->grouping(), QStringList{QStringLiteral("Grade")});
    m_grid->view()->ungroup(QStringLiteral("Grade"));
    QCOMPARE(model->rowCount(), 5); // "R00" also finds r004
    // Rows are data rows again, and the School section is shown.
    QCOMPARE(model->index(0, 0).data(GridModel::RowKindRole).toInt(), int(GridModel::RowKind::Data));
    QVERIFY(!m_grid->rows()->header()->isSectionHidden(3));
}

void TestDataGrid::findFiltersShownColumns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("letter case does not count")
        << "r00" << QStringList({"R005", "r004", "R003", "R002", "R001"});
    QTest::newRow("chinese") << "一中" << QStringList({"r004", "R003", "R001"});
    QTest::newRow("amount as shown") << "1,234" << QStringList({"R003"});
    QTest::newRow("date part") << "2018-02" << QStringList({"R005", "r004"});
    // StudentName is hidden in the designed columns, so "wang" matches nothing.
    QTest::newRow("hidden column is not searched") << "wang" << QStringList();
    QTest::newRow("nothing") << "zzz" << QStringList();
    // Only name columns are searched by their initials: 一中 is no "yz".
    QTest::newRow("school by initials") << "yz" << QStringList();
}

void TestDataGrid::findFiltersShownColumns()
{
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    QLineEdit* find = m_grid->findChild<QLineEdit*>(QStringLiteral("edtFind"));
    QVERIFY(find);
    find->setFocus();
    for (const QChar ch : text) // typed one key at a time, as a user does
        QTest::sendKeyEvent(QTest::Click, find, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QCOMPARE(find->text(), text);
    QCOMPARE(shownKeys(m_grid.get()), keys);
    // Escape clears the find text, and all five rows come back.
    QTest::keyClick(find, Qt::Key_Escape);
    QCOMPARE(find->text(), QString());
    QCOMPARE(m_grid->view()->visibleRowCount(), 5);
}

// The student's name is found by its pinyin initials as well, typed key by
// key in any letter case.
void TestDataGrid::findMatchesNameInitials()
{
    // The name column is shown first, since hidden columns are not searched.
    m_grid->view()->setColumnVisible(m_grid->view()->columnOfField(QStringLiteral("StudentName")), true);
    QLineEdit* find = m_grid->findEdit();
    find->setFocus();
    QTest::keyClicks(find, QStringLiteral("Z"));
    // "Z" keeps the two names whose initials start with it; the added "s" narrows to one.
    QCOMPARE(shownKeys(m_grid.get()), QStringList({"R005", "R001"})); // 赵七, 张三
    QTest::keyClicks(find, QStringLiteral("s"));
    QCOMPARE(shownKeys(m_grid.get()), QStringList({"R001"}));
    // setText replaces the whole text; "ls" matches only R002's name.
    find->setText(QStringLiteral("ls"));
    QCOMPARE(shownKeys(m_grid.get()), QStringList({"R002"}));
    // "wang l" keeps wang liu and drops Wang Wu.
    find->setText(QStringLiteral("wang l"));
    QCOMPARE(shownKeys(m_grid.get()), QStringList({"r004"}));
}

void TestDataGrid::footerSumsShownRows()
{
    // 100 + 20.50 + 1234.56 - 3 + 20.50 = 1372.56.
    QCOMPARE(m_grid->view()->footerText(QStringLiteral("Total")), QStringLiteral("1,372.56"));
    m_grid->findEdit()->setText(QStringLiteral("二中"));
    // Only the 二中 rows remain: 20.50 + 20.50 = 41.00.
    QCOMPARE(m_grid->view()->footerText(QStringLiteral("Total")), QStringLiteral("41.00"));
    m_grid->findEdit()->clear();

    // The summary menu of column 2 switches Total to the maximum, 1234.56; that of column 0 counts
    // the five receipt numbers.
    trigger(m_grid->createSummaryMenu(2), "mniSummaryMax");
    QCOMPARE(m_grid->view()->footerText(QStringLiteral("Total")), QStringLiteral("1,234.56"));
    trigger(m_grid->createSummaryMenu(0), "mniSummaryCount");
    QCOMPARE(m_grid->view()->footerText(QStringLiteral("ReceiptNO")), QStringLiteral("5"));
    QVERIFY(m_grid->footer()->isVisible());
    // The footer entry of the heading menu hides the footer row.
    trigger(m_grid->createHeaderMenu(0), "mniFooter");
    QVERIFY(!m_grid->footer()->isVisible());
}

void TestDataGrid::headingClicksSort()
{
    // The first click sorts Total ascending: -3.00, 20.50, 20.50, 100.00, 1234.56.
    clickHeading(m_grid.get(), 2);
    // Equal amounts keep the order of the query (R005 before R002).
    QCOMPARE(shownKeys(m_grid.get()), QStringList({"r004", "R005", "R002", "R001", "R003"}));
    // The second click sorts descending; the tie still keeps the query order, R005 before R002.
    clickHeading(m_grid.get(), 2);
    QCOMPARE(shownKeys(m_grid.get()), QStringList({"R003", "R001", "R005", "R002", "r004"}));
    clickHeading(m_grid.get(), 0, Qt::ShiftModifier); // second key: the number
    // ReceiptNO ascending breaks the tie, so R002 now comes before R005.
    QCOMPARE(shownKeys(m_grid.get()), QStringList({"R003", "R001", "R002", "R005", "r004"}));
    QCOMPARE(m_grid->view()->sort().size(), 2);
    clickHeading(m_grid.get(), 4); // a plain click sorts by that column alone; 二班 (er) before 一班 (yi)
    QCOMPARE(m_grid->view()->sort().size(), 1);
    // 二班 holds R005 and R003, 一班 holds r004, R002 and R001; ties keep the query order.
    QCOMPARE(shownKeys(m_grid.get()), QStringList({"R005", "R003", "r004", "R002", "R001"}));
    // Removing the sort returns to the query order.
    trigger(m_grid->createHeaderMenu(4), "mniSortNone");
    QCOMPARE(shownKeys(m_grid.get()), QStringList({"R005", "r004", "R003", "R002", "R001"}));
}

void TestDataGrid::headingMenuHidesAndChoosesColumns()
{
    // Hides column 1, the receipt date.
    trigger(m_grid->createHeaderMenu(1), "mniHideColumn");
    QVERIFY(m_grid->rows()->header()->isSectionHidden(1));
    m_grid->findEdit()->setText(QStringLiteral("2018-02")); // hidden columns are not searched
    QCOMPARE(m_grid->view()->visibleRowCount(), 0);
    m_grid->findEdit()->clear();

    // The chooser lists all six columns with a check for each visible one; checking an item shows
    // its column at once.
    QWidget* chooser = m_grid->showColumnChooser();
    auto* list = chooser->findChild<QListWidget*>(QStringLiteral("lstColumns"));
    QVERIFY(list);
    QCOMPARE(list->count(), 6);
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    list->item(1)->setCheckState(Qt::Checked);
    list->item(5)->setCheckState(Qt::Checked);
    QVERIFY(!m_grid->rows()->header()->isSectionHidden(1));
    QVERIFY(!m_grid->rows()->header()->isSectionHidden(5));

    // Best fit changes column 0 from its designed 120, and the view's stored width must equal the
    // header's section size.
    trigger(m_grid->createHeaderMenu(0), "mniBestFit");
    QVERIFY(m_grid->view()->column(0).width != 120);
    QCOMPARE(m_grid->view()->column(0).width, m_grid->rows()->header()->sectionSize(0));
}

void TestDataGrid::layoutRoundTrip()
{
    GridView* view = m_grid->view();
    // With no Grid folder yet, nothing has been saved.
    const QString designed = view->layoutText();
    QVERIFY(!QDir(m_folder->dataPath(QStringLiteral("Grid"))).exists());

    // Moved and resized sections, a hidden column, a two-key sort, grouping, find text, an average
    // summary and a hidden group box all go into the saved layout.
    m_grid->rows()->header()->moveSection(4, 0);
    m_grid->rows()->header()->resizeSection(2, 177);
    view->setColumnVisible(1, false);
    view->setSort(
        {{QStringLiteral("Total"), Qt::DescendingOrder}, {QStringLiteral("ReceiptNO"), Qt::AscendingOrder}});
    view->groupBy(QStringLiteral("School"));
    m_grid->findEdit()->setText(QStringLiteral("R00"));
    view->setSummaries({{QStringLiteral("Total"), SummaryKind::Average, QStringLiteral("0.00")}});
    view->setGroupByBoxVisible(false);
    // The file lands in Grid/tvTest.ini under the data path, named after the grid's object name.
    SaveGridLayout(m_grid.get());
    const QString saved = view->layoutText();
    QVERIFY(saved != designed);

    QFile file(m_folder->dataPath(QStringLiteral("Grid/tvTest.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // Each key before '=' must be ASCII, although the captions are Chinese.
    for (const QByteArray& line : content.split('\n')) {
        const QByteArray key = line.left(line.indexOf('='));
        QVERIFY2(QString::fromUtf8(key) == QString::fromLatin1(key), key.constData()); // ASCII keys
    }

    // Applying the designed layout text and clearing the find text returns to the start, section
    // order included.
    view->applyLayoutText(designed);
    m_grid->findEdit()->clear();
    QCOMPARE(view->layoutText(), designed);
    QCOMPARE(m_grid->rows()->header()->logicalIndex(0), 0);

    // Restoring reads the file back: layout text, find text, moved section, width 177, hidden
    // group box, and grouping by School, where "R00" keeps all five rows in 2 school groups.
    RestoreGridLayout(m_grid.get());
    QCOMPARE(view->layoutText(), saved);
    QCOMPARE(m_grid->findEdit()->text(), QStringLiteral("R00"));
    QCOMPARE(m_grid->rows()->header()->logicalIndex(0), 4);
    QCOMPARE(m_grid->rows()->header()->sectionSize(2), 177);
    QVERIFY(!m_grid->groupByBox()->isVisible());
    QCOMPARE(m_grid->model()->rowCount(), 2); // grouped by school again
}

void TestDataGrid::badLayoutFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expectedSort");
    QTest::addColumn<int>("expectedWidth");
    // Each row is written to Grid/tvTest.ini; the restore must keep the six designed columns, no
    // grouping and all rows, and report nothing.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[View\x01]=\x02\n\n\xc3", 14) << QString()
                                    << 120;
    QTest::newRow("empty") << QByteArray() << QString() << 120;
    // Entries naming "Gone", which is no column, are dropped, while those naming Total still
    // apply: sort Total descending and width 150.
    QTest::newRow("older column set")
        << QByteArray("[View]\nOrder=Gone;Total;ReceiptNO\nSort=Gone:asc;Total:desc\nGroup=Gone\n"
                      "[Columns]\nGone.Width=50\nTotal.Width=150\n")
        << QStringLiteral("Total:desc") << 150;
    // An unknown order, bad summaries, non-boolean values and an unreadable width are ignored:
    // only School:asc survives, and Total keeps its width of 120.
    QTest::newRow("hand-edited values")
        << QByteArray("[View]\nSort=Total:sideways;School:asc\nSummaries=Total:median:x;:sum:;Total\n"
                      "GroupByBox=maybe\n[Columns]\nTotal.Width=abc\nReceiptNO.Width=-5\nSchool.Width=99999\n"
                      "Total.Visible=2\n")
        << QStringLiteral("School:asc") << 120;
}

void TestDataGrid::badLayoutFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expectedSort);
    QFETCH(int, expectedWidth);
    QVERIFY(QDir().mkpath(m_folder->dataPath(QStringLiteral("Grid"))));
    QFile file(m_folder->dataPath(QStringLiteral("Grid/tvTest.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    RestoreGridLayout(m_grid.get());
    GridView* view = m_grid->view();
    QStringList sort;
    // Rebuilds the sort in the same field:order form as the expected text.
    for (const GridSortField& s : view->sort())
        sort << s.field + (s.order == Qt::AscendingOrder ? QStringLiteral(":asc") : QStringLiteral(":desc"));
    QCOMPARE(sort.join(QLatin1Char(';')), expectedSort);
    QCOMPARE(view->column(2).width, expectedWidth);
    QCOMPARE(view->columnCount(), 6);
    QVERIFY(view->grouping().isEmpty());
    QVERIFY(view->column(2).visible);
    // The designed Sum summary still adds up all five totals.
    QCOMPARE(view->footerText(QStringLiteral("Total")), QStringLiteral("1,372.56"));
    QCOMPARE(view->visibleRowCount(), 5);
    QVERIFY(m_messages->isEmpty());
}

void TestDataGrid::restoreWithoutFileLeavesDesign()
{
    const QString designed = m_grid->view()->layoutText();
    RestoreGridLayout(m_grid.get());
    // Restoring without a file creates the Grid folder and leaves the design as it was.
    QVERIFY(QDir(m_folder->dataPath(QStringLiteral("Grid"))).exists());
    QCOMPARE(m_grid->view()->layoutText(), designed);
}

// A file where the folder should be: saving reports it, restoring finds
// no layout, neither harms the view.
void TestDataGrid::unwritableLayoutIsReported()
{
    // An empty file named Grid stands where the folder should be.
    QFile blocker(m_folder->dataPath(QStringLiteral("Grid")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString designed = m_grid->view()->layoutText();
    SaveGridLayout(m_grid.get());
    const QStringList errors = m_messages->texts(MessageKind::Error);
    // Saving gives exactly one error message, starting with the method name; restoring adds none.
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().startsWith(QStringLiteral("【方法】SaveGridLayout")));
    RestoreGridLayout(m_grid.get());
    QCOMPARE(m_messages->texts(MessageKind::Error).size(), 1);
    QCOMPARE(m_grid->view()->layoutText(), designed);
}

void TestDataGrid::detailRowsBeneathMasters()
{
    // Three detail lines, two for R003 and one for R001, each with SubTotal 10.
    for (const auto& line : QList<QStringList>{
             {"R003", "1", "A1", "书费"}, {"R003", "2", "B2", "学费"}, {"R001", "1", "C3", "杂费"}}) {
        QVERIFY(ExecSql(
            QStringLiteral("insert into tb_ReceiptDetail (ReceiptNO, \"index\", Code, Name, SubTotal) "
                           "values (?, ?, ?, ?, ?)"),
            {line[0], line[1], line[2], line[3], 10}));
    }
    // Detail lines are matched to master rows by receipt number, given by the last two arguments.
    GridView* detail = m_grid->addDetailView(
        QStringLiteral("tvTestDetail"),
        {{QStringLiteral("index"), QStringLiteral("序号"), 60, true, GridDataKind::Integer, {}},
         {QStringLiteral("Code"), QStringLiteral("收费编号"), 80, true, GridDataKind::Text, {}},
         {QStringLiteral("Name"), QStringLiteral("收费名称"), 80, true, GridDataKind::Text, {}}},
        QStringLiteral("ReceiptNO"), QStringLiteral("ReceiptNo"));
    BindCxGrid(detail, QStringLiteral("select * from tb_ReceiptDetail order by ReceiptNo, \"index\""), {},
               BindMode::Wait);
    GridModel* model = m_grid->model();
    // Row 2 of the newest-first order is R003.
    const QModelIndex r003 = model->index(2, 0);
    QCOMPARE(model->rowCount(r003), 3); // captions, then two lines
    // The first child row holds the captions, so its column 1 is 收费编号; row 2 is R003's second
    // line.
    QCOMPARE(model->index(0, 1, r003).data().toString(), QStringLiteral("收费编号"));
    QCOMPARE(model->index(2, 2, r003).data().toString(), QStringLiteral("学费"));
    QCOMPARE(model->rowCount(model->index(1, 0)), 0); // r004 has no lines
    // Expanders only where lines are, worked out per row and, once the master
    // is bound again with its detail in place, for all rows at once.
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex master = model->index(row, 0);
            // hasChildren must agree with rowCount for every master row in both passes.
            QCOMPARE(model->hasChildren(master), model->rowCount(master) > 0);
        }
        // Binding the master again with the detail already bound covers the all-rows path.
        BindCxGrid(m_grid.get(), selectAll(), {}, BindMode::Wait);
    }
    QVERIFY(model->hasChildren(model->index(2, 0)));
    QVERIFY(!model->hasChildren(model->index(1, 0)));
    m_grid->expandAll();
    QVERIFY(m_grid->rows()->isExpanded(r003));
    // Detail cells follow the master's column order.
    m_grid->rows()->header()->moveSection(0, 2);
    // After section 0 moves to the third place, column 1 of the caption row holds 序号.
    QCOMPARE(model->index(0, 1, model->index(2, 0)).data().toString(), QStringLiteral("序号"));
}

void TestDataGrid::translationRenamesCaptions()
{
    // tb_Translate maps old text to new; this row renames the ReceiptNO heading.
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Translate (OldValue, NewValue) values (?, ?)"),
                    {QStringLiteral("收据编号"), QStringLiteral("票据号")}));
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Translate (OldValue, NewValue) values (?, ?)"),
                    {QStringLiteral("升序排序"), QStringLiteral("X")}));
    ApplyTranslation(m_grid.get(), {m_grid.get()});
    QCOMPARE(m_grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("票据号"));
    std::unique_ptr<QMenu> menu(m_grid->createHeaderMenu(0));
    // Although tb_Translate maps 升序排序 to X, the menu created after ApplyTranslation keeps its
    // entry's text.
    QCOMPARE(menu->findChild<QAction*>(QStringLiteral("mniSortAscending"))->text(),
             QStringLiteral("升序排序"));
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
