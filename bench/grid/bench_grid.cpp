// Speed and memory of the receipt list's grid on the benchmark database:
// binding (in the background, with the interface thread's longest pause),
// sorting, grouping, ungrouping, find keystrokes, footer updates and the
// export, each timed with the model reset and a repaint of the rows. The
// bind and grouping queries are also run by the sqlite3 shell on the same
// file for comparison.
//
//   bench_grid <program-folder>
#include "data/ProgramFolder.h"
#include "grid/DataGrid.h"
#include "grid/GridExport.h"
#include "grid/GridPanels.h"
#include "grid/GridTreeView.h"
#include "receipts/ReceiptListStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

double memoryMb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

void report(const char* what, double ms, double targetMs)
{
    std::printf("%-44s %9.1f ms   (target <= %.0f ms)%s\n", what, ms, targetMs,
                ms > targetMs ? "  OVER" : "");
    std::fflush(stdout);
}

// Runs @p change, then lets the grid reset and paint its visible rows.
double timeChange(DataGrid* grid, const std::function<void()>& change)
{
    QElapsedTimer t;
    t.start();
    change();
    grid->rows()->viewport()->repaint();
    grid->footer()->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

double shellMs(const QString& database, const QString& sql)
{
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    shell.start(QStringLiteral("sqlite3"), {database, sql});
    if (!shell.waitForFinished(600000) || shell.exitCode() != 0)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

// Lets the event loop run (sleeping while there is nothing to do) until
// @p done says so.
void runUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    poll.start(10);
    loop.exec();
}

void bindAndCompare(DataGrid* grid)
{
    const ReceiptListStore::Statement s = ReceiptListStore::ListStatement(std::nullopt);
    bool bound = false;
    const QMetaObject::Connection done = QObject::connect(grid, &DataGrid::bound, [&bound] { bound = true; });
    qint64 longestPause = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestPause = std::max(longestPause, sinceTick.restart()); });
    QElapsedTimer t;
    t.start();
    sinceTick.start();
    ticker.start();
    BindCxGrid(grid, s.sql, s.params);
    runUntil([&bound] { return bound; });
    QObject::disconnect(done);
    grid->rows()->viewport()->repaint();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    ticker.stop();
    const int rows = grid->view()->visibleRowCount();
    std::printf("rows bound: %d\n", rows);
    report("bind (background, until shown)", ms, rows > 500000 ? 3000 : 1000);
    std::printf("%-44s %9lld ms\n", "  longest pause of the interface thread", longestPause);
    const double shell = shellMs(DatabaseFile(), s.sql.simplified() + QLatin1Char(';'));
    std::printf("%-44s %9.1f ms   ratio grid/shell %.2f\n", "  sqlite3 shell, same statement", shell,
                ms / shell);
}

// Columns with many different values are ranked on a worker after binding;
// waits until that is done, as a user would notice nothing of it.
void waitForRanks(GridView* view)
{
    QElapsedTimer t;
    t.start();
    const auto store = view->result()->store;
    runUntil([&store] {
        for (int c = 0; c < store->columnCount(); ++c) {
            const GridColumnData& data = store->column(c);
            if (data.entryCount() > 4096 && data.ranksByCollation() && !data.hasRanks())
                return false;
        }
        return true;
    });
    std::printf("%-44s %9lld ms\n", "  (background ranking finished after)", t.elapsed());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_grid <program-folder>\n");
        return 2;
    }
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    std::printf("database: %s\nmemory at start: %.0f MB\n", qPrintable(DatabaseFile()), memoryMb("VmRSS:"));

    DataGrid grid;
    grid.setObjectName(QStringLiteral("tvList"));
    grid.setColumns(ReceiptListStore::ReceiptMainColumns());
    grid.setKeyField(QStringLiteral("ReceiptNO"));
    grid.setSummaries({{QStringLiteral("Total"), SummaryKind::Sum, QStringLiteral(",0.00")}});
    grid.resize(1400, 800);
    grid.show();
    QCoreApplication::processEvents();

    std::printf("memory before binding: VmRSS %.0f MB (anonymous %.0f MB, files %.0f MB)\n",
                memoryMb("VmRSS:"), memoryMb("RssAnon:"), memoryMb("RssFile:"));
    bindAndCompare(&grid);
    std::printf("memory after binding: VmRSS %.0f MB (anonymous %.0f MB), of which rows %zu MB\n",
                memoryMb("VmRSS:"), memoryMb("RssAnon:"),
                grid.view()->result()->store->memoryBytes() / 1048576);
    const int rows = grid.view()->visibleRowCount();
    const double target = rows > 500000 ? 1000 : 150;
    const double findTarget = rows > 500000 ? 100 : 150;
    GridView* view = grid.view();

    report("sort by amount (right after binding)",
           timeChange(&grid, [&] { view->clickSort(QStringLiteral("Total"), false); }), target);
    report("sort by amount, descending",
           timeChange(&grid, [&] { view->clickSort(QStringLiteral("Total"), false); }), target);
    waitForRanks(view);
    report("sort by student name",
           timeChange(&grid, [&] { view->clickSort(QStringLiteral("StudentName"), false); }), target);
    report("sort by student name, descending",
           timeChange(&grid, [&] { view->clickSort(QStringLiteral("StudentName"), false); }), target);
    report("add second sort column (receipt number)",
           timeChange(&grid, [&] { view->clickSort(QStringLiteral("ReceiptNO"), true); }), target);
    report("sort by address (all different)",
           timeChange(&grid, [&] { view->clickSort(QStringLiteral("Address"), false); }), target);
    report("clear sorting", timeChange(&grid, [&] { view->setSort({}); }), target);

    QElapsedTimer groupTimer;
    report("group by school", timeChange(&grid, [&] { view->groupBy(QStringLiteral("School")); }), target);
    report("group by school, then class", timeChange(&grid, [&] { view->groupBy(QStringLiteral("Grade")); }),
           target);
    report("expand all groups", timeChange(&grid, [&] { grid.expandAll(); }), target);
    report("collapse all groups", timeChange(&grid, [&] { grid.collapseAll(); }), target);
    report("ungroup class", timeChange(&grid, [&] { view->ungroup(QStringLiteral("Grade")); }), target);
    report("ungroup school", timeChange(&grid, [&] { view->ungroup(QStringLiteral("School")); }), target);
    const double groupMs = timeChange(&grid, [&] { view->groupBy(QStringLiteral("PayType")); });
    report("group by payment type", groupMs, target);
    const double groupShell =
        shellMs(DatabaseFile(),
                QStringLiteral("select PayType, count(*), sum(Total) from tb_ReceiptMain group by PayType;"));
    std::printf("%-44s %9.1f ms   ratio grid/shell %.2f\n", "  sqlite3 shell, group by PayType", groupShell,
                groupMs / groupShell);
    timeChange(&grid, [&] { view->ungroup(QStringLiteral("PayType")); });

    QLineEdit* find = grid.findEdit();
    double worst = 0;
    for (const QString& typed :
         {QStringLiteral("S"), QStringLiteral("SJ"), QStringLiteral("SJ1"), QStringLiteral("SJ18"),
          QStringLiteral("SJ180"), QStringLiteral("SJ1803"), QStringLiteral("SJ180"), QString(),
          QStringLiteral("张"), QStringLiteral("张伟"), QStringLiteral("张"), QString(), QStringLiteral("1"),
          QStringLiteral("13"), QStringLiteral("138"), QString()}) {
        const double ms = timeChange(&grid, [&] { find->setText(typed); });
        worst = std::max(worst, ms);
        char label[80];
        std::snprintf(label, sizeof label, "find \"%s\" (%d rows)", qPrintable(typed),
                      view->visibleRowCount());
        report(label, ms, findTarget);
    }
    report("find keystroke, worst", worst, findTarget);
    report("footer: sum to maximum",
           timeChange(
               &grid,
               [&] {
                   view->setSummaries({{QStringLiteral("Total"), SummaryKind::Max, QStringLiteral(",0.00")}});
               }),
           target);
    report("footer: back to sum",
           timeChange(
               &grid,
               [&] {
                   view->setSummaries({{QStringLiteral("Total"), SummaryKind::Sum, QStringLiteral(",0.00")}});
               }),
           target);

    std::printf("memory after the grid work: VmRSS %.0f MB, VmHWM %.0f MB (target <= %d MB)\n",
                memoryMb("VmRSS:"), memoryMb("VmHWM:"), rows > 500000 ? 500 : 250);
    // A second binding keeps the rows shown until the new ones are read.
    bindAndCompare(&grid);
    std::printf("memory after binding again: VmRSS %.0f MB, VmHWM %.0f MB\n", memoryMb("VmRSS:"),
                memoryMb("VmHWM:"));

    if (rows <= 500000) {
        QTemporaryDir out;
        QElapsedTimer t;
        t.start();
        qint64 lastDone = 0;
        QString error;
        const bool ok = WriteGridWorkbook(
            *view, out.filePath(QStringLiteral("list.xls")), QStringLiteral("frmList"),
            [&](qint64 done, qint64) {
                lastDone = done;
                return true;
            },
            &error);
        report(ok ? "export to .xls" : "export to .xls FAILED", double(t.nsecsElapsed()) / 1e6, 10000);
        std::printf("  progress reported up to %lld rows; file %lld bytes %s\n", lastDone,
                    QFileInfo(out.filePath(QStringLiteral("list.xls"))).size(), qPrintable(error));
        std::printf("memory after the export: VmRSS %.0f MB, VmHWM %.0f MB\n", memoryMb("VmRSS:"),
                    memoryMb("VmHWM:"));
    }
    return 0;
}
