/*
 * Writes workbooks through Sheet::CreateWorkbookWriter in both formats, then checks them with
 * readers that share no code with the writer: gnumeric through ReadBack, and FreeXL. The checks
 * cover cell values and types, number formats, bold non-data rows, outline levels, column widths,
 * sheet splitting and naming. A writer is used in the order begin, writeRow for each row, then
 * finish or cancel. Failure tests check that after a failed begin or writeRow the later calls fail
 * too. They also check that a failed or cancelled write leaves no new file and keeps any file
 * already at the target.
 */
#include "IndependentReaders.h"

#include "spreadsheet/WorkbookWriter.h"

#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <freexl.h>
#include <sys/resource.h>

using Sheet::Column;
using Sheet::Format;
using Sheet::NumberFormat;
using Sheet::Row;
using Sheet::RowKind;

// Lets Format travel as a QTest data column.
Q_DECLARE_METATYPE(Sheet::Format)

namespace {

// One row handed to writeRow, with its kind and outline level. It defaults to a data row at level
// 0.
struct Line
{
    Row cells;
    RowKind kind = RowKind::Data;
    int level = 0;
};

// Widths 20, 8 and 12. roundTrip checks that the written widths keep that order. Only the third
// column uses the money format.
QList<Column> threeColumns()
{
    return {{QStringLiteral("名称"), 20, NumberFormat::General},
            {QStringLiteral("数量"), 8, NumberFormat::General},
            {QStringLiteral("金额"), 12, NumberFormat::Money}};
}

// Writes a workbook; returns the error text ("" on success).
QString writeBook(Format format, const QString& path, const QString& sheetName, const QList<Column>& columns,
                  const QList<Line>& lines)
{
    auto writer = Sheet::CreateWorkbookWriter(format);
    QString error;
    // An empty error is replaced by fixed text, so a silent failure still makes the QCOMPARE
    // against "" fail.
    if (!writer->begin(path, sheetName, columns, &error))
        return error.isEmpty() ? QStringLiteral("begin failed without a reason") : error;
    for (const Line& line : lines) {
        // Stops at the first refused row but still calls finish. The reason then comes from
        // finish's error text.
        if (!writer->writeRow(line.cells, line.kind, line.level))
            break;
    }
    if (!writer->finish(&error))
        return error.isEmpty() ? QStringLiteral("finish failed without a reason") : error;
    return QString();
}

QString fileName(Format format, const QString& base = QStringLiteral("导出"))
{
    // Xls gets ".xls"; any other format gets ".xlsx".
    return base + (format == Format::Xls ? QStringLiteral(".xls") : QStringLiteral(".xlsx"));
}

// A text of exactly @p units UTF-16 units mixing Chinese, letters and
// characters outside the BMP, so that record ends fall everywhere in it.
QString mixedText(int units, int seed)
{
    // The pieces are one, two or four UTF-16 units long. The emoji and 𠀀 are surrogate pairs.
    static const QString pieces[] = {QStringLiteral("汉"),       QStringLiteral("a"),  QStringLiteral("😀"),
                                     QStringLiteral("\"引号\""), QStringLiteral("𠀀"), QStringLiteral(" ")};
    QString text;
    // The piece index is (i*7+seed)%6. For seed 1 it runs 2, 3, 4, … (i = 1, 2, 3, …), so the
    // first piece is the emoji.
    for (int i = seed; text.size() < units; ++i)
        text += pieces[(i * 7 + seed) % 6];
    // Only the last piece can overshoot, and it starts before units. Cutting at units-1 therefore
    // drops it whole. Example: units 5 and "汉a😀😀" (6 units) become "汉a😀z".
    if (text.size() > units) // never end on half a surrogate pair
        text = text.left(units - 1) + QLatin1Char('z');
    return text;
}

QString longAscii()
{
    QString text;
    for (int i = 0; text.size() < 10000; ++i)
        text += QStringLiteral("line %1 ").arg(i);
    return text.left(10000);
}

// The rows of the round trip: (row on the sheet, cells, kind, level). Row 0
// is the heading made from the captions.
QList<Line> sampleLines()
{
    // Line i lands on sheet row i+1, because row 0 is the heading.
    return {
        {{QStringLiteral("学校：第一中学"), QVariant(), 1234.5}, RowKind::Group, 0},
        {{QStringLiteral("王小明"), 3, 1234.5}, RowKind::Data, 1},
        {{QStringLiteral("他说\"你好\"，'单引号'"), -2, 0.1}, RowKind::Data, 1},
        {{QStringLiteral("😀 𠀀 emoji"), 12.5, 1000000}, RowKind::Data, 1},
        {{QString(), 0, QVariant()}, RowKind::Data, 1},
        {{QStringLiteral("第一行\n第二行"), qlonglong(110101199001011234LL), 99.999}, RowKind::Data, 2},
        {{mixedText(10000, 1), 1, 2}, RowKind::Data, 0},
        {{longAscii(), qulonglong(7), -0.5}, RowKind::Data, 0},
        {{QStringLiteral("合计"), 21, 1236.6}, RowKind::Footer, 0},
    };
}

// Decides which cells the writer should store as numbers. Int, Double and ULongLong always count.
// LongLong counts only below 2^53 in magnitude, where a double holds it exactly.
bool isNumber(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::Double || t == QMetaType::ULongLong ||
           (t == QMetaType::LongLong && qAbs(v.toLongLong()) < (1LL << 53));
}

} // namespace

class TestWorkbookWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Undoes the sheet size set by continuesOnFurtherSheets.
    void cleanup() { Sheet::SetRowsPerSheetForTesting(0); }
    void formatForFile();
    void roundTrip_data();
    void roundTrip();
    void moneyFormatShown_data() { roundTrip_data(); }
    void moneyFormatShown();
    void numbersStayNumbersForFreeXl();
    void largeSharedStringTable_data() { roundTrip_data(); }
    void largeSharedStringTable();
    void continuesOnFurtherSheets_data() { roundTrip_data(); }
    void continuesOnFurtherSheets();
    void realSheetLimit();
    void replacesExistingFile_data() { roundTrip_data(); }
    void replacesExistingFile();
    void unwritableTarget_data();
    void unwritableTarget();
    void cancelLeavesNothing_data() { roundTrip_data(); }
    void cancelLeavesNothing();
    void failedWriteLeavesOldFile_data() { roundTrip_data(); }
    void failedWriteLeavesOldFile();
    void tooManyColumns();
    void cutsTextLongerThanACell_data() { roundTrip_data(); }
    void cutsTextLongerThanACell();
};

void TestWorkbookWriter::formatForFile()
{
    // The suffix is matched without regard to case, and a name with no suffix gets Xls.
    QCOMPARE(Sheet::FormatForFile(QStringLiteral("/a/收据.XLSX")), Format::Xlsx);
    QCOMPARE(Sheet::FormatForFile(QStringLiteral("/a/收据.xls")), Format::Xls);
    QCOMPARE(Sheet::FormatForFile(QStringLiteral("/a/收据")), Format::Xls);
}

void TestWorkbookWriter::roundTrip_data()
{
    QTest::addColumn<Format>("format");
    QTest::newRow("xls") << Format::Xls;
    QTest::newRow("xlsx") << Format::Xlsx;
}

void TestWorkbookWriter::roundTrip()
{
    QFETCH(Format, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName(format));
    const QList<Line> lines = sampleLines();
    QCOMPARE(writeBook(format, path, QStringLiteral("收据统计"), threeColumns(), lines), QString());

    QString error;
    const auto book = ReadBack::ReadWithGnumeric(path, &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->size(), 1);
    const ReadBack::Sheet& sheet = book->first();
    QCOMPARE(sheet.name, QStringLiteral("收据统计"));
    QCOMPARE(sheet.text(0, 0), QStringLiteral("名称"));
    QCOMPARE(sheet.text(0, 2), QStringLiteral("金额"));
    // The heading row is bold.
    QVERIFY(sheet.cells.value({0, 1}).bold);
    // The heading plus one sheet row per line.
    QCOMPARE(sheet.rowCount(), lines.size() + 1);

    for (int i = 0; i < lines.size(); ++i) {
        const int row = i + 1;
        for (int c = 0; c < 3; ++c) {
            const QVariant expected = lines[i].cells[c];
            const ReadBack::Cell cell = sheet.cells.value({row, c});
            const QByteArray where = QStringLiteral("row %1 column %2").arg(row).arg(c).toUtf8();
            // Number cells must come back as numbers with the same value. They use "#,##0.00" in
            // the money column and "General" elsewhere.
            if (isNumber(expected)) {
                QVERIFY2(cell.type == ReadBack::Cell::Number, where);
                QCOMPARE(cell.text.toDouble(), expected.toDouble());
                QCOMPARE(cell.format, c == 2 ? QStringLiteral("#,##0.00") : QStringLiteral("General"));
            } else {
                QCOMPARE(cell.text, expected.toString());
            }
            // Empty cells are skipped. Text cells are bold exactly when their row is a group,
            // heading or footer row.
            if (!cell.text.isEmpty())
                QVERIFY2(cell.bold == (lines[i].kind != RowKind::Data), where);
        }
        // The outline level of each sheet row is the line's level.
        QCOMPARE(sheet.outlineLevels.value(row), lines[i].level);
    }
    // The identity card number is longer than a double holds exactly: text.
    QCOMPARE(sheet.cells.value({6, 1}).type, ReadBack::Cell::Text);
    QCOMPARE(sheet.text(6, 1), QStringLiteral("110101199001011234"));
    // The widths keep the order 20 > 12 > 8 given in threeColumns.
    QVERIFY(sheet.columnWidths.value(0) > sheet.columnWidths.value(2));
    QVERIFY(sheet.columnWidths.value(2) > sheet.columnWidths.value(1));
}

void TestWorkbookWriter::moneyFormatShown()
{
    QFETCH(Format, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName(format));
    QCOMPARE(writeBook(format, path, QStringLiteral("Sheet"), threeColumns(), sampleLines()), QString());
    QString error;
    const auto rows = ReadBack::ReadFormattedText(path, &error);
    QVERIFY2(rows, qPrintable(error));
    // gnumeric may show a minus sign (U+2212) for a hyphen
    const auto shown = [&](int row, int column) {
        // The minus sign is normalised before comparing.
        return rows->value(row).value(column).replace(QChar(0x2212), QLatin1Char('-'));
    };
    // Row 1 is lines[0]: 1234.5 in the money column shows as "1,234.50".
    QCOMPARE(shown(1, 2), QStringLiteral("1,234.50"));
    QCOMPARE(shown(4, 2), QStringLiteral("1,000,000.00"));
    // Column 1 is General, so 12.5 shows unchanged.
    QCOMPARE(shown(4, 1), QStringLiteral("12.5"));
    // Row 8 is lines[7], holding -0.5.
    QCOMPARE(shown(8, 2), QStringLiteral("-0.50"));
    // Row 6 is lines[5]: 99.999 rounds to two decimals as "100.00".
    QCOMPARE(shown(6, 2), QStringLiteral("100.00"));
}

void TestWorkbookWriter::numbersStayNumbersForFreeXl()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName(Format::Xls));
    QList<Line> lines = sampleLines();
    // FreeXL 1.0.6 reads a string split over two records, not over three;
    // the writer keeps each string it can within two records, which holds
    // up to about 8,200 UTF-16 units. The 10,000-unit Chinese text of the
    // round trip needs three (gnumeric reads it back there).
    lines[6].cells[0] = mixedText(8200, 3);
    QCOMPARE(writeBook(Format::Xls, path, QStringLiteral("收据统计"), threeColumns(), lines), QString());
    QString error;
    const auto book = ReadBack::ReadWithFreeXl(path, &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->size(), 1);
    const ReadBack::FreeXlSheet& sheet = book->first();
    QCOMPARE(sheet.name, QStringLiteral("收据统计"));
    // The heading plus one row per line.
    QCOMPARE(int(sheet.rows), lines.size() + 1);
    QCOMPARE(int(sheet.columns), 3);
    for (int i = 0; i < lines.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            const QVariant expected = lines[i].cells[c];
            const ReadBack::FreeXlCell cell = sheet.cells.value({i + 1, c});
            if (isNumber(expected)) {
                // FreeXL may report a whole number as an int or a double; either is accepted.
                QVERIFY(cell.type == FREEXL_CELL_DOUBLE || cell.type == FREEXL_CELL_INT);
                QCOMPARE(cell.number, expected.toDouble());
            } else if (expected.toString().isEmpty()) {
                QVERIFY(cell.text.isEmpty());
            } else {
                // Every non-empty text must come back from the shared string table.
                QCOMPARE(cell.type, FREEXL_CELL_SST_TEXT);
                QCOMPARE(cell.text, expected.toString());
            }
        }
    }
}

void TestWorkbookWriter::largeSharedStringTable()
{
    QFETCH(Format, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName(format));
    // About 6,000 distinct texts (some repeated) fill dozens of CONTINUE
    // records, so record ends fall on every kind of boundary.
    QList<Line> lines;
    for (int i = 0; i < 3000; ++i)
        lines.append({{mixedText(1 + i % 97, i), mixedText(1 + (i * 13) % 211, i + 5),
                       i % 10 ? QVariant(i) : QVariant(QStringLiteral("重复"))}});
    // No columns means no heading row, so sheet row r is lines[r].
    QCOMPARE(writeBook(format, path, QStringLiteral("S"), {}, lines), QString());

    QString error;
    const auto book = ReadBack::ReadWithGnumeric(path, &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->first().rowCount(), lines.size());
    for (int r = 0; r < lines.size(); ++r) {
        for (int c = 0; c < 3; ++c)
            QCOMPARE(book->first().text(r, c), lines[r].cells[c].toString());
    }
    // FreeXL reads only the xls format.
    if (format == Format::Xlsx)
        return;
    const auto freeXl = ReadBack::ReadWithFreeXl(path, &error);
    QVERIFY2(freeXl, qPrintable(error));
    for (int r = 0; r < lines.size(); ++r) {
        // Only the two text columns are checked with FreeXL.
        QCOMPARE(freeXl->first().cells.value({r, 0}).text, lines[r].cells[0].toString());
        QCOMPARE(freeXl->first().cells.value({r, 1}).text, lines[r].cells[1].toString());
    }
}

void TestWorkbookWriter::continuesOnFurtherSheets()
{
    QFETCH(Format, format);
    // Ten rows per sheet, heading rows included.
    Sheet::SetRowsPerSheetForTesting(10);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName(format));
    // Two heading rows (captions and one more) leave 8 data rows per sheet.
    QList<Line> lines{{{QStringLiteral("第二标题行")}, RowKind::Heading, 0}};
    for (int i = 0; i < 25; ++i)
        lines.append({{QStringLiteral("行%1").arg(i), i}, RowKind::Data, i % 2});
    const QString longName =
        QStringLiteral("一个很长的工作表名字，还有不允许的字符/:?*[]，一直写到超过三十一个字符");
    QCOMPARE(writeBook(format, path, longName, {{QStringLiteral("名称")}, {QStringLiteral("数量")}}, lines),
             QString());

    QString error;
    const auto book = ReadBack::ReadWithGnumeric(path, &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->size(), 4);
    // Each of the six characters /:?*[] becomes "_", and the name is cut to 31 characters.
    QCOMPARE(book->at(0).name, QStringLiteral("一个很长的工作表名字，还有不允许的字符______，一直写到超"));
    // The name is shortened further so that it and " (2)" still total 31 characters.
    QCOMPARE(book->at(1).name, QStringLiteral("一个很长的工作表名字，还有不允许的字符______，一 (2)"));
    QCOMPARE(book->at(3).name.right(4), QStringLiteral(" (4)"));
    // Counts data rows across sheets, so their order must carry on from one sheet to the next.
    int next = 0;
    for (const ReadBack::Sheet& sheet : *book) {
        QCOMPARE(sheet.text(0, 0), QStringLiteral("名称"));
        QCOMPARE(sheet.text(1, 0), QStringLiteral("第二标题行"));
        QVERIFY(sheet.cells.value({1, 0}).bold);
        QVERIFY(sheet.rowCount() <= 10);
        for (int r = 2; r < sheet.rowCount(); ++r, ++next) {
            QCOMPARE(sheet.text(r, 0), QStringLiteral("行%1").arg(next));
            QCOMPARE(sheet.cells.value({r, 1}).type, ReadBack::Cell::Number);
            // The i % 2 outline levels carry on across sheets.
            QCOMPARE(sheet.outlineLevels.value(r), next % 2);
        }
    }
    QCOMPARE(next, 25);
}

void TestWorkbookWriter::realSheetLimit()
{
    // 65,537 data rows and the heading: 65,536 rows on the first sheet, the
    // heading and two rows on the second. Eight columns make the file large
    // enough (about 9 MB) to need DIFAT sectors in its compound file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    QList<Column> columns;
    for (int c = 0; c < 8; ++c)
        columns.append(
            {QStringLiteral("列%1").arg(c), 10, c == 7 ? NumberFormat::Money : NumberFormat::General});
    auto writer = Sheet::CreateWorkbookWriter(Format::Xls);
    QString error;
    QVERIFY2(writer->begin(path, QStringLiteral("大表"), columns, &error), qPrintable(error));
    // 65,537 rows make 65,538 with the heading: 65,536 on the first sheet and the heading plus two
    // on the second.
    for (int r = 0; r < 65537; ++r) {
        Row row{QStringLiteral("R%1").arg(r), r};
        for (int c = 2; c < 8; ++c)
            row << (c % 2 ? QVariant(r * 0.25 + c) : QVariant(QStringLiteral("文%1").arg(r % 5000)));
        QVERIFY(writer->writeRow(row));
    }
    QVERIFY2(writer->finish(&error), qPrintable(error));
    // Over 6,800 KiB.
    QVERIFY(QFileInfo(path).size() > 6800 * 1024);

    const auto freeXl = ReadBack::ReadWithFreeXl(path, &error);
    QVERIFY2(freeXl, qPrintable(error));
    QCOMPARE(freeXl->size(), 2);
    QCOMPARE(freeXl->at(0).rows, 65536u);
    QCOMPARE(freeXl->at(1).rows, 3u);
    // Sheet row 65,535 is data row 65,534, because the heading is row 0.
    QCOMPARE(freeXl->at(0).cells.value({65535, 0}).text, QStringLiteral("R65534"));
    QCOMPARE(freeXl->at(1).cells.value({0, 0}).text, QStringLiteral("列0"));
    // Data row 65,535 is at sheet row 1, so the last one, 65,536, is at row 2.
    QCOMPARE(freeXl->at(1).cells.value({2, 0}).text, QStringLiteral("R65536"));
    // 65,536 × 0.25 + 7 = 16,391.
    QCOMPARE(freeXl->at(1).cells.value({2, 7}).number, 65536 * 0.25 + 7);

    const auto book = ReadBack::ReadWithGnumeric(path, &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->size(), 2);
    QCOMPARE(book->at(0).rowCount(), 65536);
    // Sheet row 40,000 is data row 39,999, whose text ends in 39,999 % 5,000 = 4,999.
    QCOMPARE(book->at(0).text(40000, 6), QStringLiteral("文%1").arg(39999 % 5000));
    QCOMPARE(book->at(1).name, QStringLiteral("大表 (2)"));
    QCOMPARE(book->at(1).text(2, 1), QStringLiteral("65536"));
}

void TestWorkbookWriter::replacesExistingFile()
{
    QFETCH(Format, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName(format));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // An old 100,000-byte file of a different kind.
    old.write(QByteArray(100000, 'x'));
    old.close();

    QCOMPARE(writeBook(format, path, QStringLiteral("S"), threeColumns(), sampleLines()), QString());
    QString error;
    const auto book = ReadBack::ReadWithGnumeric(path, &error);
    QVERIFY2(book, qPrintable(error));
    // Row 2 is lines[1].
    QCOMPARE(book->first().text(2, 0), QStringLiteral("王小明"));
    // Only the final file remains; no temporary or backup file is left.
    QCOMPARE(ReadBack::FilesIn(dir.path()), QStringList{fileName(format)});
}

void TestWorkbookWriter::unwritableTarget_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("readOnlyFolder");
    for (Format format : {Format::Xls, Format::Xlsx}) {
        const char* f = format == Format::Xls ? "xls" : "xlsx";
        // Three unwritable targets per format: a missing folder, a plain file used as a folder,
        // and a read-only folder.
        QTest::addRow("%s: folder is missing", f) << format << QStringLiteral("没有/导出") << false;
        QTest::addRow("%s: folder is a file", f) << format << QStringLiteral("file/导出") << false;
        QTest::addRow("%s: folder is read-only", f) << format << QStringLiteral("ro/导出") << true;
    }
}

void TestWorkbookWriter::unwritableTarget()
{
    QFETCH(Format, format);
    QFETCH(QString, relative);
    QFETCH(bool, readOnlyFolder);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QDir(dir.path()).mkdir(QStringLiteral("ro"));
    const QString ro = dir.filePath(QStringLiteral("ro"));
    // Read and search rights only, so no entry can be created inside.
    QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
    // If a probe file can still be opened, the process ignores folder permissions, and the
    // read-only case cannot fail as expected.
    if (readOnlyFolder && QFile(ro + QStringLiteral("/probe")).open(QIODevice::WriteOnly))
        QSKIP("running with rights that ignore folder permissions");

    const QString path = dir.filePath(fileName(format, relative));
    auto writer = Sheet::CreateWorkbookWriter(format);
    QString error;
    QVERIFY(!writer->begin(path, QStringLiteral("S"), threeColumns(), &error));
    QVERIFY2(error.startsWith(QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path) +
                              QLatin1Char('\n')),
             qPrintable(error));
    // The text must be longer than the prefix, the path and the line break, so a reason follows
    // them.
    QVERIFY(error.size() > QStringLiteral("无法写入文件：\n").size() + path.size()); // a reason follows
    // After a failed begin, writeRow and finish fail too.
    QVERIFY(!writer->writeRow({QStringLiteral("x")}));
    QVERIFY(!writer->finish(&error));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(ReadBack::FilesIn(ro).isEmpty());
    // Gives the folder write rights back so QTemporaryDir can delete its contents.
    QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestWorkbookWriter::cancelLeavesNothing()
{
    QFETCH(Format, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName(format));
    {
        auto writer = Sheet::CreateWorkbookWriter(format);
        QString error;
        QVERIFY(writer->begin(path, QStringLiteral("S"), threeColumns(), &error));
        // Enough rows that data has already gone to disk before cancelling.
        for (int i = 0; i < 5000; ++i)
            QVERIFY(writer->writeRow({QStringLiteral("文字%1").arg(i), i, i * 1.5}));
        // After cancel the folder must be empty, and a later finish must fail.
        writer->cancel();
        QVERIFY(ReadBack::FilesIn(dir.path()).isEmpty());
        QVERIFY(!writer->finish(&error));
    }
    {
        // Dropped without finish(): the same as cancel().
        auto writer = Sheet::CreateWorkbookWriter(format);
        QString error;
        QVERIFY(writer->begin(path, QStringLiteral("S"), threeColumns(), &error));
        QVERIFY(writer->writeRow({QStringLiteral("x"), 1, 2}));
    }
    // The writer went out of scope without finish, and nothing may remain.
    QVERIFY(ReadBack::FilesIn(dir.path()).isEmpty());
}

void TestWorkbookWriter::failedWriteLeavesOldFile()
{
    // A file-size limit makes writes fail the way a full disk does.
    QFETCH(Format, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName(format));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();

    auto writer = Sheet::CreateWorkbookWriter(format);
    QString error;
    QVERIFY(writer->begin(path, QStringLiteral("S"), threeColumns(), &error));
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Exceeding RLIMIT_FSIZE sends SIGXFSZ, which by default ends the process. Ignoring it makes
    // the write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 256 KiB, well below what the loop would write.
    small.rlim_cur = 256 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    // Stops at the first refused row, or after 200,000 rows.
    for (int i = 0; i < 200000 && writer->writeRow({QStringLiteral("第%1行的文字").arg(i), i, i * 0.01});
         ++i) {
    }
    // finish runs while the limit still holds, so its final writes fail too. The limit and handler
    // are restored before any assertion can return early.
    const bool finished = writer->finish(&error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!finished);
    // The error carries the system's own reason.
    QVERIFY2(!error.contains(QStringLiteral("Unknown error")), qPrintable(error)); // the system's reason
    QVERIFY2(error.startsWith(QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path)),
             qPrintable(error));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The old file is unchanged.
    QCOMPARE(kept.readAll(), QByteArray("old content"));
    // No temporary file is left beside it.
    QCOMPARE(ReadBack::FilesIn(dir.path()), QStringList{fileName(format)});
}

void TestWorkbookWriter::tooManyColumns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.xls"));
    // 257 columns, one more than the xls format's 256.
    QList<Column> columns(257, Column{QStringLiteral("c"), 5});
    auto writer = Sheet::CreateWorkbookWriter(Format::Xls);
    QString error;
    QVERIFY(!writer->begin(path, QStringLiteral("S"), columns, &error));
    QVERIFY2(error.contains(QStringLiteral("256")), qPrintable(error));
    QVERIFY(ReadBack::FilesIn(dir.path()).isEmpty());

    // The same writer may begin again after a failed begin; 256 columns are accepted.
    QVERIFY(writer->begin(path, QStringLiteral("S"), columns.mid(0, 256), &error));
    // A row of 257 cells is refused. finish then fails, and no file is left.
    QVERIFY(!writer->writeRow(Row(257, 1)));
    QVERIFY(!writer->finish(&error));
    QVERIFY(ReadBack::FilesIn(dir.path()).isEmpty());
}

void TestWorkbookWriter::cutsTextLongerThanACell()
{
    // A cell holds 32,767 characters; a longer text is cut (without halving
    // a surrogate pair) instead of overflowing the length field.
    QFETCH(Format, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName(format));
    // "a" plus 40,000 units makes 40,001 units, longer than a cell holds.
    const QString text = QStringLiteral("a") + mixedText(40000, 2);
    QCOMPARE(writeBook(format, path, QStringLiteral("S"), {}, {{{text, QStringLiteral("after")}}}),
             QString());
    QString error;
    const auto book = ReadBack::ReadWithGnumeric(path, &error);
    QVERIFY2(book, qPrintable(error));
    const QString read = book->first().text(0, 0);
    QVERIFY(read.size() == 32767 || (read.size() == 32766 && text.at(32766).isLowSurrogate()));
    // The text is cut only at its end; nothing before the cut changes.
    QVERIFY(text.startsWith(read));
    // The next cell of the same row still comes back intact.
    QCOMPARE(book->first().text(0, 1), QStringLiteral("after"));
}

QTEST_GUILESS_MAIN(TestWorkbookWriter)
#include "tst_workbookwriter.moc"
