// Measures the receipt editor as the operator meets it, on a generated
// database (offscreen):
//   bench_editor <program folder with Data/Data.db>
// recomputing amounts over ten full lines, a key typed into a price, the
// quick-pick list on a click and on a typed code, and opening the student
// picker. Nothing is stored.

#include "BenchTiming.h"

#include "core/DateFormats.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "masterdata/StudentProduct.h"
#include "receipts/EditFrm.h"
#include "receipts/LineGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

QString count(const char* table)
{
    return QueryToStrings(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).value(0);
}

/// Opens the editor of @p grid on @p row, @p column; returns its line edit.
QLineEdit* openCell(QTableWidget* grid, int row, int column)
{
    grid->setFocus();
    grid->setCurrentCell(row, column);
    QTest::keyClick(grid, Qt::Key_F2);
    return qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
}

void closeCell(QLineEdit* editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

void fillTenLines(QTableWidget* grid)
{
    for (int r = 0; r < 10; ++r) {
        const QStringList values = {QStringLiteral("P%1").arg(r), QStringLiteral("项目%1").arg(r),
                                    QStringLiteral("次"), QString::number(r + 1),
                                    QStringLiteral("%1.25").arg(r * 7)};
        for (int c = 0; c < values.size(); ++c)
            grid->item(r, c + 1)->setText(values.at(c));
    }
}

void benchRecalcAmounts()
{
    QWidget host;
    auto* grid = new QTableWidget(&host);
    auto* total = new QLineEdit(&host);
    LineGrid lines(grid, total, &host);
    lines.SetupLineGrids();
    fillTenLines(grid);
    report("RecalcAmounts: one line and the total of ten",
           measure(1000, [&](int i) { lines.RecalcAmounts(i % 10); }), 1);
    std::printf("   total %s\n", qPrintable(total->text()));
}

void benchAmounts(QTableWidget* grid)
{
    fillTenLines(grid);
    // Re-typing the last digit of a price: the amount of that line and the
    // total over all ten lines follow the key.
    QLineEdit* price = openCell(grid, 9, 5);
    if (!price) {
        std::printf("no price editor\n");
        return;
    }
    price->end(false);
    report("one key in a price: amount and total of ten lines",
           measure(1000, [&](int i) { QTest::keyClick(price, i % 2 ? Qt::Key_5 : Qt::Key_Backspace); }), 1);
    closeCell(price);
}

void benchQuickPick(TfrmEdit& frm, QTableWidget* grid)
{
    auto* pick = frm.findChild<QTableView*>(QStringLiteral("sgProduct"));
    const QRect code = grid->visualRect(grid->model()->index(3, 1));
    report("click a code cell: every charge item listed",
           measure(10,
                   [&](int) {
                       grid->item(3, 1)->setText(QString());
                       QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, code.center());
                   }),
           30);
    std::printf("   the list holds %d charge items\n", pick ? pick->model()->rowCount() : -1);
    QLineEdit* editor = openCell(grid, 3, 1);
    if (!editor)
        return;
    const QString keys = QStringLiteral("P0123");
    report("one key typed into a code: list narrowed",
           measure(50,
                   [&](int i) {
                       if (i % keys.size() == 0)
                           editor->clear();
                       QTest::keyClick(editor, keys.at(i % keys.size()).toLatin1());
                   }),
           30);
    closeCell(editor);
}

// Initials typed as the operator types them ("zs" for 张三), timed with
// every match counted. Before each round the list is bound anew (as on
// entering the box), which also empties the search's memory of earlier
// texts, so the first key searches all 100,000 students and the second
// narrows its matches. The baseline in the same run is a Chinese character
// typed, the search the picker had before initials.
void benchInitials(QComboBox* box, const QStringList& names)
{
    const QStringList pairs = {QStringLiteral("zs"), QStringLiteral("lw"), QStringLiteral("wf"),
                               QStringLiteral("cj")};
    auto rebind = [&] {
        box->showPopup();
        box->hidePopup();
        box->lineEdit()->clear();
    };
    auto type = [&](const QString& text) {
        QTest::sendKeyEvent(QTest::Click, box->lineEdit(), Qt::Key_unknown, text, Qt::NoModifier);
        return box->completer()->completionCount();
    };
    for (int run = 1; run <= 3; ++run) {
        const Figures chinese = measure(
            12, [&](int) { rebind(); }, [&](int i) { type(names.at(i % names.size())); });
        const Figures first = measure(
            12, [&](int) { rebind(); }, [&](int i) { type(pairs.at(i % pairs.size()).left(1)); });
        const Figures second = measure(
            12,
            [&](int i) {
                rebind();
                type(pairs.at(i % pairs.size()).left(1));
            },
            [&](int i) { type(pairs.at(i % pairs.size()).mid(1)); });
        std::printf("run %d\n", run);
        report("  baseline: a Chinese character, all searched", chinese, 30);
        report("  initials: first key, all searched", first, 30);
        report("  initials: second key, narrowing", second, 30);
        std::printf("   ratio first key of initials / Chinese (median) %.2f; \"%s\" found %d students\n",
                    first.median / chinese.median, qPrintable(box->currentText()),
                    box->completer()->completionCount());
    }
}

// The picker listing every student, three runs, each beside the sqlite3
// shell reading the same rows (the picker's own statement) from the same
// file in the same run: once after a change of the students (the list is
// read anew, as after a save or a write of another desk) and once unchanged.
void benchPickerListing(TfrmEdit& frm, const QString& database)
{
    auto* box = frm.findChild<QComboBox*>(QStringLiteral("cbbStudentName"));
    SqlParams params;
    const QString sql = StudentSearchSql(QString(), 0, &params);
    const auto open = [&] {
        box->showPopup();
        QCoreApplication::processEvents();
        const int listed = box->view()->model()->rowCount();
        box->hidePopup();
        return listed;
    };
    const auto touch = [] {
        ExecSql(QStringLiteral("update tb_Student set Address = Address where Id = (select max(Id) from tb_Student)"));
    };
    std::printf("the student picker listing every student (three runs; baseline: sqlite3 shell, same statement)\n");
    for (int run = 1; run <= 3; ++run) {
        QList<double> shell;
        for (int i = 0; i < 3; ++i)
            shell << runProgramMs(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), database, sql});
        std::sort(shell.begin(), shell.end());
        int listed = 0;
        const Figures changed = measure(5, [&](int) { touch(); }, [&](int) { listed = open(); });
        const Figures unchanged = measure(5, [&](int) { open(); });
        std::printf("run %d\n", run);
        report("  baseline: sqlite3 shell reading the same rows", {shell.at(1), shell.last()}, 200);
        report("  picker opened after a change, every student listed", changed, 200);
        report("  picker opened again, unchanged", unchanged, 200);
        std::printf("   %d students listed; ratio after a change / shell (median) %.2f\n", listed,
                    changed.median / shell.at(1));
    }
}

void benchStudentPicker(TfrmEdit& frm)
{
    report("reading every student (the picker's query)", measure(5, [](int) { SearchStudents(QString()); }),
           200);
    auto* box = frm.findChild<QComboBox*>(QStringLiteral("cbbStudentName"));
    report("open the student picker (all students bound)",
           measure(5,
                   [&](int) {
                       box->showPopup();
                       QCoreApplication::processEvents();
                       box->hidePopup();
                   }),
           200);
    report("open the student picker after a change (list read anew)",
           measure(5,
                   [&](int) {
                       ExecSql(QStringLiteral("update tb_Student set Address = Address where Id = "
                                              "(select max(Id) from tb_Student)"));
                       box->showPopup();
                       QCoreApplication::processEvents();
                       box->hidePopup();
                   }),
           200);
    // The usual way: a receipt was saved (the editor clears its fields), and
    // the operator takes half a second before opening the list again.
    report("open the student picker half a second after a save",
           measure(
               5,
               [&](int) {
                   ExecSql(QStringLiteral("update tb_Student set Address = Address where Id = "
                                          "(select max(Id) from tb_Student)"));
                   frm.ClearStudentFields();
                   QTest::qWait(500);
               },
               [&](int) {
                   box->showPopup();
                   QCoreApplication::processEvents();
                   box->hidePopup();
               }),
           200);
    std::printf("   the picker lists %d students\n", box->count());
    report("first key typed after entering the name (binds)",
           measure(5,
                   [&](int) {
                       box->completer()->popup()->hide();
                       frm.findChild<QLineEdit*>(QStringLiteral("edtStudentPhone"))->setFocus();
                       box->setFocus();
                       box->lineEdit()->clear();
                       QTest::keyClick(box->lineEdit(), '1');
                   }),
           200);
    // A new search each time: the box is emptied, then a common family name
    // is typed (as an input method sends it), matched anywhere in the names.
    const QStringList names = {QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"),
                               QStringLiteral("刘")};
    report("a name typed into the student box: list searched",
           measure(20,
                   [&](int i) {
                       box->lineEdit()->clear();
                       QTest::sendKeyEvent(QTest::Click, box->lineEdit(), Qt::Key_unknown,
                                           names.at(i % names.size()), Qt::NoModifier);
                   }),
           30);
    std::printf("   the last search found %d students\n", box->completer()->completionCount());
    benchInitials(box, names);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2 ||
        !QFileInfo(QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("Data/Data.db"))).isFile()) {
        std::fprintf(stderr, "usage: bench_editor <program folder with Data/Data.db>\n");
        return 2;
    }
    InstallDateFormats();
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    CurrentUser.Realname = QStringLiteral("基准");
    std::printf("students %s, charge items %s\n", qPrintable(count("tb_Student")),
                qPrintable(count("tb_Product")));
    TfrmEdit frm;
    frm.resize(1400, 800);
    QElapsedTimer shown;
    shown.start();
    frm.show();
    if (!QTest::qWaitForWindowExposed(&frm))
        return 1;
    std::printf("%-52s %8.3f ms\n", "first showing of the editor", shown.nsecsElapsed() / 1e6);
    frm.activateWindow();
    (void)QTest::qWaitForWindowActive(&frm);
    auto* grid = frm.findChild<QTableWidget*>(QStringLiteral("sgAdd"));
    benchRecalcAmounts();
    benchAmounts(grid);
    benchQuickPick(frm, grid);
    benchStudentPicker(frm);
    benchPickerListing(frm, QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("Data/Data.db")));
    return 0;
}
