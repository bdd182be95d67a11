// Measures the Excel export: 200,000 rows of 23 columns written to .xls and
// to .xlsx (target: at most 10 s each).
//   bench_export [<program folder with Data/Data.db>]
// With a folder, the rows are the receipts of its database (repeated when
// there are fewer); without one, made-up rows of the same shape.

#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "spreadsheet/WorkbookWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Each format gets this many rows, whatever the number of source rows.
constexpr int kRows = 200000;

// The receipt list's columns: 21 texts, the total (money) and the print count.
const char* const kColumns[] = {"ReceiptNO",    "ReceiptDate", "School",    "Grade",      "StudentName",
                                "StudentPhone", "IDCard",      "Address",   "Major",      "Teacher",
                                "Classtime",    "Classroom",   "Paytype",   "Accountant", "Recheck",
                                "Cashier",      "Creater",     "Total",     "TotalBig",   "Remark",
                                "PrintTimes",   "LastPrint",   "LastEditor"};
// 23 columns; typed and madeUpRows depend on positions 17 (Total) and 20 (PrintTimes) in kColumns.
constexpr int kColumnCount = int(std::size(kColumns));

// Address is 36 wide and every other column is 14. Only Total gets the money format.
QList<Sheet::Column> columns()
{
    QList<Sheet::Column> out;
    for (const char* name : kColumns) {
        const QString caption = QString::fromLatin1(name);
        const bool money = caption == QLatin1String("Total");
        out.append({caption, caption == QLatin1String("Address") ? 36.0 : 14.0,
                    money ? Sheet::NumberFormat::Money : Sheet::NumberFormat::General});
    }
    return out;
}

// Turns the texts at Total and PrintTimes into a double and an int so the writer receives numbers.
// For example, "37.5" becomes 37.5 and "3" becomes 3.
Sheet::Row typed(Sheet::Row row)
{
    row[17] = row[17].toDouble();
    row[20] = row[20].toInt();
    return row;
}

// Returns an empty list when the database cannot be opened, so main stops with "no rows to
// export".
QList<Sheet::Row> rowsFromDatabase(const QString& folder)
{
    QList<Sheet::Row> rows;
    SetProgramFolder(folder);
    Db::ScopedConnection::Options options;
    options.readOnly = true;
    Db::ScopedConnection connection(DatabaseFile(), options);
    if (!connection.isOpen()) {
        std::fprintf(stderr, "bench_export: %s\n", qPrintable(connection.errorText()));
        return rows;
    }
    QStringList names;
    for (const char* name : kColumns)
        names << QString::fromLatin1(name);
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // Takes the newest kRows receipts by Id. The select list is built from kColumns, so value(c)
    // lines up with the column captions.
    query.exec(QStringLiteral("select %1 from tb_ReceiptMain order by Id desc limit %2")
                   .arg(names.join(QLatin1Char(',')))
                   .arg(kRows));
    // The result of exec is not checked; a failing query yields no rows, which main then reports.
    while (query.next()) {
        Sheet::Row row;
        for (int c = 0; c < kColumnCount; ++c)
            row << query.value(c).toString();
        rows << typed(row);
    }
    return rows;
}

QList<Sheet::Row> madeUpRows()
{
    QList<Sheet::Row> rows;
    for (int r = 0; r < 1000; ++r) {
        Sheet::Row row;
        for (int c = 0; c < kColumnCount; ++c)
            row << QStringLiteral("文字%1-%2").arg(r).arg(c);
        row[17] = QString::number(r * 12.5);
        row[20] = QString::number(r % 4);
        rows << typed(row);
    }
    return rows;
}

// The time includes creating the writer and finish. Rows are cycled with r % source.size(), so
// 1000 source rows are each written 200 times.
void measure(Sheet::Format format, const QString& path, const QList<Sheet::Row>& source)
{
    QElapsedTimer timer;
    timer.start();
    auto writer = Sheet::CreateWorkbookWriter(format);
    QString error;
    bool ok = writer->begin(path, QStringLiteral("收据记录"), columns(), &error);
    // Stops writing at the first row that fails.
    for (int r = 0; ok && r < kRows; ++r)
        ok = writer->writeRow(source.at(r % source.size()));
    // finish is called before && so it runs even after a failed begin or row, and a failure of
    // either marks the format as failed.
    ok = writer->finish(&error) && ok;
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!ok) {
        std::printf("  %-6s failed: %s\n", format == Sheet::Format::Xls ? ".xls" : ".xlsx",
                    qPrintable(error));
        return;
    }
    std::printf("  %-6s %6.2f s   %7.1f MB   (target <= 10 s)\n",
                format == Sheet::Format::Xls ? ".xls" : ".xlsx", seconds, QFileInfo(path).size() / 1048576.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();
    // This timer measures only how long the source rows took to read or make.
    const QList<Sheet::Row> source =
        argc > 1 ? rowsFromDatabase(QString::fromLocal8Bit(argv[1])) : madeUpRows();
    if (source.isEmpty()) {
        std::fprintf(stderr, "bench_export: no rows to export\n");
        return 1;
    }
    std::printf("export of %d rows x %d columns (%lld distinct source rows, read in %.2f s)\n", kRows,
                kColumnCount, qlonglong(source.size()), timer.nsecsElapsed() / 1e9);
    // The temporary folder and both workbooks are deleted when the program ends.
    QTemporaryDir dir;
    measure(Sheet::Format::Xls, dir.filePath(QStringLiteral("收据记录.xls")), source);
    measure(Sheet::Format::Xlsx, dir.filePath(QStringLiteral("收据记录.xlsx")), source);
    return 0;
}
