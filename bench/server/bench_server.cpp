// The program on a PostgreSQL server, on the benchmark data: saving a
// ten-line receipt, the receipt list's bind of every receipt (beside psql
// reading the same statement), the statistics of one month, and four desks
// saving at once. The program folder's Data.db is uploaded first when the
// server's database holds no receipts (timed as well).
//
//   bench_server <program-folder>                  a throwaway cluster of its own
//   bench_server <program-folder> --server HOST:PORT/DATABASE --user NAME
//                                                  an existing server; the
//                                                  password from PGPASSWORD
//   bench_server --save-script                     prints the statements of a
//                                                  save that pgbench runs as
//                                                  the desks' baseline
//
// The throwaway cluster (scripts/pg-test-cluster.sh --durable: fsync on, as a
// real server) listens on 127.0.0.1 only and is removed at the end.
#include "BenchDrafts.h"
#include "BenchTiming.h"

#include "data/ProgramFolder.h"
#include "data/Schema.h"
#include "data/ServerDatabase.h"
#include "data/SqlHelpers.h"
#include "grid/DataGrid.h"
#include "grid/GridView.h"
#include "receipts/Numbering.h"
#include "receipts/ReceiptListStore.h"
#include "receipts/ReceiptStore.h"
#include "stats/StatFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// Each benchmark below repeats its measurement this many times; the bind and desk benchmarks print
// one line per round.
constexpr int kRounds = 3;
// Number of child processes started at once in benchDesks. Each one stands for one desk saving
// receipts.
constexpr int kDesks = 4;
// Receipts saved by each desk process, and by each pgbench client for the baseline, so one round
// saves 4 × 250 = 1000 receipts.
constexpr int kEachDesk = 250;

// Runs in a child started with --desk: saves @p count new ten-line receipts one after another as
// the user @p who, stopping at the first failed save and returning false after printing its error.
bool saveReceipts(const QString& who, int count)
{
    TUser desk;
    desk.Realname = who;
    for (int n = 0; n < count; ++n) {
        // The draft index n differs on each pass, so that every receipt of this desk gets its own
        // draft.
        const SaveOutcome out = ReceiptStore::SaveNewReceipt(tenLineDraft(who, n), desk);
        if (!out.ok) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(out.error));
            return false;
        }
    }
    return true;
}

/// The server's address from "HOST:PORT/DATABASE".
bool parseServer(const QString& text, const QString& user, Db::ServerAddress* address)
{
    // Example: "db.local:5432/tq" has its colon at index 8 and its slash at 13, giving host
    // "db.local", port mid(9, 4) = "5432" and database "tq".
    const int colon = text.indexOf(QLatin1Char(':'));
    const int slash = text.indexOf(QLatin1Char('/'));
    // A text with no colon, or no slash, or a slash before the colon is refused: a missing slash
    // gives -1, which is below any colon index found.
    if (colon < 0 || slash < colon)
        return false;
    address->host = text.left(colon);
    address->port = text.mid(colon + 1, slash - colon - 1).toInt();
    address->database = text.mid(slash + 1);
    address->user = user;
    // The password comes only from the environment, never from the command line, as the usage text
    // in main shows.
    address->password = qEnvironmentVariable("PGPASSWORD");
    // A port that does not parse as a number becomes 0 and is refused here, as is an empty
    // database name; an empty host is accepted.
    return address->port > 0 && !address->database.isEmpty();
}

/// A cluster of its own, stopped and removed when the object goes.
class Cluster
{
public:
    // Starts the cluster through the helper script, reads back the connection values the script
    // writes to the file env in the cluster folder, and creates the tq_bench database owned by the
    // plain user. Returns false if any step fails.
    bool start(Db::ServerAddress* address)
    {
        if (!m_dir.isValid())
            return false;
        // m_path is set before the script runs, so that the destructor also stops a cluster whose
        // start failed halfway; it stays empty if the temporary folder could not be made, and then
        // no stop is attempted.
        m_path = m_dir.path(); // the script gives it to the cluster's owner
        if (QProcess::execute(script(), {QStringLiteral("start"), m_path, QStringLiteral("--durable")}) != 0)
            return false;
        QFile env(m_path + QStringLiteral("/env"));
        if (!env.open(QIODevice::ReadOnly))
            return false;
        QHash<QString, QString> vars;
        for (const QByteArray& line : env.readAll().split('\n')) {
            // Drops the first seven characters, "export ", so that "export K=V" becomes "K=V".
            // Only lines that then split into exactly one name and one value are kept.
            const QList<QByteArray> kv = line.mid(7).split('='); // "export K=V"
            if (kv.size() == 2)
                vars.insert(QString::fromUtf8(kv[0]), QString::fromUtf8(kv[1]));
        }
        address->host = vars.value(QStringLiteral("TQ_TEST_PGHOST"));
        address->port = vars.value(QStringLiteral("TQ_TEST_PGPORT")).toInt();
        address->database = QStringLiteral("tq_bench");
        address->user = vars.value(QStringLiteral("TQ_TEST_PGUSER"));
        address->password = vars.value(QStringLiteral("TQ_TEST_PGPASSWORD"));
        // The database belongs to the program's plain account.
        QProcess psql;
        // Only the psql child gets the admin password, through PGPASSWORD; the benchmark's own
        // environment is left unchanged.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("PGPASSWORD"), vars.value(QStringLiteral("TQ_TEST_PGADMINPASSWORD")));
        psql.setProcessEnvironment(e);
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), address->host,
                    QStringLiteral("-p"), QString::number(address->port), QStringLiteral("-U"),
                    vars.value(QStringLiteral("TQ_TEST_PGADMIN")), QStringLiteral("-d"),
                    QStringLiteral("postgres"), QStringLiteral("-c"),
                    QStringLiteral("create database tq_bench owner ") + address->user});
        // waitForFinished uses its default timeout here; a psql that does not start, times out or
        // exits non-zero makes start() return false.
        return psql.waitForFinished() && psql.exitCode() == 0;
    }
    // Stops the cluster through the same script. Because main keeps the cluster in a unique_ptr,
    // this runs on any return from main after the cluster was made.
    ~Cluster()
    {
        if (!m_path.isEmpty())
            QProcess::execute(script(), {QStringLiteral("stop"), m_path});
    }

private:
    static QString script() { return QStringLiteral(TQ_SOURCE_DIR "/scripts/pg-test-cluster.sh"); }
    QTemporaryDir m_dir;
    QString m_path;
};

qint64 receiptCount()
{
    // An empty result gives an empty string, which converts to 0, so a query that returns nothing
    // counts as no receipts and leads to an upload.
    return QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptMain")).value(0).toLongLong();
}

/// psql reading a statement whole, its rows thrown away (the bind's baseline).
double psqlMs(const Db::ServerAddress& a, const QString& sql)
{
    // The timer covers starting psql, connecting, running the statement and reading every row, so
    // the baseline includes the same connection cost a fresh client pays.
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("PGPASSWORD"), a.password);
    p.setProcessEnvironment(e);
    // -A and -t below make psql print bare rows without alignment or headers. Sending them to the
    // null device keeps the output from taking time on the terminal.
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-h"), a.host,
             QStringLiteral("-p"), QString::number(a.port), QStringLiteral("-U"), a.user,
             QStringLiteral("-d"), a.database, QStringLiteral("-c"), sql});
    // Waits at most 600000 ms, ten minutes; a timeout or a non-zero exit gives -1 instead of a
    // time.
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

// The statement with its values written in, for psql (our own dates only).
QString literalSql(const QString& statement, const SqlParams& params)
{
    // Each '?' is replaced in order with the next value in single quotes. For example "d >= ? and
    // d < ?" with two dates becomes "d >= '…' and d < '…'". simplified() first folds line breaks
    // into single spaces for the command line.
    QString sql = statement.simplified();
    for (const QVariant& value : params)
        sql.replace(sql.indexOf(QLatin1Char('?')), 1,
                    QLatin1Char('\'') + value.toString() + QLatin1Char('\''));
    return sql;
}

// Spins a local event loop that checks @p done every millisecond and quits once it returns true.
// Signals such as the grid's bound or the statistics' statFinished are delivered while it spins.
// There is no time limit.
void runUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    loop.exec();
}

void benchSave()
{
    TUser desk;
    desk.Realname = QStringLiteral("基准");
    int n = 0;
    // 150 saves in all; n goes up by one on each call, so every save is of a new draft.
    const Figures f = measure(kRounds * 50, [&](int) {
        const SaveOutcome out =
            ReceiptStore::SaveNewReceipt(tenLineDraft(QStringLiteral("基准学生"), n++), desk);
        if (!out.ok)
            std::printf("save failed: %s\n", qPrintable(out.error));
    });
    report("save a ten-line receipt (new student, counter)", f, 20);
}

void benchBind(const Db::ServerAddress& address)
{
    // The grid is set up with the receipt list's object name, columns, key and Total sum, so the
    // bind does the same work as in the program.
    DataGrid grid;
    grid.setObjectName(QStringLiteral("tvList"));
    grid.setColumns(ReceiptListStore::ReceiptMainColumns());
    grid.setKeyField(QStringLiteral("ReceiptNO"));
    grid.setSummaries({{QStringLiteral("Total"), SummaryKind::Sum, QStringLiteral(",0.00")}});
    grid.resize(1400, 800);
    // Showing the grid and processing events before timing keeps the first layout and paint of the
    // window out of round 1.
    grid.show();
    QCoreApplication::processEvents();
    const ReceiptListStore::Statement s = ReceiptListStore::ListStatement(std::nullopt);
    const QString sql = literalSql(s.sql, s.params);
    for (int round = 1; round <= kRounds; ++round) {
        bool bound = false;
        // A fresh connection for each round, removed after the wait, so a later bind cannot set
        // the flag of an earlier round.
        const auto done = QObject::connect(&grid, &DataGrid::bound, [&bound] { bound = true; });
        QElapsedTimer t;
        t.start();
        BindCxGrid(&grid, s.sql, s.params);
        runUntil([&bound] { return bound; });
        QObject::disconnect(done);
        // repaint() paints at once, so the time stopped on the next line includes drawing the
        // bound rows, not only loading them.
        grid.repaint();
        const double ms = t.nsecsElapsed() / 1e6;
        // psql runs after the bind's time has been taken, so its own run is not counted in ms.
        const double psql = psqlMs(address, sql);
        std::printf(
            "bind of the receipt list (%d rows), round %d        %8.1f ms   psql %8.1f ms   bind/psql %.2f "
            "(target <= 1.3)\n",
            grid.view()->visibleRowCount(), round, ms, psql, ms / psql);
    }
}

void benchStats()
{
    TfrmStat stat;
    stat.resize(1400, 900);
    stat.show();
    QCoreApplication::processEvents();
    // Clears every filter first, then checks only the two date boxes, so the month is the only
    // condition of the statistics.
    for (QCheckBox* box : stat.findChildren<QCheckBox*>())
        box->setChecked(false);
    stat.findChild<QCheckBox*>(QStringLiteral("chkBeginDate"))->setChecked(true);
    stat.findChild<QCheckBox*>(QStringLiteral("chkEndDate"))->setChecked(true);
    // From 1 June 2018 00:00 to 30 June 2018 23:59:59: the whole month of June.
    stat.findChild<QDateTimeEdit*>(QStringLiteral("dtpBeginDate"))
        ->setDateTime(QDateTime(QDate(2018, 6, 1), QTime(0, 0)));
    stat.findChild<QDateTimeEdit*>(QStringLiteral("dtpEndDate"))
        ->setDateTime(QDateTime(QDate(2018, 6, 30), QTime(23, 59, 59)));
    int receipts = 0;
    const Figures f = measure(kRounds, [&](int) {
        bool finished = false;
        // Connected before the click and removed after the wait, like the bind's flag above.
        const auto done = QObject::connect(&stat, &TfrmStat::statFinished, [&finished] { finished = true; });
        stat.findChild<QPushButton*>(QStringLiteral("btnStat"))->click();
        runUntil([&finished] { return finished; });
        QObject::disconnect(done);
        stat.repaint();
        // Overwritten in each round, so the count printed below is from the last run.
        receipts = stat.receiptGrid()->view()->visibleRowCount();
    });
    std::printf("statistics of one month (2018-06): %d receipts\n", receipts);
    report("  统计 until all four views show their rows", f, 300);
}

/// A PostgreSQL program: on the PATH, or where Debian keeps each version's.
QString postgresTool(const QString& name)
{
    // A tool on the PATH wins. Otherwise it is the first /usr/lib/postgresql/<dir>/bin/<name> that
    // is executable, with the directories taken in name order; an empty string means none was
    // found.
    QString found = QStandardPaths::findExecutable(name);
    const QFileInfoList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& version : versions) {
        const QString candidate = version.absoluteFilePath() + QStringLiteral("/bin/") + name;
        if (found.isEmpty() && QFileInfo(candidate).isExecutable())
            found = candidate;
    }
    return found;
}

/// The statements of one save of a new ten-line receipt for a new student,
/// as the program sends them (one round trip each; the values bound by
/// pgbench in its extended mode), for pgbench: the baseline of the desks.
/// The counter is written back as it was, so that the desks' numbers stay
/// theirs. The texts compared with a column are of its type (citext), as
/// the program's values are taken.
QString saveScript()
{
    // :client_id is pgbench's number for each connection and :n a random number set per
    // transaction by \set, so each transaction builds its own receipt number and student name,
    // like "PB2_81734".
    const QString no = QStringLiteral("cast('PB' || :client_id || '_' || :n as citext)");
    const QString student = QStringLiteral("cast('pgbench' || :client_id || '_' || :n as citext)");
    QString script = QStringLiteral("\\set n random(1, 1000000000)\n"
                                    "begin;\n"
                                    "set local lock_timeout = 1500;\n");
    script += QStringLiteral("select 1 from tb_Student where School = '基准学校' and Grade = '基准班级' "
                             "and StudentName = %1 limit 1;\n")
                  .arg(student);
    script += QStringLiteral("insert into tb_Student (School, Grade, StudentName, StudentPhone, IDCard, Address, "
                             "Major, Teacher, Classtime, Classroom) values ('基准学校', '基准班级', %1, '', '', '', "
                             "'', '', '', '');\n")
                  .arg(student);
    // Locking the counter rows with for update makes concurrent saves take the counter one after
    // another until each commits, as the program's saves do.
    script += QStringLiteral("select Id from tb_ReceiptNO for update;\n"
                             "select PreCustom, PreDate, BeginNum from tb_ReceiptNO order by Id limit 1;\n");
    script += QStringLiteral("select ReceiptNO from tb_ReceiptMain where ReceiptNO = %1 limit 1;\n").arg(no);
    script += QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Paytype, Accountant, Recheck, "
                             "Cashier, Creater, Total, TotalBig, TotalBig9, TotalBig8, TotalBig7, TotalBig6, "
                             "TotalBig5, TotalBig4, TotalBig3, TotalBig2, TotalBig1, Remark, PrintTimes, School, "
                             "Grade, StudentName, StudentPhone, IDCard, Address, Major, Teacher, Classtime, "
                             "Classroom) values (%1, '2018-01-25 14:03:09', '现金', '会计', '', '', 'pgbench', "
                             "2887.5, '贰仟捌佰捌拾柒元伍角', '', '', '', '', '贰', '捌', '捌', '柒', '伍', '', 0, "
                             "'基准学校', '基准班级', %2, '', '', '', '', '', '', '');\n")
                  .arg(no, student);
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines << QStringLiteral("(%1, %2, 'P%3', '项目%1', '次', %1, %4.25, %5, '', '', '', '', '', '', '', "
                                "'', '', '')")
                     .arg(i)
                     .arg(no)
                     .arg(i, 5, 10, QLatin1Char('0'))
                     .arg(i * 7)
                     .arg(i * (i * 7 + 0.25));
    script += QStringLiteral("insert into tb_ReceiptDetail (\"index\", ReceiptNO, Code, Name, ProUnit, Num, Price, "
                             "SubTotal, Remark, SubTotal9, SubTotal8, SubTotal7, SubTotal6, SubTotal5, SubTotal4, "
                             "SubTotal3, SubTotal2, SubTotal1) values ") +
              lines.join(QStringLiteral(", ")) + QStringLiteral(";\n");
    // Writes the counter row without changing its value, so the row is still updated and locked as
    // in a real save.
    script += QStringLiteral("update tb_ReceiptNO set BeginNum = BeginNum;\n"
                             "commit;\n");
    return script;
}

/// pgbench running saveScript() on @p clients connections, @p each times on
/// each; milliseconds, or -1 when it failed.
double pgbenchMs(const Db::ServerAddress& a, const QString& script, int clients, int each)
{
    // With no pgbench found, the desks' baseline is reported as -1 and no process is started.
    const QString program = postgresTool(QStringLiteral("pgbench"));
    if (program.isEmpty())
        return -1;
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("PGPASSWORD"), a.password);
    p.setProcessEnvironment(e);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    // -n skips pgbench's vacuum of its own tables. -M extended sends each statement with bound
    // values. -c and -j give one connection and one thread per client, and -t is the number of
    // transactions per client.
    p.start(program, {QStringLiteral("-n"), QStringLiteral("-M"), QStringLiteral("extended"),
                      QStringLiteral("-c"), QString::number(clients), QStringLiteral("-j"),
                      QString::number(clients), QStringLiteral("-t"), QString::number(each),
                      QStringLiteral("-f"), script, QStringLiteral("-h"), a.host, QStringLiteral("-p"),
                      QString::number(a.port), QStringLiteral("-U"), a.user, a.database});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

void benchDesks(const Db::ServerAddress& a, const QString& folder)
{
    QTemporaryDir scriptFolder;
    const QString script = scriptFolder.filePath(QStringLiteral("save.sql"));
    QFile scriptFile(script);
    // A failed write is only printed: the desks still run, and only the pgbench baseline depends
    // on this file.
    if (!scriptFile.open(QIODevice::WriteOnly) || scriptFile.write(saveScript().toUtf8()) < 0)
        std::printf("cannot write %s\n", qPrintable(script));
    scriptFile.close();
    for (int round = 1; round <= kRounds; ++round) {
        QList<std::shared_ptr<QProcess>> desks;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kDesks; ++i) {
            auto p = std::make_shared<QProcess>();
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert(QStringLiteral("PGPASSWORD"), a.password);
            p->setProcessEnvironment(e);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Starts this same program again with --desk and the same server address, so each
            // child saves kEachDesk receipts through the program's code on its own connection. The
            // name desk<round>-<i> differs for every child of every round.
            p->start(QCoreApplication::applicationFilePath(),
                     {folder, QStringLiteral("--desk"), QStringLiteral("desk%1-%2").arg(round).arg(i),
                      QStringLiteral("--server"),
                      QStringLiteral("%1:%2/%3").arg(a.host).arg(a.port).arg(a.database),
                      QStringLiteral("--user"), a.user});
            desks << p;
        }
        bool ok = true;
        for (const auto& p : desks)
            ok = p->waitForFinished(600000) && p->exitCode() == 0 && ok;
        const double s = t.nsecsElapsed() / 1e9;
        // The same statements from four pgbench connections at once.
        const double baseline = pgbenchMs(a, script, kDesks, kEachDesk) / 1e3;
        // The throughput is kDesks × kEachDesk / s. For example, 1000 receipts in 2.5 s print 400
        // receipts/s.
        std::printf("four desks saving %d ten-line receipts each, round %d: %6.2f s   %6.0f receipts/s%s "
                    "(target >= 250)   pgbench %6.2f s   %6.0f/s   desks/pgbench %.2f\n",
                    kEachDesk, round, s, kDesks * kEachDesk / s, ok ? "" : "   SOME SAVES FAILED", baseline,
                    kDesks * kEachDesk / baseline, s / baseline);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Line buffering makes each result line appear as soon as it is printed, even when the output
    // goes to a pipe or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    // Checked before anything else, so printing the script needs no program folder and no server.
    if (args.value(1) == QLatin1String("--save-script")) {
        std::fputs(saveScript().toUtf8().constData(), stdout);
        return 0;
    }
    if (args.size() < 2) {
        std::fprintf(stderr,
                     "usage: bench_server <program-folder> [--server HOST:PORT/DATABASE --user NAME]\n");
        return 2;
    }
    SetProgramFolder(args.at(1));
    Db::ServerAddress address;
    std::unique_ptr<Cluster> cluster;
    const int server = args.indexOf(QStringLiteral("--server"));
    const int user = args.indexOf(QStringLiteral("--user"));
    // An existing server is used only when both --server and --user are given, after the folder
    // argument; otherwise a throwaway cluster is started.
    if (server > 0 && user > 0) {
        if (!parseServer(args.value(server + 1), args.value(user + 1), &address)) {
            std::fprintf(stderr, "--server HOST:PORT/DATABASE\n");
            return 2;
        }
    } else {
        cluster = std::make_unique<Cluster>();
        if (!cluster->start(&address)) {
            std::fprintf(stderr, "could not start a cluster (scripts/pg-test-cluster.sh)\n");
            return 1;
        }
    }
    const int desk = args.indexOf(QStringLiteral("--desk"));
    // A desk child saves its receipts and exits here, before the schema check, the upload and the
    // benchmarks that only the parent runs.
    if (desk > 0) {
        Db::UseServer(address);
        return saveReceipts(args.value(desk + 1), kEachDesk) ? 0 : 1;
    }

    std::printf("server: %s:%d/%s\n", qPrintable(address.host), address.port, qPrintable(address.database));
    Db::UseServer(address);
    QString error;
    // Run before any count or upload; the benchmarks stop with the error if it fails.
    if (!EnsureDatabase(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Uploads Data.db only into a server with no receipts, so a second run against the same server
    // reuses the data already there.
    if (receiptCount() == 0) {
        QElapsedTimer t;
        t.start();
        if (!std::make_shared<Db::ServerDatabase>(address)->upload(DatabaseFile(), {}, &error)) {
            std::fprintf(stderr, "upload: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("upload of %s: %.1f s\n", qPrintable(DatabaseFile()), t.nsecsElapsed() / 1e9);
        // The new tables' statistics, as autovacuum would make them soon.
        QSqlQuery analyze(Db::Connection());
        // Refreshes the planner statistics at once, so the first benchmarks are not run before
        // autovacuum has analyzed the new rows.
        for (const char* table : {"tb_ReceiptMain", "tb_ReceiptDetail", "tb_Student", "tb_Product"})
            analyze.exec(QStringLiteral("analyze ") + QLatin1String(table));
    }
    std::printf("receipts on the server: %lld\n", receiptCount());
    // The benchmarks run in this order. benchDesks comes last, so its 1000 receipts per round are
    // not in the list or statistics measured before it.
    benchSave();
    benchBind(address);
    benchStats();
    benchDesks(address, args.at(1));
    return 0;
}
