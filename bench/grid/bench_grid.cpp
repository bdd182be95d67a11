// Speed and memory of the receipt list's grid on the benchmark database:
// binding in the background (with the interface thread's longest pause),
// sorting, grouping, ungrouping, expanding, find keystrokes, footer changes,
// binding again and the export. Each change is timed with the model reset
// and a repaint of the rows, three times from the same starting point. The
// bind and a grouping query also run in the sqlite3 shell on the same file.
//
//   bench_grid <program-folder>
#include "BenchTiming.h"

#include "data/ProgramFolder.h"
#include "grid/DataGrid.h"
#include "grid/GridExport.h"
#include "grid/GridPanels.h"
#include "grid/GridTreeView.h"
#include "receipts/ReceiptListStore.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr int kRounds = 3;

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

void printMemory(const char* when, double limitMb = 0)
{
    std::printf("memory %-45s VmRSS %6.0f MB   VmHWM %6.0f MB", when, memoryMb("VmRSS:"), memoryMb("VmHWM:"));
    if (limitMb > 0)
        std::printf("   (target <= %g MB)", limitMb);
    std::printf("\n");
}

double shellMs(const QString& database, const QString& sql)
{
    return runProgramMs(QStringLiteral("sqlite3"), {database, sql});
}

void compareWithShell(const char* what, double gridMs, const QString& sql)
{
    const double shell = shellMs(DatabaseFile(), sql.simplified() + QLatin1Char(';'));
    std::printf("  %-50s %8.1f ms   grid/shell %.2f\n", what, shell, gridMs / shell);
}

class Bench
{
public:
    Bench()
    {
        m_grid.setObjectName(QStringLiteral("tvList"));
        m_grid.setColumns(ReceiptListStore::ReceiptMainColumns());
        m_grid.setKeyField(QStringLiteral("ReceiptNO"));
        m_grid.setSummaries({{QStringLiteral("Total"), SummaryKind::Sum, QStringLiteral(",0.00")}});
        m_grid.resize(1400, 800);
        m_grid.show();
        QCoreApplication::processEvents();
    }

    DataGrid& grid() { return m_grid; }
    GridView* view() { return m_grid.view(); }
    int rows() { return view()->visibleRowCount(); }
    bool large() { return rows() > 500000; }

    /// Binds in the background while a timer notes how long the interface
    /// thread was ever kept from running it.
    double bind()
    {
        const ReceiptListStore::Statement s = ReceiptListStore::ListStatement(std::nullopt);
        bool bound = false;
        const auto done = QObject::connect(&m_grid, &DataGrid::bound, [&bound] { bound = true; });
        qint64 longestPause = 0;
        QElapsedTimer sinceTick;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestPause = std::max(longestPause, sinceTick.restart()); });
        QElapsedTimer t;
        t.start();
        sinceTick.start();
        ticker.start(5);
        BindCxGrid(&m_grid, s.sql, s.params);
        runUntil([&bound] { return bound; });
        QObject::disconnect(done);
        paint();
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("rows bound: %d\n", rows());
        report("bind in the background, until shown", {ms, ms}, large() ? 3000 : 1000);
        std::printf("  %-50s %8lld ms\n", "longest pause of the interface thread", longestPause);
        compareWithShell("sqlite3 shell, the same statement", ms, s.sql);
        return ms;
    }

    /// A change from the state @p prepare makes, timed with its repaint.
    Figures change(const char* what, const std::function<void()>& prepare, const std::function<void()>& work,
                   double limit)
    {
        const Figures f = measure(
            kRounds,
            [&](int) {
                prepare();
                paint();
            },
            [&](int) {
                work();
                paint();
            });
        report(what, f, limit);
        return f;
    }

    /// Pinyin ranks of the Chinese columns are made on a worker after
    /// binding; waits until they are there.
    void waitForRanks()
    {
        QElapsedTimer t;
        t.start();
        const auto store = view()->result()->store;
        runUntil([&store] {
            for (int c = 0; c < store->columnCount(); ++c) {
                const GridColumnData& data = store->column(c);
                if (data.entryCount() > 4096 && data.ranksByCollation() && !data.hasRanks())
                    return false;
            }
            return true;
        });
        std::printf("  %-50s %8lld ms\n", "(pinyin ranks ready after binding plus)", t.elapsed());
    }

    void typeIntoFind(const QString& before, const QString& after, double limit)
    {
        QLineEdit* find = m_grid.findEdit();
        const QString label = QStringLiteral("find keystroke \"%1\" -> \"%2\"").arg(before, after);
        const Figures f = change(
            label.toUtf8().constData(), [&] { find->setText(before); }, [&] { find->setText(after); }, limit);
        std::printf("  %-50s %8d rows\n", "shown after it", rows());
        m_worstFind = std::max(m_worstFind, f.worst);
    }
    double worstFind() const { return m_worstFind; }

    void exportAll()
    {
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("list.xls"));
        qint64 lastDone = 0;
        QString error;
        const Figures f = measure(1, [&](int) {
            WriteGridWorkbook(
                *view(), path, QStringLiteral("frmList"),
                [&](qint64 done, qint64) {
                    lastDone = done;
                    return true;
                },
                &error);
        });
        report(error.isEmpty() ? "export to .xls" : "export to .xls FAILED", f, 10000);
        std::printf("  progress reported up to %lld rows; file of %lld bytes %s\n", lastDone,
                    QFileInfo(path).size(), qPrintable(error));
    }

private:
    void paint()
    {
        m_grid.rows()->viewport()->repaint();
        m_grid.footer()->repaint();
    }

    DataGrid m_grid;
    double m_worstFind = 0;
};

void sorting(Bench& b, double limit)
{
    GridView* v = b.view();
    const QString total = QStringLiteral("Total");
    auto unsorted = [v] { v->setSort({}); };
    b.change(
        "sort by amount (the first round also ranks)", unsorted, [&] { v->clickSort(total, false); }, limit);
    b.change(
        "sort by amount, descending",
        [&] {
            v->setSort({{total, Qt::AscendingOrder}});
        },
        [&] { v->clickSort(total, false); }, limit);
    b.waitForRanks();
    b.change(
        "sort by student name", unsorted, [v] { v->clickSort(QStringLiteral("StudentName"), false); }, limit);
    b.change(
        "sort by address (all different)", unsorted, [v] { v->clickSort(QStringLiteral("Address"), false); },
        limit);
    b.change(
        "add a second sort column (receipt number)",
        [&] {
            v->setSort({{total, Qt::DescendingOrder}});
        },
        [v] { v->clickSort(QStringLiteral("ReceiptNO"), true); }, limit);
    b.change(
        "clear the sorting",
        [&] {
            v->setSort({{total, Qt::DescendingOrder}});
        },
        unsorted, limit);
}

void grouping(Bench& b, double limit)
{
    GridView* v = b.view();
    DataGrid& grid = b.grid();
    const QString school = QStringLiteral("School");
    const QString grade = QStringLiteral("Grade");
    b.change(
        "group by school", [v] { v->setGrouping({}); }, [&] { v->groupBy(school); }, limit);
    const Figures byPayType = b.change(
        "group by payment type", [v] { v->setGrouping({}); }, [v] { v->groupBy(QStringLiteral("PayType")); },
        limit);
    compareWithShell(
        "sqlite3 shell, group by PayType with count and sum", byPayType.median,
        QStringLiteral("select PayType, count(*), sum(Total) from tb_ReceiptMain group by PayType"));
    b.change(
        "group by class within school", [&] { v->setGrouping({school}); }, [&] { v->groupBy(grade); }, limit);
    b.change(
        "expand all groups", [&] { grid.collapseAll(); }, [&] { grid.expandAll(); }, limit);
    b.change(
        "collapse all groups", [&] { grid.expandAll(); }, [&] { grid.collapseAll(); }, limit);
    b.change(
        "ungroup class",
        [&] {
            v->setGrouping({school, grade});
        },
        [&] { v->ungroup(grade); }, limit);
    b.change(
        "ungroup school", [&] { v->setGrouping({school}); }, [&] { v->ungroup(school); }, limit);
}

void finding(Bench& b, double limit)
{
    const QStringList typed = {QString(),
                               QStringLiteral("S"),
                               QStringLiteral("SJ"),
                               QStringLiteral("SJ1"),
                               QStringLiteral("SJ18"),
                               QStringLiteral("SJ180"),
                               QStringLiteral("SJ1803")};
    for (int i = 1; i < typed.size(); ++i)
        b.typeIntoFind(typed.at(i - 1), typed.at(i), limit);
    b.typeIntoFind(QStringLiteral("SJ1803"), QStringLiteral("SJ180"), limit); // a character deleted
    b.typeIntoFind(QString(), QStringLiteral("张"), limit);
    b.typeIntoFind(QStringLiteral("张"), QStringLiteral("张伟"), limit);
    b.typeIntoFind(QString(), QStringLiteral("1"), limit);
    b.typeIntoFind(QStringLiteral("1"), QStringLiteral("13"), limit);
    b.typeIntoFind(QStringLiteral("13"), QStringLiteral("138"), limit);
    b.typeIntoFind(QStringLiteral("138"), QString(), limit); // Esc
    // Initials of a name (张伟): the student name column is searched by its
    // pinyin initials as well.
    b.typeIntoFind(QString(), QStringLiteral("z"), limit);
    b.typeIntoFind(QStringLiteral("z"), QStringLiteral("zw"), limit);
    b.typeIntoFind(QStringLiteral("zw"), QString(), limit);
    report("find keystroke, worst of all", {b.worstFind(), b.worstFind()}, limit);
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
    std::printf("database: %s\n", qPrintable(DatabaseFile()));
    Bench bench;
    printMemory("before binding");
    bench.bind();
    const bool large = bench.large();
    const double limit = large ? 1000 : 150;
    printMemory("after binding");

    sorting(bench, limit);
    grouping(bench, limit);
    finding(bench, large ? 100 : 150);
    GridView* v = bench.view();
    bench.change(
        "footer: sum to maximum",
        [v] {
            v->setSummaries({{QStringLiteral("Total"), SummaryKind::Sum, QStringLiteral(",0.00")}});
        },
        [v] {
            v->setSummaries({{QStringLiteral("Total"), SummaryKind::Max, QStringLiteral(",0.00")}});
        },
        limit);
    printMemory("after the grid work", large ? 500 : 250);

    bench.bind(); // the rows shown stay (or, when large, are let go) until the new ones are read
    printMemory("after binding again", large ? 500 : 250);
    if (!large) {
        bench.exportAll();
        printMemory("after the export", 250);
    }
    return 0;
}
