// Writes small workbooks with the program's own writers as seeds of the
// fuzz target: tq_fuzz_seeds <folder>

#include "spreadsheet/WorkbookWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <cstdio>

namespace {

bool write(const QString& path, Sheet::Format format, const QList<Sheet::Row>& rows)
{
    // begin opens the file with a sheet and one money column; writeRow and finish run only while
    // ok stays true, and the error text is printed on failure.
    auto writer = Sheet::CreateWorkbookWriter(format);
    QString error;
    bool ok = writer->begin(path, QStringLiteral("学生"), {{QStringLiteral("金额"), 12, Sheet::NumberFormat::Money}},
                            &error);
    for (const Sheet::Row& row : rows)
        ok = ok && writer->writeRow(row);
    ok = ok && writer->finish(&error);
    if (!ok)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tq_fuzz_seeds <folder>\n");
        // Exit code 2 means a wrong argument count, 1 that some seed could not be written.
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(dir.path());
    // Rows mix numbers, a large integer, a long string with an emoji and 9000 repeated characters,
    // a negative number, a null value, and text holding a comma and quotes.
    const QList<Sheet::Row> rows{{12.5, QStringLiteral("第一中学"), 13800138000LL},
                                 {QStringLiteral("😀 长文本 ") + QString(9000, QChar(0x6C49)), -1, QVariant()},
                                 {QStringLiteral("a,b"), QStringLiteral("say \"hi\""), 0.1}};
    bool ok = write(dir.filePath(QStringLiteral("written.xls")), Sheet::Format::Xls, rows) &&
              write(dir.filePath(QStringLiteral("written.xlsx")), Sheet::Format::Xlsx, rows);
    QFile csv(dir.filePath(QStringLiteral("gbk.csv")));
    QStringEncoder gbk("GBK");
    // The CSV seed is GBK-encoded, with CRLF line ends and quoted fields holding a comma and
    // doubled quotes.
    const QByteArray text = gbk(QStringLiteral("学校,姓名,金额\r\n\"第一, 中学\",\"王\"\"小\"\"明\",12.5\r\n"));
    // A short write counts as a failure.
    ok = ok && csv.open(QIODevice::WriteOnly) && csv.write(text) == text.size();
    return ok ? 0 : 1;
}
