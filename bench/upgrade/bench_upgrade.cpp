// bench_upgrade: the first upgrade of the database (version 1 to 2) on a
// copy of a version-1 database, as the program makes it at start: the
// backup into the backup folder, then the steps in one transaction, with
// the progress reports timed (the longest wait between two is how long the
// bar stands still). Also the steps without the backup (a restored copy).
// Beside it in every round, on a fresh copy of the same file: the sqlite3
// shell running the same statements in one transaction, and cp of the file
// (what the backup amounts to).
//
//   bench_upgrade <program-folder>     its Data/Data.db must be of version 1
//                                      (tq_datagen --version 1)
#include "BenchTiming.h"

#include "data/Backup.h"
#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "data/SqlDialect.h"
#include "data/SqliteDatabase.h"

#include <QSqlQuery>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

constexpr int kRounds = 3;

int versionOf(const QString& path)
{
    Db::ScopedConnection connection(path);
    int version = -1;
    Schema::ReadVersion(connection.database(), &version, nullptr);
    return version;
}

bool copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return runProgramMs(QStringLiteral("cp"), {from, to}) >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_upgrade <program-folder>\n");
        return 2;
    }
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    const QString source = DatabaseFile();
    if (versionOf(source) != 1) {
        std::fprintf(stderr, "bench_upgrade: %s is not of version 1 (make it with tq_datagen --version 1)\n",
                     qPrintable(source));
        return 1;
    }
    qint64 receipts = 0, lines = 0;
    {
        Db::ScopedConnection connection(source);
        QSqlQuery q(connection.database());
        if (q.exec(QStringLiteral("select (select count(*) from tb_ReceiptMain), (select count(*) from "
                                  "tb_ReceiptDetail)")) &&
            q.next()) {
            receipts = q.value(0).toLongLong();
            lines = q.value(1).toLongLong();
        }
    }
    std::printf("version 1 -> %d: %lld receipts, %lld lines, %.0f MB\n", Schema::kVersion, receipts, lines,
                QFileInfo(source).size() / 1048576.0);

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/tq-upgrade-XXXXXX"));
    const QString copy = work.filePath(QStringLiteral("Data.db"));
    const QString backups = work.filePath(QStringLiteral("backups"));
    const QString script = work.filePath(QStringLiteral("steps.sql"));
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write("begin;\n");
        for (const QString& sql : Schema::StepStatements(Db::SqliteDialect(), 1, Schema::kVersion))
            f.write((sql + QStringLiteral(";\n")).toUtf8());
        f.write(QStringLiteral("pragma user_version = %1;\ncommit;\n").arg(Schema::kVersion).toUtf8());
    }

    for (int round = 1; round <= kRounds; ++round) {
        // The upgrade as the program starts it.
        copyFile(source, copy);
        QDir(backups).removeRecursively();
        QElapsedTimer timer;
        qint64 last = 0, longestWait = 0, backupDone = 0;
        int reports = 0;
        timer.start();
        const UpgradeOutcome outcome = UpgradeDatabase(copy, backups, [&](int, const QString& stage) {
            const qint64 now = timer.elapsed();
            if (stage.startsWith(QStringLiteral("升级")) && backupDone == 0)
                backupDone = now;
            longestWait = std::max(longestWait, now - last);
            last = now;
            ++reports;
        });
        const qint64 total = timer.elapsed();
        if (outcome.result != UpgradeOutcome::Upgraded) {
            std::fprintf(stderr, "bench_upgrade: %s\n", qPrintable(outcome.error));
            return 1;
        }
        // The steps alone, on a copy (as a restore upgrades it).
        copyFile(source, copy);
        timer.restart();
        UpgradeCopy(copy);
        const qint64 steps = timer.elapsed();
        // The shell: the same statements in one transaction, and cp.
        copyFile(source, copy);
        const double shell = runProgramMs(QStringLiteral("sqlite3"), {copy}, QString::fromUtf8([&] {
                                              QFile f(script);
                                              f.open(QIODevice::ReadOnly);
                                              return f.readAll();
                                          }()));
        const double cp = runProgramMs(QStringLiteral("cp"), {source, copy + QStringLiteral(".cp")});
        QFile::remove(copy + QStringLiteral(".cp"));
        std::printf(
            "round %d: upgrade at start %7.2f s (backup %.2f s, then steps %.2f s; %d progress reports, "
            "longest wait %.2f s)   target <= 30 s\n",
            round, total / 1000.0, backupDone / 1000.0, (total - backupDone) / 1000.0, reports,
            longestWait / 1000.0);
        std::printf("         steps alone %7.2f s   sqlite3 shell, same statements %7.2f s   ratio %.2f\n",
                    steps / 1000.0, shell / 1000.0, steps / shell);
        std::printf("         cp of the file %7.2f s   backup/cp %.2f   whole upgrade / (shell + cp) %.2f\n",
                    cp / 1000.0, backupDone / cp, total / (shell + cp));
    }
    return 0;
}
