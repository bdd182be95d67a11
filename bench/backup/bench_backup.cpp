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
#include <functional>

namespace {

constexpr double kTargetMs = 3000;

double timed(const std::function<bool()>& work)
{
    QElapsedTimer t;
    t.start();
    if (!work())
        std::fprintf(stderr, "bench_backup: a step failed\n");
    return t.nsecsElapsed() / 1e6;
}

bool vacuumInto(const QString& from, const QString& to)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(from.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt* stmt = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "vacuum into ?", -1, &stmt, nullptr) == SQLITE_OK;
    const QByteArray target = to.toUtf8();
    if (ok) {
        sqlite3_bind_text(stmt, 1, target.constData(), target.size(), SQLITE_STATIC);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return ok && SyncFile(to, nullptr);
}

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
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const QString given = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("Data/Data.db"));
    // The restore replaces the database: the benchmark works on a copy.
    QTemporaryDir work;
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
    std::printf("%-6s %9s %9s %9s %9s %9s %11s %7s %11s %9s\n", "round", "cp", "cp+fsync", "api-copy",
                "vacuum", "q-check", "MakeBackup", "ratio", "integrity", "restore");
    for (int round = 1; round <= rounds; ++round) {
        clearFolder(scratch);
        clearFolder(backups);
        const QString copy = scratch + QStringLiteral("/copy.db");
        const auto cp = [&] { return QProcess::execute(QStringLiteral("cp"), {db, copy}) == 0; };
        const double cpMs = timed(cp);
        QFile::remove(copy);
        const double cpSyncMs = timed([&] { return cp() && SyncFile(copy, nullptr); });
        QFile::remove(copy);
        const double apiMs = timed([&] {
            return CopyDatabase(db, copy, CopySource::ProgramDatabase, nullptr) && SyncFile(copy, nullptr);
        });
        const double checkMs = timed([&] { return CheckDatabaseFile(copy, DatabaseCheck::Quick, nullptr); });
        const double integrityMs =
            timed([&] { return CheckDatabaseFile(copy, DatabaseCheck::TallyquillFull, nullptr); });
        const QString vacuumed = scratch + QStringLiteral("/vacuum.db");
        const double vacuumMs = timed([&] { return vacuumInto(db, vacuumed); });
        QString made;
        const double backupMs =
            timed([&] { return MakeBackup(db, backups, QDateTime::currentDateTime(), &made, nullptr); });
        const double restoreMs = timed([&] { return RestoreDatabase(made, db, backups, nullptr); });
        std::printf("%-6d %9.0f %9.0f %9.0f %9.0f %9.0f %11.0f %6.2fx %11.0f %9.0f   (ms; target MakeBackup <= %g)\n",
                    round, cpMs, cpSyncMs, apiMs, vacuumMs, checkMs, backupMs, backupMs / cpMs, integrityMs,
                    restoreMs, kTargetMs);
        std::fflush(stdout);
    }
    return 0;
}
