// bench_register: the register of receipt numbers (收据号登记) over one year
// of 200,000 receipts. It makes that year itself, with the program's own
// schema, in <program-folder>/register-year (made again on every run):
// numbered as the program numbers ("SJ" + yyMMdd + a counter that goes on
// from day to day, six digits), with about one receipt in a hundred void,
// one in two hundred deleted (a log row, no receipt) and one in two hundred
// counters skipped. Three runs each of
// - the register window offscreen: "查询" until its three views show their
//   rows;
// - the work behind it alone: reading and working out the register, with
//   the rows of the views (wall time, and the processor time it took);
// - beside them, in the same round, the sqlite3 shell running the
//   register's own statements on the same file (a process start included);
//   each round prints its ratios.
//
//   bench_register <program-folder>
#include "BenchTiming.h"

#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/Schema.h"
#include "data/SqlHelpers.h"
#include "grid/DataGrid.h"
#include "receipts/NumberRegister.h"
#include "receipts/NumberRegisterFrm.h"
#include "receipts/Numbering.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

#include <ctime>

namespace {

constexpr int kRounds = 3;
constexpr int kReceipts = 200000;
const QDate kFrom(2018, 1, 1);
const QDate kTo(2018, 12, 31);

bool fail(const QString& what)
{
    std::fprintf(stderr, "bench_register: %s\n", qPrintable(what));
    return false;
}

// One year of receipts, spread evenly over its days between 08:00 and 18:00.
bool makeYear(qint64* voided, qint64* deleted, qint64* skipped)
{
    QString error;
    if (!EnsureDatabase(&error))
        return fail(error);
    if (!SaveNumberingScheme({QStringLiteral("SJ"), true, QStringLiteral("000001")}, &error))
        return fail(error);
    QSqlDatabase db = Db::Connection();
    TransactionGuard tx(db);
    QSqlQuery receipt(db);
    QSqlQuery log(db);
    if (!receipt.prepare(
            QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, StudentName, Total, "
                           "Status, VoidReason) values (?, ?, ?, ?, ?, ?)")) ||
        !log.prepare(
            QStringLiteral("insert into tb_ReceiptLog (LogTime, Who, Action, ReceiptNO, ReceiptDate, "
                           "StudentName, Total, Reason) values (?, '系统管理员', '删除', ?, ?, ?, ?, "
                           "'开错')")))
        return fail(receipt.lastError().text() + log.lastError().text());
    const qint64 days = kFrom.daysTo(kTo) + 1;
    qint64 counter = 1;
    qint64 done = 0;
    for (qint64 d = 0; d < days; ++d) {
        const QDate day = kFrom.addDays(d);
        const qint64 count = (d + 1) * kReceipts / days - done;
        for (qint64 k = 0; k < count; ++k, ++done, ++counter) {
            const qint64 fate = (counter * 7919) % 1000;
            if (fate < 5) { // the counter moved on, nothing was stored
                ++*skipped;
                ++counter;
            }
            const QString no = QStringLiteral("SJ") + day.toString(QStringLiteral("yyMMdd")) +
                               QString::number(counter).rightJustified(6, QLatin1Char('0'));
            const QString when = QDateTime(day, QTime(8, 0).addSecs(int(k * 36000 / count)))
                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QString student = QStringLiteral("学生%1").arg(done % 5000);
            const QString total = QString::number(100 + done % 900) + QStringLiteral(".50");
            QSqlQuery& q = fate >= 990 ? log : receipt;
            if (fate >= 990) {
                ++*deleted;
                q.addBindValue(when);
            }
            q.addBindValue(no);
            q.addBindValue(when);
            q.addBindValue(student);
            q.addBindValue(total);
            if (fate < 990) {
                const bool isVoid = fate >= 980;
                *voided += isVoid;
                q.addBindValue(isVoid ? QStringLiteral("作废") : QStringLiteral(""));
                q.addBindValue(isVoid ? QStringLiteral("写错") : QStringLiteral(""));
            }
            if (!q.exec())
                return fail(q.lastError().text());
        }
    }
    if (!tx.commit())
        return fail(tx.errorText());
    return true;
}

/// The register's statements as the shell runs them: each parameter
/// written in as a quoted literal.
QString shellSql(const NumberRegister::Statements& statements)
{
    QList<NumberRegister::Statement> all = {statements.found};
    all += statements.before;
    QString out;
    for (const NumberRegister::Statement& statement : all) {
        QString sql = statement.sql;
        for (const QVariant& value : statement.params) {
            QString literal = value.toString();
            literal.replace(QLatin1Char('\''), QStringLiteral("''"));
            sql.replace(sql.indexOf(QLatin1Char('?')), 1, QLatin1Char('\'') + literal + QLatin1Char('\''));
        }
        out += sql + QStringLiteral(";\n");
    }
    return out;
}

double shellMs(const QString& sql)
{
    return runProgramMs(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), DatabaseFile(), sql});
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_register <program-folder>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("register-year"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/Data"));
    SetProgramFolder(folder);
    qint64 voided = 0, deleted = 0, skipped = 0;
    QElapsedTimer made;
    made.start();
    if (!makeYear(&voided, &deleted, &skipped))
        return 1;
    std::printf("database: %s, %d receipts of 2018 (%lld void, %lld deleted, %lld skipped) made in %.1f s\n",
                qPrintable(DatabaseFile()), kReceipts, voided, deleted, skipped, made.elapsed() / 1000.0);

    TfrmNumberRegister window;
    window.resize(1200, 700);
    window.show();
    window.findChild<QDateEdit*>(QStringLiteral("dtpBeginDate"))->setDate(kFrom);
    window.findChild<QDateEdit*>(QStringLiteral("dtpEndDate"))->setDate(kTo);
    QCoreApplication::processEvents();
    NumberingScheme scheme;
    QString error;
    if (!ReadNumberingScheme(Db::Connection(), &scheme, &error))
        return fail(error);
    const QString sql = shellSql(NumberRegister::StatementsFor(scheme, kFrom, kTo));

    // Each round times the window, the work alone and the shell one after
    // the other, so each ratio compares figures taken under the same load.
    QList<double> windowMs, workMs, cpuMs, shellRunMs;
    for (int round = 1; round <= kRounds; ++round) {
        bool done = false;
        const auto connection =
            QObject::connect(&window, &TfrmNumberRegister::queried, [&done] { done = true; });
        QElapsedTimer t;
        t.start();
        window.findChild<QPushButton*>(QStringLiteral("btnQuery"))->click();
        runUntil([&done] { return done; }, 1);
        windowMs << t.nsecsElapsed() / 1e6;
        QObject::disconnect(connection);

        // The work's own processor time as well: on a machine shared with
        // other work the wall time says how busy it was, this what it costs.
        timespec start{}, end{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
        t.restart();
        NumberRegister::Register reg;
        if (!NumberRegister::Read(*Db::Current(), kFrom, kTo, &reg, &error))
            return fail(error);
        NumberRegister::NumberStore(reg, NumberRegister::NumberColumns());
        NumberRegister::RangeStore(reg, NumberRegister::RangeColumns());
        workMs << t.nsecsElapsed() / 1e6;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
        cpuMs << (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;

        shellRunMs << shellMs(sql);
        std::printf("round %d: window %8.1f ms, work %8.1f ms (processor %8.1f ms), sqlite3 shell %8.1f ms"
                    "   window/shell %.2f   work/shell %.2f\n",
                    round, windowMs.last(), workMs.last(), cpuMs.last(), shellRunMs.last(),
                    windowMs.last() / shellRunMs.last(), workMs.last() / shellRunMs.last());
    }
    const NumberRegister::Register& r = window.shown();
    std::printf("register 2018: %lld issued, %lld void, %lld deleted, %lld missing, %lld ranges, %lld lines, "
                "%lld numbers of no scheme\n",
                r.issued, r.voided, r.deleted, r.missing, qint64(r.ranges.size()), qint64(r.entries.size()),
                qint64(r.outside.size()));
    if (r.voided != voided || r.deleted != deleted || r.missing != skipped)
        std::printf("  COUNTS DIFFER from the year made\n");
    const auto median = [](QList<double> ms) {
        std::sort(ms.begin(), ms.end());
        return ms.at(ms.size() / 2);
    };
    std::printf("median: window %.1f ms (target <= 1000 ms, <= 2 x shell), work %.1f ms, shell %.1f ms\n",
                median(windowMs), median(workMs), median(shellRunMs));
    return 0;
}
