// Measures the receipt core on a generated database:
//   bench_receipts <program folder with Data/Data.db>
// saving a ten-line receipt, the quick-pick search per key, the student
// picker's query and the recomputation of amounts. The database gains the
// receipts it saves; run it on a copy, and run `sync` after copying: the
// first commit's fsync would otherwise write the whole fresh copy back.

#include "BenchDrafts.h"
#include "BenchTiming.h"

#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "masterdata/StudentProduct.h"
#include "receipts/Amounts.h"
#include "receipts/Numbering.h"
#include "receipts/ReceiptCheck.h"
#include "receipts/ReceiptStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <cstdio>

namespace {

void benchSave()
{
    CurrentUser.Realname = QStringLiteral("基准");
    const auto save = [](int n) {
        const SaveOutcome out =
            ReceiptStore::SaveNewReceipt(tenLineDraft(QStringLiteral("基准学生"), n), CurrentUser);
        if (!out.ok)
            std::printf("save failed: %s\n", qPrintable(out.error));
    };
    report("save a ten-line receipt (new student, counter)", measure(50, save), 20);
    // The commit waits for the disk (fsync); without that wait the figure is
    // what the program itself spends.
    QSqlQuery pragma(Db::Connection());
    pragma.exec(QStringLiteral("pragma synchronous = OFF"));
    report("  the same without waiting for the disk", measure(50, [&](int n) { save(1000 + n); }), 20);
    pragma.exec(QStringLiteral("pragma synchronous = FULL"));
}

/// Texts a user types: the prefixes of a code that exists, a part of a
/// name and one that matches nothing.
QStringList typedKeys(const QString& code, const QString& name)
{
    QStringList keys = {QString()};
    for (int n = 1; n <= code.size(); ++n)
        keys << code.left(n);
    keys << name.left(2) << QStringLiteral("没有这个");
    return keys;
}

QString middleValue(const QString& column, const QString& table)
{
    return QueryToStrings(
               QStringLiteral("select %1 from %2 order by Id limit 1 offset (select count(*) / 2 from %2)")
                   .arg(column, table))
        .value(0);
}

void benchQuickPick()
{
    const QStringList keys = typedKeys(middleValue(QStringLiteral("Code"), QStringLiteral("tb_Product")),
                                       middleValue(QStringLiteral("Name"), QStringLiteral("tb_Product")));
    std::printf("quick-pick keys: %s\n", qPrintable(keys.join(QStringLiteral(" | "))));
    for (int limit : {0, 100}) {
        const Figures f =
            measure(keys.size() * 5, [&](int i) { SearchProducts(keys[i % keys.size()], limit); });
        report(limit ? "quick pick per key, 100 rows at most" : "quick pick per key, all matching rows", f,
               30);
    }
    report("quick pick, empty text, all items", measure(10, [](int) { SearchProducts(QString(), 0); }), 30);
    report("quick pick, no match (whole table read)",
           measure(10, [](int) { SearchProducts(QStringLiteral("没有这个"), 0); }), 30);
}

void benchStudents()
{
    const QString typed = middleValue(QStringLiteral("StudentName"), QStringLiteral("tb_Student")).left(2);
    std::printf("typed student text: %s\n", qPrintable(typed));
    report("student picker, every student", measure(5, [](int) { SearchStudents(QString(), 0); }), 200);
    report("student picker, first 200", measure(10, [](int) { SearchStudents(QString(), 200); }), 200);
    report("student picker, typed text, all matches", measure(5, [&](int) { SearchStudents(typed, 0); }),
           200);
    report("student picker, typed text, 200 at most", measure(10, [&](int) { SearchStudents(typed, 200); }),
           200);
    report("student picker, no match (whole table read)",
           measure(5, [](int) { SearchStudents(QStringLiteral("没有这个"), 200); }), 200);
}

void benchRecalc()
{
    const ReceiptDraft d = tenLineDraft(QStringLiteral("基准学生"), 0);
    const Figures f = measure(1000, [&](int) {
        Money total;
        for (const ReceiptLine& line : d.lines)
            total += MultiplyAmount(line.Num, line.Price).value_or(Money());
        MoneyToChinese(total);
        TotalBigBoxes(total);
    });
    report("recompute ten amounts, total, capitals, boxes", f, 1);
    CheckedReceipt checked;
    SaveOutcome outcome;
    report("check a whole ten-line draft before saving",
           measure(1000, [&](int) { CheckReceipt(d, &checked, &outcome); }), 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 ||
        !QFileInfo(QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("Data/Data.db"))).isFile()) {
        std::fprintf(stderr, "usage: bench_receipts <program folder with Data/Data.db>\n");
        return 2;
    }
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    std::printf("receipts %s, lines %s, students %s, charge items %s\n",
                qPrintable(QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptMain")).value(0)),
                qPrintable(QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptDetail")).value(0)),
                qPrintable(QueryToStrings(QStringLiteral("select count(*) from tb_Student")).value(0)),
                qPrintable(QueryToStrings(QStringLiteral("select count(*) from tb_Product")).value(0)));
    benchRecalc();
    benchQuickPick();
    benchStudents();
    benchSave();
    return 0;
}
