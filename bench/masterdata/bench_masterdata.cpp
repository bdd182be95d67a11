// Speed of the student and charge item windows and of the student import,
// on a program folder holding 100,000 students and 10,000 charge items
// (tq_datagen): binding the student grid, opening the charge item window,
// and importing 50,000 new students from an .xls into that database (read,
// put in the grid's model, stored), each three times. Baselines in the same
// run: the sqlite3 shell on the grid's statement; for the import, `cp` of
// the workbook plus the sqlite3 shell's .import of the same rows as CSV.
//
//   bench_masterdata <program-folder> [workbook-folder]
//
// The workbook (and its CSV twin) is made once in the workbook folder
// (default /work/benchdata) and reused.
#include "BenchTiming.h"

#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/SqlHelpers.h"
#include "grid/DataGrid.h"
#include "masterdata/ImportEngine.h"
#include "masterdata/ImportSheetModel.h"
#include "masterdata/ProductFrm.h"
#include "masterdata/StudentProduct.h"
#include "spreadsheet/WorkbookWriter.h"
#include "spreadsheet/WorkbookReader.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Every timed step below runs this many rounds; with three, index 1 of the sorted list of round
// times is their median.
constexpr int kRounds = 3;
// The count of student rows written to the workbook and the CSV, and the count each import round
// must report as inserted.
constexpr int kImportRows = 50000;

// Builds the ten cells of student row i, cycling values by i. For example, i = 12 gives school
// number 6 (12 % 7 + 1), grade index 2 of five, the name with 00012, the phone 13900000012, and
// address number 12.
QStringList importRow(int i)
{
    static const QStringList grades = {"一年级1班", "二年级3班", "三年级2班", "初一(4)班", "高二(1)班"};
    const QChar zero = QLatin1Char('0');
    return {QStringLiteral("实验第%1中学").arg(i % 7 + 1),
            grades.at(i % grades.size()),
            QStringLiteral("导入学生%1").arg(i, 5, 10, zero),
            QStringLiteral("139%1").arg(i, 8, 10, zero),
            QStringLiteral("11010120100101%1").arg(i % 10000, 4, 10, zero),
            QStringLiteral("北京市海淀区中关村大街%1号").arg(i % 300),
            QStringLiteral("钢琴"),
            QStringLiteral("王老师"),
            QStringLiteral("周六 9:00"),
            QStringLiteral("201室")};
}

/// The workbook of kImportRows students (a title row first) and its CSV twin.
bool makeWorkbook(const QString& xls, const QString& csv)
{
    // Reuses both files only when both exist; if either is missing, both are written again.
    if (QFile::exists(xls) && QFile::exists(csv))
        return true;
    auto writer = Sheet::CreateWorkbookWriter(Sheet::Format::Xls);
    QString error;
    // Ten default columns, one for each cell of the title row and of importRow.
    if (!writer->begin(xls, QStringLiteral("学生"), QList<Sheet::Column>(10), &error))
        return false;
    // The title row goes into the workbook only; the CSV holds just the kImportRows data rows.
    writer->writeRow({"学校信息", "班级信息", "学生姓名", "学生电话", "身份证号", "现住地址", "上课内容",
                      "上课老师", "上课时间", "上课地点"});
    QFile out(csv);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < kImportRows; ++i) {
        const QStringList row = importRow(i);
        Sheet::Row cells;
        for (const QString& cell : row)
            cells << cell;
        writer->writeRow(cells);
        // Cells are joined with bare commas and no quoting. This holds only while importRow's
        // texts contain no comma or quote.
        out.write(row.join(QLatin1Char(',')).toUtf8() + '\n');
    }
    // The CSV is closed when out goes out of scope; the result is the workbook writer's finish.
    return writer->finish(&error);
}

void benchStudentGrid()
{
    DataGrid grid;
    grid.setObjectName(QStringLiteral("tvStudent"));
    grid.setColumns(RecordStore(StudentRecord()).GridColumns());
    grid.setKeyField(QStringLiteral("Id"));
    grid.resize(1056, 500);
    grid.show();
    // Showing and the first events happen before measure, so each round times only the bind and
    // its repaint.
    QCoreApplication::processEvents();
    const Figures f = measure(kRounds, [&](int) {
        bool bound = false;
        // A fresh connection each round, removed after the wait, so that no earlier round's lambda
        // runs on a later bound signal.
        const auto c = QObject::connect(&grid, &DataGrid::bound, [&bound] { bound = true; });
        BindCxGrid(&grid, RecordStore(StudentRecord()).ListSql());
        runUntil([&bound] { return bound; }, 1);
        QObject::disconnect(c);
        // A synchronous repaint, so painting the bound rows counts in the round's time.
        grid.repaint();
    });
    std::printf("rows bound: %d\n", grid.view()->visibleRowCount());
    report("student grid: bind 100,000 students until shown", f, 300);
    // The shell runs once, after the rounds, on the same list statement with a closing semicolon.
    const double shell =
        runProgramMs(QStringLiteral("sqlite3"),
                     {DatabaseFile(), RecordStore(StudentRecord()).ListSql() + QLatin1Char(';')});
    std::printf("  %-50s %8.1f ms   grid/shell %.2f\n", "sqlite3 shell, the same statement", shell,
                f.median / shell);
}

void benchProductWindow()
{
    // Each round builds and shows a new window and destroys it when the lambda ends, so the time
    // covers construction, binding and one repaint.
    const Figures f = measure(kRounds, [](int) {
        TfrmProduct w;
        w.show();
        runUntil([&w] { return !w.grid()->view()->isBinding(); }, 1);
        w.repaint();
    });
    report("charge item window: open with 10,000 items", f, 200);
    const double shell =
        runProgramMs(QStringLiteral("sqlite3"),
                     {DatabaseFile(), RecordStore(ProductRecord()).ListSql() + QLatin1Char(';')});
    std::printf("  %-50s %8.1f ms   window/shell %.2f\n", "sqlite3 shell, the grid's statement", shell,
                f.median / shell);
}

// On return the program folder stays set to the scratch folder, which QTemporaryDir removes when
// the function ends.
void benchImport(const QString& xls, const QString& csv)
{
    QTemporaryDir scratch;
    QDir(scratch.path()).mkpath(QStringLiteral("Data"));
    // Taken before the first round changes the program folder, so it names the benchmark's own
    // database.
    const QString original = DatabaseFile();
    const QString base = scratch.filePath(QStringLiteral("base.db"));
    QList<double> baselines;
    const Figures f = measure(
        kRounds,
        [&](int) {
            // Every round imports into the same 100,000 students.
            SetProgramFolder(scratch.path());
            // QFile::copy does not overwrite an existing file, so the old copy is removed first.
            // Each round then starts from the same rows.
            QFile::remove(DatabaseFile());
            QFile::copy(original, DatabaseFile());
            // The shell gets its own copy, so its import does not add rows to the database the
            // timed import writes.
            QFile::remove(base);
            QFile::copy(original, base);
            const double cp = runProgramMs(QStringLiteral("cp"), {xls, scratch.filePath(QStringLiteral("copy.xls"))});
            // The shell's .import loads the CSV into tb_StudentCsv in base, and the insert then
            // copies those rows into tb_Student.
            const double import = runProgramMs(
                QStringLiteral("sqlite3"), {base},
                QStringLiteral(".mode csv\n.import %1 tb_StudentCsv\ninsert into tb_Student (School, Grade, "
                               "StudentName, StudentPhone, IDCard, Address, Major, Teacher, Classtime, Classroom) "
                               "select * from tb_StudentCsv;\n")
                    .arg(csv));
            // One baseline per round: copying the workbook plus the shell import, taken in the
            // untimed preparation.
            baselines << cp + import;
        },
        [&](int) {
            QString error;
            // Reading the workbook is part of the timed work, as are filling the model and
            // storing.
            auto rows = Sheet::ReadFirstWorksheet(xls, &error);
            if (!rows) {
                std::printf("cannot read %s: %s\n", qPrintable(xls), qPrintable(error));
                return;
            }
            ImportSheetModel sheet;
            sheet.setSheet(std::move(*rows));
            int first = 1;
            const Import::Outcome out =
                Import::Run(Db::Connection(), Import::StudentTarget(), sheet.importRows(false, &first), first);
            // Only a short count is printed; a failed round is still timed and reported.
            if (out.inserted != kImportRows)
                std::printf("inserted %d of %d (%s)\n", out.inserted, kImportRows, qPrintable(out.error));
        });
    report("import 50,000 students from .xls into 100,000", f, 5000);
    // Sorted so that baselines[1] is the median of the kRounds = 3 baselines.
    std::sort(baselines.begin(), baselines.end());
    std::printf("  %-50s %8.1f ms   import/baseline %.2f\n", "cp of the .xls + sqlite3 .import of the CSV",
                baselines[1], f.median / baselines[1]);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_masterdata <program-folder> [workbook-folder]\n");
        return 2;
    }
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    // Without a second argument, the workbook and CSV are made in or read from a fixed folder,
    // created if missing.
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/work/benchdata");
    QDir().mkpath(folder);
    const QString xls = folder + QStringLiteral("/students-50000.xls");
    const QString csv = folder + QStringLiteral("/students-50000.csv");
    if (!makeWorkbook(xls, csv)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(xls));
        return 1;
    }
    // Prints the student count before any round runs, from the database in the given program
    // folder.
    std::printf("students stored: %s\n",
                qPrintable(QueryToStrings(QStringLiteral("select count(*) from tb_Student")).value(0)));
    benchStudentGrid();
    benchProductWindow();
    // Last: each round adds 50,000 students (the program folder is a copy).
    benchImport(xls, csv);
    return 0;
}
