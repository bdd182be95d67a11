// Measures the backup made when the program closes (target: the checked
// backup of the 200,000-receipt database within 3 s), with `cp` of the same
// file as the baseline of each round, and the steps it is made of beside
// the alternative VACUUM INTO. Also times a restore of that backup.
//   bench_backup <program folder with Data/Data.db> [rounds]

#include "data/Backup.h"
#include "data/Database.h"
#include "data/DatabaseCopy.h"
#include "data/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <sys/resource.h>
#include <functional>

namespace {

// The benchmark reports "within" or "OVER" by comparing the measured MakeBackup wall time against
// this value.
constexpr double kTargetMs = 3000;

struct Timing
{
    double wallMs = 0;
    double cpuMs = 0; ///< user + system time of this process and of the programs it ran
};

// Sums user and system time for this process and for its waited-for children, such as the cp runs.
// A value of 1 s 500000 µs adds 1500 ms.
double cpuMsNow()
{
    double ms = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        for (const timeval& t : {usage.ru_utime, usage.ru_stime})
            ms += t.tv_sec * 1e3 + t.tv_usec / 1e3;
    }
    return ms;
}

// A failed step is only reported, and its time is still returned, so one round always prints every
// line.
Timing timed(const std::function<bool()>& work)
{
    const double cpu = cpuMsNow();
    QElapsedTimer t;
    t.start();
    if (!work())
        std::fprintf(stderr, "bench_backup: a step failed\n");
    return {t.nsecsElapsed() / 1e6, cpuMsNow() - cpu};
}

void print(const char* what, const Timing& t, const Timing& baseline)
{
    // Every step's wall time is shown as a multiple of the plain cp time in the same round.
    std::printf("  %-34s wall %7.0f ms  cpu %7.0f ms  (%.2fx cp)\n", what, t.wallMs, t.cpuMs, t.wallMs / baseline.wallMs);
}

bool vacuumInto(const QString& from, const QString& to)
{
    sqlite3* db = nullptr;
    // The source is opened read-only, and the result is flushed with SyncFile so that it compares
    // with the fsynced copies.
    bool ok = sqlite3_open_v2(from.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt* stmt = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "vacuum into ?", -1, &stmt, nullptr) == SQLITE_OK;
    const QByteArray target = to.toUtf8();
    if (ok) {
        // SQLITE_STATIC is used because target stays alive until the statement is finalized below.
        sqlite3_bind_text(stmt, 1, target.constData(), target.size(), SQLITE_STATIC);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return ok && SyncFile(to, nullptr);
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    // Takes the first three fields of /proc/loadavg, or an empty string where that file cannot be
    // read.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QString();
}

// Each round starts with empty folders, so no copy or backup from an earlier round skews the
// timings.
void clearFolder(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_backup <program folder> [rounds]\n");
        return 2;
    }
    // With no second argument there are 3 rounds. A non-number gives 0 rounds.
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const QString given = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("Data/Data.db"));
    // The restore replaces the database: the benchmark works on a copy.
    QTemporaryDir work;
    // The Data folder is made first because QFile::copy does not create folders.
    QDir(work.path()).mkpath(QStringLiteral("Data"));
    SetProgramFolder(work.path());
    const QString db = DatabaseFile();
    if (!QFile::copy(given, db)) {
        std::fprintf(stderr, "bench_backup: cannot copy %s\n", qPrintable(given));
        return 2;
    }
    const QString scratch = work.filePath(QStringLiteral("scratch"));
    const QString backups = work.filePath(QStringLiteral("backups"));
    std::printf("database %s (copied): %.1f MB, SQLite %s\n", qPrintable(given), QFileInfo(db).size() / 1048576.0,
                sqlite3_libversion());
    for (int round = 1; round <= rounds; ++round) {
        clearFolder(scratch);
        clearFolder(backups);
        // The copy is removed before each timed copy, so every copy writes a new file.
        const QString copy = scratch + QStringLiteral("/copy.db");
        const auto cp = [&] { return QProcess::execute(QStringLiteral("cp"), {db, copy}) == 0; };
        const Timing cpTime = timed(cp);
        QFile::remove(copy);
        const Timing cpSync = timed([&] { return cp() && SyncFile(copy, nullptr); });
        QFile::remove(copy);
        const Timing api = timed([&] {
            return CopyDatabase(db, copy, CopySource::ProgramDatabase, nullptr) && SyncFile(copy, nullptr);
        });
        // Both checks read the copy that the backup interface made just before. They rely on that
        // step having succeeded.
        const Timing check = timed([&] { return CheckDatabaseFile(copy, DatabaseCheck::Quick, nullptr); });
        const Timing integrity = timed([&] { return CheckDatabaseFile(copy, DatabaseCheck::TallyquillFull, nullptr); });
        const QString vacuumed = scratch + QStringLiteral("/vacuum.db");
        const Timing vacuum = timed([&] { return vacuumInto(db, vacuumed); });
        QString made;
        const Timing backup =
            timed([&] { return MakeBackup(db, backups, QDateTime::currentDateTime(), &made, nullptr); });
        // The restore uses the backup MakeBackup just reported and replaces db. The next round
        // then starts from the restored file.
        const Timing restore = timed([&] { return RestoreDatabase(made, db, backups, nullptr); });
        std::printf("round %d (load average %s)\n", round, qPrintable(loadAverage()));
        print("cp", cpTime, cpTime);
        print("cp + fsync", cpSync, cpTime);
        print("backup interface copy + fsync", api, cpTime);
        print("VACUUM INTO + fsync", vacuum, cpTime);
        print("quick_check of the copy", check, cpTime);
        print("MakeBackup (copy, check, rename)", backup, cpTime);
        std::printf("  %-34s %s\n", "", backup.wallMs <= kTargetMs ? "within the 3 s target" : "OVER the 3 s target");
        print("integrity_check and tables", integrity, cpTime);
        print("RestoreDatabase", restore, cpTime);
        std::fflush(stdout);
    }
    return 0;
}
