// Speed and memory of the receipt list's grid on the benchmark database:
// binding in the background (with the interface thread's longest pause),
// sorting, grouping, ungrouping, expanding, find keystrokes, footer changes,
// binding again and the export. Each change is timed with the model reset
// and a repaint of the rows, three times from the same starting point. The
// bind and a grouping query also run in the sqlite3 shell on the same file;
// each find keystroke is set beside grep finding the same text in the
// texts the find box searches (written to a file once, read from the page
// cache). Memory is noted when the rows are bound and once the pinyin
// ranks are made, with the store's own share.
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
    std::printf("memory %-45s VmRSS %6.0f MB   VmHWM %6.0f MB   (heap %4.0f MB)", when, memoryMb("VmRSS:"),
                memoryMb("VmHWM:"), memoryMb("RssAnon:"));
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

/// The texts the find box searches, every column's values once, a line
/// each: what grep reads for the keystrokes' baseline.
bool writeSearchedTexts(const GridStore& store, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int c = 0; c < store.columnCount(); ++c) {
        QByteArray texts = store.column(c).searchArena().toByteArray();
        texts.replace('\0', '\n');
        if (file.write(texts) != texts.size())
            return false;
    }
    return true;
}

/// grep finding @p needle (letter case not counting) in @p file, in bytes
/// (LC_ALL=C); milliseconds, or -1 when it failed.
double grepMs(const QString& file, const QString& needle)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(e);
    // Into a pipe: grep writing to /dev/null stops at the first match.
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("grep"), {QStringLiteral("-F"), QStringLiteral("-c"), QStringLiteral("-i"), needle, file});
    if (!p.waitForFinished(60000) || p.exitCode() > 1)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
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
        double boundRss = 0;
        double boundPeak = 0;
        const auto done = QObject::connect(&m_grid, &DataGrid::bound, [&] {
            bound = true;
            boundRss = memoryMb("VmRSS:");
            boundPeak = memoryMb("VmHWM:");
        });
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
        std::printf("memory %-45s VmRSS %6.0f MB   VmHWM %6.0f MB   (the store %.0f MB)\n", "when bound", boundRss,
                    boundPeak, view()->result()->store->memoryBytes() / 1048576.0);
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
        if (!after.isEmpty() && !m_searched.isEmpty()) {
            QList<double> grep;
            for (int i = 0; i < kRounds; ++i)
                grep << grepMs(m_searched, after);
            std::sort(grep.begin(), grep.end());
            std::printf("  %-50s %8.1f ms   grid/grep %.2f\n", "grep -F -i, the same text in the searched texts",
                        grep.at(1), f.median / grep.at(1));
        }
        m_worstFind = std::max(m_worstFind, f.worst);
    }
    /// Writes the searched texts for grep into @p folder.
    void prepareGrep(const QString& folder)
    {
        const QString path = folder + QStringLiteral("/searched.txt");
        if (writeSearchedTexts(*view()->result()->store, path))
            m_searched = path;
        std::printf("  %-50s %8.1f MB\n", "texts searched (for grep)", QFileInfo(path).size() / 1048576.0);
        // Read once, so that every grep finds it in the page cache.
        grepMs(path, QStringLiteral("x"));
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
    QString m_searched;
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
    printMemory("once the pinyin ranks are made");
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
    QTemporaryDir folder;
    b.prepareGrep(folder.path());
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
    // The peak (VmHWM) is what the target is about.
    printMemory("after the grid work", large ? 300 : 250);

    bench.bind(); // the rows shown stay (or, when large, are let go) until the new ones are read
    printMemory("after binding again", large ? 300 : 250);
    if (!large) {
        bench.exportAll();
        printMemory("after the export", 250);
    }
    return 0;
}
