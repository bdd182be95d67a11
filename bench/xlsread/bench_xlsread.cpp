// Measures reading workbooks: 200,000 rows × 8 columns written by the
// program's own writers as .xls (BIFF8 holds 65,536 rows a sheet, so the
// workbook has four sheets and the first is read; the shared string table
// of all 200,000 rows is read with it), as .xlsx (one sheet) and as CSV.
// Three runs each, beside `cp` of the same file as the baseline.
//   bench_xlsread [<program folder>]    (the folder is not used)
//   bench_xlsread --read <file>...      (reads files, prints rows or the error)

#include "spreadsheet/WorkbookReader.h"
#include "spreadsheet/WorkbookWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

constexpr int kRows = 200000;
constexpr int kRuns = 3;

Sheet::Row row(int i)
{
    return {QStringLiteral("SJ%1").arg(180000000 + i), QStringLiteral("2018-%1-%2").arg(i % 12 + 1).arg(i % 28 + 1),
            QStringLiteral("第%1中学").arg(i % 40), QStringLiteral("学生%1").arg(i % 5000),
            13800138000LL + i, 100.0 + (i % 1000) / 4.0, QStringLiteral("备注%1").arg(i % 7), i % 5};
}

bool writeBook(const QString& path, Sheet::Format format)
{
    auto writer = Sheet::CreateWorkbookWriter(format);
    QString error;
    bool ok = writer->begin(path, QStringLiteral("收据"), {}, &error);
    for (int i = 0; ok && i < kRows; ++i)
        ok = writer->writeRow(row(i));
    ok = ok && writer->finish(&error);
    if (!ok)
        std::fprintf(stderr, "bench_xlsread: %s\n", qPrintable(error));
    return ok;
}

bool writeCsv(const QString& path)
{
    QByteArray text;
    for (int i = 0; i < kRows; ++i) {
        QStringList cells;
        for (const QVariant& cell : row(i))
            cells << cell.toString();
        text += cells.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// CPU time of the process: the machine is shared, so wall time alone
// says little about the reader.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

void measure(const char* what, const QString& path)
{
    const QString copy = path + QStringLiteral(".copy");
    for (int run = 1; run <= kRuns; ++run) {
        QFile::remove(copy);
        QElapsedTimer timer;
        timer.start();
        QProcess::execute(QStringLiteral("cp"), {path, copy});
        const double cpMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        const double cpuStart = cpuMs();
        QString error;
        const auto rows = Sheet::ReadWorkbook(path, &error);
        const double readMs = timer.nsecsElapsed() / 1e6;
        const double readCpuMs = cpuMs() - cpuStart;
        std::printf("%-5s run %d: %6.0f ms (CPU %6.0f ms) for %6lld rows × %lld columns   cp %5.1f ms   "
                    "ratio %5.1f   (%.1f MB; target: a few seconds)\n",
                    what, run, readMs, readCpuMs, rows ? qint64(rows->size()) : 0LL,
                    rows && !rows->isEmpty() ? qint64(rows->first().size()) : 0LL, cpMs, readMs / cpMs,
                    QFileInfo(path).size() / 1e6);
        if (!rows)
            std::printf("  %s\n", qPrintable(error));
    }
}

int readFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        const auto rows = Sheet::ReadWorkbook(path, &error);
        std::printf("%s: %.1f ms, %s\n", qPrintable(QFileInfo(path).fileName()), timer.nsecsElapsed() / 1e6,
                    rows ? qPrintable(QStringLiteral("%1 rows").arg(rows->size()))
                         : qPrintable(error.section(QLatin1Char('\n'), 1)));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--read"))
        return readFiles(arguments.mid(1));
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("200000.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("200000.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("200000.csv"));
    if (!writeBook(xls, Sheet::Format::Xls) || !writeBook(xlsx, Sheet::Format::Xlsx) || !writeCsv(csv))
        return 1;
    const long before = peakKb();
    measure("xls", xls);
    measure("xlsx", xlsx);
    measure("csv", csv);
    std::printf("peak memory (VmHWM) %.0f MB (%.0f MB before reading)\n", peakKb() / 1024.0, before / 1024.0);
    return 0;
}
