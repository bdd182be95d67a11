// bench_void: voiding one receipt and taking the void back, each one
// transaction with its log row, on the benchmark database; beside it the
// sqlite3 shell running the same update and insert in one transaction (its
// process start included, and shown apart). A database of an older version
// is upgraded first, untimed. Writes to the database: run it on a copy
// (bench/run.sh does).
//
//   bench_void <program-folder>
#include "BenchTiming.h"

#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/SchemaUpgrade.h"
#include "data/SqlHelpers.h"
#include "receipts/ReceiptVoid.h"

#include <QCoreApplication>

namespace {

constexpr int kRounds = 3;

double shellMs(const QString& sql, bool readOnly)
{
    QStringList args;
    if (readOnly)
        args << QStringLiteral("-readonly");
    args << DatabaseFile() << sql;
    return runProgramMs(QStringLiteral("sqlite3"), args);
}

void benchVoiding()
{
    const TUser admin{QStringLiteral("1"), QStringLiteral("系统管理员"), QString(), kRoleAdmin,
                      kStatusActive};
    const QString no =
        QueryToStrings(QStringLiteral("select ReceiptNO from tb_ReceiptMain where ReceiptDate >= "
                                      "'2018-06-01' order by ReceiptDate limit 1"))
            .value(0);
    QString error;
    // Each round takes the void back untimed first, so every timed void finds a valid receipt.
    const Figures voiding = measure(
        kRounds, [&](int) { ReceiptVoid::UnvoidReceipt(no, QStringLiteral("基准测试"), admin, &error); },
        [&](int) {
            if (!ReceiptVoid::VoidReceipt(no, QStringLiteral("基准测试"), admin, &error))
                std::fprintf(stderr, "void failed: %s\n", qPrintable(error));
        });
    const Figures unvoiding = measure(
        kRounds, [&](int) { ReceiptVoid::VoidReceipt(no, QStringLiteral("基准测试"), admin, &error); },
        [&](int) {
            if (!ReceiptVoid::UnvoidReceipt(no, QStringLiteral("基准测试"), admin, &error))
                std::fprintf(stderr, "taking back failed: %s\n", qPrintable(error));
        });
    std::printf("voiding %s (one transaction: update, log row, commit):\n", qPrintable(no));
    report("  void", voiding, 20);
    report("  take back", unvoiding, 20);
    const QString shellVoid =
        QStringLiteral(
            "begin; update tb_ReceiptMain set Status = '作废', VoidReason = '基准', VoidBy = '甲', "
            "VoidTime = '2018-06-01 00:00:00' where ReceiptNO = '%1' and Status = '';"
            "insert into tb_ReceiptLog (LogTime, Who, Action, Reason, ReceiptNO, ReceiptDate, StudentName, "
            "Total) select '2018-06-01 00:00:00', '甲', '作废', '基准', ReceiptNO, ReceiptDate, "
            "StudentName, Total from tb_ReceiptMain where ReceiptNO = '%1'; commit;")
            .arg(no);
    const QString shellUnvoid =
        QStringLiteral("update tb_ReceiptMain set Status = '' where ReceiptNO = '%1';").arg(no);
    const Figures shell = measure(
        kRounds, [&](int) { shellMs(shellUnvoid, false); }, [&](int) { shellMs(shellVoid, false); });
    std::printf("  %-50s median %8.1f ms   void/shell %.2f\n", "sqlite3 shell, the same update and insert",
                shell.median, voiding.median / shell.median);
    const Figures start = measure(kRounds, [&](int) { shellMs(QStringLiteral("select 1;"), true); });
    std::printf("  %-50s median %8.1f ms\n", "sqlite3 shell starting and doing nothing", start.median);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_void <program-folder>\n");
        return 2;
    }
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    std::printf("database: %s\n", qPrintable(DatabaseFile()));
    const UpgradeOutcome upgraded = UpgradeCopy(DatabaseFile());
    if (upgraded.result != UpgradeOutcome::Current && upgraded.result != UpgradeOutcome::Upgraded) {
        std::fprintf(stderr, "cannot upgrade: %s\n", qPrintable(upgraded.error));
        return 1;
    }
    benchVoiding();
    return 0;
}
