// Speed of the receipt statistics on the benchmark database: "统计" over one
// month and over everything, from the click until all four views show their
// rows (and the charts are drawn), with the interface thread's longest pause
// meanwhile. Beside it, in the sqlite3 shell on the same file: the two
// statements the window runs (receipts, lines), and the four questions asked
// as plain SQL (receipts; lines in receipt order; sales grouped; timetable
// joined and ordered). The window only reads: the database may be the
// shared one.
//
//   bench_stats <program-folder> [--window-only]
#include "BenchTiming.h"

#include "data/ProgramFolder.h"
#include "grid/DataGrid.h"
#include "stats/StatFrm.h"
#include "stats/StatStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kRounds = 3;

// The statement with its values written in, for the shell (our own dates
// only: no outside text reaches this).
QString literalSql(const StatStore::Statement& s)
{
    QString sql = s.sql.simplified();
    for (const QVariant& value : s.params)
        sql.replace(sql.indexOf(QLatin1Char('?')), 1, QLatin1Char('\'') + value.toString() + QLatin1Char('\''));
    return sql + QLatin1Char(';');
}

// The conditions of a filter as the receipts statement writes them.
QString whereOf(const StatStore::StatFilter& filter)
{
    const QString sql = literalSql(StatStore::ReceiptStatement(filter));
    const int where = sql.indexOf(QLatin1String(" where "));
    const int order = sql.indexOf(QLatin1String(" order "));
    return where < 0 ? QString() : sql.mid(where, order - where);
}

QString plainSql(const StatStore::StatFilter& filter)
{
    const QString join = QStringLiteral(" from tb_ReceiptMain m join tb_ReceiptDetail d on d.ReceiptNO = m.ReceiptNO ");
    const QString where = whereOf(filter);
    return literalSql(StatStore::ReceiptStatement(filter)) +
           QStringLiteral("select d.\"index\", d.ReceiptNO, d.Code, d.Name, d.ProUnit, d.Num, d.Price, d.SubTotal") +
           join + where + QStringLiteral(" order by m.ReceiptDate desc, m.Id desc, d.\"index\";") +
           QStringLiteral("select d.Code, d.Name, d.ProUnit, d.Price, sum(d.Num) as TotalNum, "
                          "sum(cast(round(d.SubTotal * 100) as integer)) / 100.0 as SubTotal") +
           join + where + QStringLiteral(" group by d.Code, d.Name, d.ProUnit, d.Price order by 1, 2, 3, 4;") +
           QStringLiteral("select m.ReceiptNO, m.ReceiptDate, m.StudentName, m.Grade, m.Major, m.Teacher, "
                          "m.Classtime, m.Classroom, d.Code, d.Name") +
           join + where + QStringLiteral(" order by d.\"index\", m.ReceiptDate desc, m.Id desc;");
}

double shellMs(const QString& sql)
{
    return runProgramMs(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), DatabaseFile(), sql});
}

struct Run
{
    double ms = 0;
    qint64 longestPause = 0;
    int receipts = 0;
};

Run runStat(TfrmStat& stat)
{
    bool finished = false;
    const auto done = QObject::connect(&stat, &TfrmStat::statFinished, [&finished] { finished = true; });
    Run run;
    QElapsedTimer sinceTick;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { run.longestPause = std::max(run.longestPause, sinceTick.restart()); });
    QElapsedTimer t;
    t.start();
    sinceTick.start();
    ticker.start(5);
    stat.findChild<QPushButton*>(QStringLiteral("btnStat"))->click();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (finished)
            loop.quit();
    });
    poll.start(2);
    loop.exec();
    QObject::disconnect(done);
    stat.repaint();
    run.ms = t.nsecsElapsed() / 1e6;
    run.receipts = stat.receiptGrid()->view()->visibleRowCount();
    return run;
}

void setRange(TfrmStat& stat, const std::optional<std::pair<QDateTime, QDateTime>>& range)
{
    for (QCheckBox* box : stat.findChildren<QCheckBox*>())
        box->setChecked(false); // not clicked: the remembered states stay as they are
    if (!range)
        return;
    stat.findChild<QCheckBox*>(QStringLiteral("chkBeginDate"))->setChecked(true);
    stat.findChild<QCheckBox*>(QStringLiteral("chkEndDate"))->setChecked(true);
    stat.findChild<QDateTimeEdit*>(QStringLiteral("dtpBeginDate"))->setDateTime(range->first);
    stat.findChild<QDateTimeEdit*>(QStringLiteral("dtpEndDate"))->setDateTime(range->second);
}

bool g_windowOnly = false; // no shell runs beside the window's

void bench(TfrmStat& stat, const char* what, const std::optional<std::pair<QDateTime, QDateTime>>& range,
           double limit)
{
    setRange(stat, range);
    Run last;
    const Figures f = measure(kRounds, [&](int) { last = runStat(stat); });
    std::printf("%s: %d receipts, %d lines, %d sale rows\n", what, last.receipts,
                stat.timetableGrid()->view()->visibleRowCount(), stat.saleGrid()->view()->visibleRowCount());
    report("  统计 until all four views show their rows", f, limit);
    std::printf("  %-50s %8lld ms\n", "longest pause of the interface thread (last run)", last.longestPause);

    if (g_windowOnly)
        return;
    const StatStore::StatFilter filter = stat.currentFilter();
    const QString same = literalSql(StatStore::ReceiptStatement(filter)) + literalSql(StatStore::LinesStatement(filter));
    const Figures shell = measure(kRounds, [&](int) { shellMs(same); });
    std::printf("  %-50s median %8.1f ms   window/shell %.2f\n", "sqlite3 shell, the same two statements",
                shell.median, f.median / shell.median);
    const Figures plain = measure(kRounds, [&](int) { shellMs(plainSql(filter)); });
    std::printf("  %-50s median %8.1f ms   window/shell %.2f\n", "sqlite3 shell, the four questions as plain SQL",
                plain.median, f.median / plain.median);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_stats <program-folder> [--window-only]\n");
        return 2;
    }
    g_windowOnly = argc > 2 && qstrcmp(argv[2], "--window-only") == 0;
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    std::printf("database: %s\n", qPrintable(DatabaseFile()));
    TfrmStat stat;
    stat.resize(1400, 900);
    stat.show();
    QCoreApplication::processEvents();

    bench(stat, "one month (2018-06)",
          std::make_pair(QDateTime(QDate(2018, 6, 1), QTime(0, 0)), QDateTime(QDate(2018, 6, 30), QTime(23, 59, 59))),
          300);
    bench(stat, "everything", std::nullopt, 3000);
    return 0;
}
