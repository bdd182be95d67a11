// Reading workbooks end to end through Sheet::ReadWorkbook: files of the
// program's own writers, real files of other programs, damaged files, text
// tables and files that are no workbook at all.

#include "IndependentReaders.h"
#include "SheetFiles.h"

#include "spreadsheet/WorkbookReader.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using Sheet::Format;
using Sheet::Row;
using namespace SheetFiles;

using Table = QList<QStringList>;
// Registers Format with Qt's meta-type system so that QTest::addColumn<Format> and QFETCH can
// carry it as a data column.
Q_DECLARE_METATYPE(Format)

namespace {

// A fixture copied into @p dir, so that nothing is ever written beside it.
QString copyFixture(const QTemporaryDir& dir, const QString& relative)
{
    // The copy gets the fixture's bare file name, dropping its subfolder, so each test gives it
    // its own QTemporaryDir.
    const QString target = dir.filePath(QFileInfo(relative).fileName());
    QFile::copy(FixturesFolder() + QLatin1Char('/') + relative, target);
    // Sets owner read and write only, whatever permissions the fixture had, so the reader opens a
    // copy it may also write to.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// Reads through the real reader. On failure it logs the reader's message and returns a one-cell
// table holding "<failed>". QCOMPARE then reports a mismatch next to the expected table instead of
// stopping on an empty optional, and the warning above it gives the reason.
Table read(const QString& path)
{
    QString error;
    const auto rows = Sheet::ReadWorkbook(path, &error);
    if (!rows)
        qWarning("%s", qPrintable(error));
    return rows.value_or(Table{{QStringLiteral("<failed>")}});
}

} // namespace

class TestWorkbookReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function and data row. It sets back the sheet size and read limits
    // that readsOnlyFirstSheet and refusesBadFiles change, so a limit set for one row cannot
    // refuse files in a later one.
    void cleanup()
    {
        Sheet::SetRowsPerSheetForTesting(0);
        Sheet::SetReadLimitsForTesting({});
    }
    void readsWrittenWorkbook_data();
    void readsWrittenWorkbook();
    void readsOnlyFirstSheet_data();
    void readsOnlyFirstSheet();
    void readsRealXlsFiles_data();
    void readsRealXlsFiles();
    void readsFormulaResultsAsGnumericDoes();
    void readsWorkbookOfGnumeric_data();
    void readsWorkbookOfGnumeric();
    void readsWorkbookInMiniStream_data();
    void readsWorkbookInMiniStream();
    void readsText_data();
    void readsText();
    void refusesDamagedFixtures_data();
    void refusesDamagedFixtures();
    void refusesBadFiles_data();
    void refusesBadFiles();
};

// One row per writer format, shared by readsOnlyFirstSheet.
void TestWorkbookReader::readsWrittenWorkbook_data()
{
    QTest::addColumn<Format>("format");
    QTest::newRow("xls") << Format::Xls;
    QTest::newRow("xlsx") << Format::Xlsx;
}

void TestWorkbookReader::readsWrittenWorkbook()
{
    QFETCH(Format, format);
    QTemporaryDir dir;
    // The file name says .xls for both: the content decides how it is read.
    const QString path = dir.filePath(QStringLiteral("学生.xls"));
    // 32,764 Chinese characters plus "end" make 32,767 units, the most a cell holds. Checking that
    // "end" comes back shows that nothing at the tail was dropped.
    const QString longText = QString(32767 - 3, QChar(0x6C49)) + QStringLiteral("end");
    // The rows mix texts, a long long, ints, doubles, an empty QVariant and an empty QString,
    // characters outside the BMP and an embedded line break. The long text sits in the last row,
    // after the others.
    QVERIFY(WriteWorkbook(
        path, format,
        {{QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("姓名"), QStringLiteral("电话")},
         {QStringLiteral("第一中学"), QStringLiteral("初一(2)班"), QStringLiteral("王小明"), 13800138000LL},
         {QStringLiteral("O'Neil \"小\"学"), 1, 12.5, -0.25},
         {QVariant(), QString(), QStringLiteral("😀𠀀"), QStringLiteral("第一行\n第二行")},
         {longText, 1234.5678, 1e-9, QStringLiteral("学校")}}));
    // Every cell comes back as text. 13800138000 keeps all its digits with no exponent, 1e-9 comes
    // back as "1e-09", and QVariant() and QString() both read as empty.
    const Table expected{
        {QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("姓名"), QStringLiteral("电话")},
        {QStringLiteral("第一中学"), QStringLiteral("初一(2)班"), QStringLiteral("王小明"),
         QStringLiteral("13800138000")},
        {QStringLiteral("O'Neil \"小\"学"), QStringLiteral("1"), QStringLiteral("12.5"),
         QStringLiteral("-0.25")},
        {QString(), QString(), QStringLiteral("😀𠀀"), QStringLiteral("第一行\n第二行")},
        {longText, QStringLiteral("1234.5678"), QStringLiteral("1e-09"), QStringLiteral("学校")}};
    QCOMPARE(read(path), expected);
}

void TestWorkbookReader::readsOnlyFirstSheet_data()
{
    // Same two formats as readsWrittenWorkbook.
    readsWrittenWorkbook_data();
}

void TestWorkbookReader::readsOnlyFirstSheet()
{
    QFETCH(Format, format);
    // With three rows per sheet, the five rows spill onto a second sheet. Only 1, 2 and 3 are
    // expected back, so the reader must stop after the first sheet.
    Sheet::SetRowsPerSheetForTesting(3);
    QTemporaryDir dir;
    // The path has no suffix, so only the content can tell the reader which format it holds.
    const QString path = dir.filePath(QStringLiteral("多页"));
    QVERIFY(WriteWorkbook(path, format, {{1}, {2}, {3}, {4}, {5}}));
    QCOMPARE(read(path), (Table{{QStringLiteral("1")}, {QStringLiteral("2")}, {QStringLiteral("3")}}));
}

void TestWorkbookReader::readsRealXlsFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Table>("expected");
    // Shorter rows are padded with empty strings to the widest row, here four columns. For
    // example, "f" alone becomes {"f", "", "", ""}.
    QTest::newRow("rows of different lengths")
        << "ragged.xls"
        << Table{{"a", "b", "c", ""}, {"d", "e", "", ""}, {"f", "", "", ""}, {"g", "h", "I", "j"},
                 {"k", "", "", "l"}};
    // Dates, times of day and decimals with their own formats.
    QTest::newRow("number and date formats")
        << "Formate.xls"
        << Table{{QStringLiteral("Huber"), "1907-07-03"}, {QStringLiteral("Äcker"), "2005-02-23"},
                 {QStringLiteral("Öcker"), "1988-05-03"}, {"Morgen", "06:34:00"},
                 {"Mittag", "12:56:00"},                  {"Abends", "17:47:13"},
                 {"gut", "0.974"},                        {"schlecht", "0.124"},
                 {"viel", "1000.3"},                      {"wenig", "1.2"}};
}

void TestWorkbookReader::readsRealXlsFiles()
{
    QFETCH(QString, file);
    QFETCH(Table, expected);
    QTemporaryDir dir;
    // Reads a copy, so the fixture folder is never written to.
    QCOMPARE(read(copyFixture(dir, QStringLiteral("xls/") + file)), expected);
}

// Every cell against gnumeric, which shares no code with this reader:
// numbers by value, everything else by text.
void TestWorkbookReader::readsFormulaResultsAsGnumericDoes()
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xls/formula_test_sjmachin.xls"));
    const Table rows = read(path);
    QString error;
    // gnumeric's view of the same file. Its rows are indexed in the same order as ours.
    const auto shown = ReadBack::ReadFormattedText(path, &error);
    QVERIFY2(shown, qPrintable(error));
    // gnumeric may report more rows than our reader. Only cells our reader returned are compared.
    QVERIFY(shown->size() >= rows.size());
    int compared = 0;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            // value(c) yields an empty string when gnumeric's row is shorter, so a missing cell
            // compares as empty.
            const QString theirs = shown->at(r).value(c);
            const QString ours = rows[r][c];
            bool oursNumber = false, theirsNumber = false;
            const double a = ours.toDouble(&oursNumber), b = theirs.toDouble(&theirsNumber);
            // When both sides parse as numbers they are compared by value. Different text for the
            // same double, such as fewer digits, still passes.
            if (oursNumber && theirsNumber)
                QVERIFY2(qFuzzyCompare(a, b), qPrintable(ours + " / " + theirs));
            else
                QCOMPARE(ours, theirs);
            ++compared;
        }
    }
    // Keeps a nearly empty read from passing by comparing almost nothing.
    QVERIFY(compared >= 16);
    // The formula cells, as Excel last computed them.
    QCOMPARE(rows.at(2), (QStringList{"formula number", "0.14285714285714285"}));
    QCOMPARE(rows.at(3), (QStringList{"formula text", "ABCDEF"}));
    QCOMPARE(rows.at(4), (QStringList{"formula zero-length text", ""}));
    QCOMPARE(rows.at(5), (QStringList{"formula boolean", "TRUE"}));
    QCOMPARE(rows.at(6), (QStringList{"formula error", "#DIV/0!"}));
    QCOMPARE(rows.at(7), (QStringList{"formula non-latin1 text", QStringLiteral("МОСКВА Москва")}));
}

void TestWorkbookReader::readsWorkbookOfGnumeric_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("xls") << "xls";
    QTest::newRow("xlsx") << "xlsx";
}

void TestWorkbookReader::readsWorkbookOfGnumeric()
{
    QFETCH(QString, suffix);
    // gnumeric's own writers, from a CSV it reads as texts, numbers and a date.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("in.csv"));
    const QString path = dir.filePath(QStringLiteral("gnumeric.") + suffix);
    QVERIFY(WriteFile(csv, QStringLiteral("名称,数量,日期\n\"学费, 春季\",3,2018-01-25\n书本,12.5,\n").toUtf8()));
    // A missing ssconvert fails this test; it does not skip it.
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    QVERIFY2(!exe.isEmpty(), "ssconvert is not installed");
    QProcess process;
    process.start(exe, {csv, path});
    // Waits up to 60 seconds for the conversion.
    QVERIFY(process.waitForFinished(60000));
    // Any message from ssconvert on standard error fails the test, even if it wrote a file.
    QCOMPARE(process.readAllStandardError(), QByteArray());
    // The quoted field keeps its comma, the date reads as ISO text, and the empty last field of
    // the third row reads as "".
    QCOMPARE(read(path), (Table{{QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("日期")},
                                {QStringLiteral("学费, 春季"), "3", "2018-01-25"},
                                {QStringLiteral("书本"), "12.5", ""}}));
}

void TestWorkbookReader::readsWorkbookInMiniStream_data()
{
    QTest::addColumn<bool>("bare");
    QTest::newRow("in the compound file's mini stream") << false;
    QTest::newRow("workbook stream without a compound file") << true;
}

// Two ways other programs store small workbooks.
void TestWorkbookReader::readsWorkbookInMiniStream()
{
    QFETCH(bool, bare);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.xls"));
    QVERIFY(WriteWorkbook(good, Format::Xls, {{QStringLiteral("姓名"), 1}, {QStringLiteral("王小明"), 2.5}}));
    // The workbook stream is cut to 4,000 bytes, under the 4,096-byte size below which a compound
    // file keeps a stream in its mini stream. The two rows are expected back intact.
    const QByteArray stream = WorkbookStream(ReadFile(good)).left(4000);
    const QString path = dir.filePath(QStringLiteral("小.xls"));
    // The bare case writes the stream itself as the whole file, with no compound-file header
    // around it.
    QVERIFY(WriteFile(path, bare ? stream : InMiniStream(stream)));
    QCOMPARE(read(path), (Table{{QStringLiteral("姓名"), "1"}, {QStringLiteral("王小明"), "2.5"}}));
}

void TestWorkbookReader::readsText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Table>("expected");
    // Lines end in CRLF. The expected rows hold no trailing "\r".
    const QString text = QStringLiteral("学校,姓名\r\n第一中学,王小明\r\n");
    const Table plain{{QStringLiteral("学校"), QStringLiteral("姓名")},
                      {QStringLiteral("第一中学"), QStringLiteral("王小明")}};
    QTest::newRow("UTF-8") << text.toUtf8() << plain;
    // The BOM must not end up in the first cell.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << plain;
    QStringEncoder gbk("GBK");
    QTest::newRow("GBK") << QByteArray(gbk(text)) << plain;
    // UTF-16LE with a BOM, and tabs in place of commas.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16 tab-separated (Excel's Unicode text)")
        << QByteArray(utf16(QString(text).replace(QLatin1Char(','), QLatin1Char('\t')))) << plain;
    // Doubled quotes become one quote and a quoted CRLF becomes "\n". The second line ",x," yields
    // three fields, the outer two empty.
    QTest::newRow("quotes, commas and line breaks in fields")
        << QByteArray("\"a, b\",\"say \"\"hi\"\"\",\"two\r\nlines\"\n,x,\n")
        << Table{{"a, b", "say \"hi\"", "two\nlines"}, {"", "x", ""}};
    // The empty line becomes a row of empty cells padded to width three. The last line "d" is read
    // although no line end follows it.
    QTest::newRow("ragged rows, empty line, no final line end")
        << QByteArray("a,b,c\n\nd") << Table{{"a", "b", "c"}, {"", "", ""}, {"d", "", ""}};
    // The reader must split this text at tabs. The commas in "学费, 春季" and "1,200" stay inside
    // their cells.
    QTest::newRow("tabs with commas in the text")
        << QByteArray("名称\t金额\n学费, 春季\t1,200\n")
        << Table{{QStringLiteral("名称"), QStringLiteral("金额")}, {QStringLiteral("学费, 春季"), "1,200"}};
}

void TestWorkbookReader::readsText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Table, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("导入.csv"));
    QVERIFY(WriteFile(path, bytes));
    QCOMPARE(read(path), expected);
}

void TestWorkbookReader::refusesDamagedFixtures_data()
{
    QTest::addColumn<QString>("file");
    // One data row per file in the damaged-fixture folder.
    const QStringList files = QDir(FixturesFolder() + QStringLiteral("/xls-damaged")).entryList(QDir::Files);
    // Guards against a missing or empty folder, which would run no rows and pass.
    QVERIFY(files.size() >= 11);
    for (const QString& file : files)
        QTest::newRow(qPrintable(file)) << file;
}

// Each ends in a message, without a crash, a hang or a large allocation
// (ASan and the fuzz target watch the memory).
void TestWorkbookReader::refusesDamagedFixtures()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString path = copyFixture(dir, QStringLiteral("xls-damaged/") + file);
    QString error;
    const auto rows = Sheet::ReadWorkbook(path, &error);
    // If the reader wrongly succeeds, the failure message gives how many rows it returned.
    QVERIFY2(!rows, qPrintable(QStringLiteral("%1 rows").arg(rows ? rows->size() : 0)));
    // The first line of the error names the file in native separators and ends in a line break.
    QVERIFY2(error.startsWith(QStringLiteral("无法读取文件：") + QDir::toNativeSeparators(path) + '\n'),
             qPrintable(error));
    // At least five characters must follow that first line break, so a reason is given after the
    // file name.
    QVERIFY2(error.size() > error.indexOf('\n') + 5, qPrintable(error));
}

void TestWorkbookReader::refusesBadFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // Each reason is a substring the error text must contain for that kind of file.
    QTest::newRow("missing") << "missing" << QStringLiteral("文件不存在");
    QTest::newRow("folder") << "folder" << QStringLiteral("这不是一个文件");
    QTest::newRow("empty") << "empty" << QStringLiteral("文件是空的");
    QTest::newRow("picture renamed to .xls") << "png" << QStringLiteral("不是 Excel 工作簿");
    QTest::newRow("HTML table saved as .xls") << "html" << QStringLiteral("网页（HTML）");
    QTest::newRow("random bytes after a valid signature") << "signature" << QStringLiteral("文件已损坏");
    QTest::newRow("xls cut off after 1,500 bytes") << "truncated" << QStringLiteral("文件已损坏");
    QTest::newRow("password") << "password" << QStringLiteral("密码");
    QTest::newRow("mini stream cut off") << "mini-cut" << QStringLiteral("文件已损坏");
    QTest::newRow("xlsx cut off") << "xlsx-cut" << QStringLiteral("文件已损坏");
    QTest::newRow("ZIP that is no workbook") << "zip" << QStringLiteral("不是 Excel 工作簿");
    // The limit meets the 1 << 20 byte unpack limit set for this row below.
    QTest::newRow("xlsx unpacking past the limit") << "zip-bomb" << QStringLiteral("解压后超过 1 MB");
    // Three rows against the good workbook's four.
    QTest::newRow("more rows than the limit") << "rows" << QStringLiteral("超过 3 行");
    QTest::newRow("file larger than the limit") << "file-size" << QStringLiteral("文件超过 1 MB");
}

void TestWorkbookReader::refusesBadFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // A valid four-row workbook. Several kinds below are built from its bytes.
    const QString good = dir.filePath(QStringLiteral("good.xls"));
    QVERIFY(WriteWorkbook(good, Format::Xls,
                          {{QStringLiteral("姓名"), 1}, {QStringLiteral("王小明"), 2}, {3}, {4}}));
    const QByteArray goodBytes = ReadFile(good);
    const QString path = dir.filePath(QStringLiteral("坏文件.xls"));

    // "missing" matches no branch, so the path is never created.
    if (kind == QLatin1String("folder")) {
        // A folder takes the file's name.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("坏文件.xls")));
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(WriteFile(path, QByteArray()));
    } else if (kind == QLatin1String("png")) {
        // A picture's bytes, followed by zeros.
        QVERIFY(WriteFile(path, QByteArray::fromHex("89504E470D0A1A0A0000000D49484452") + QByteArray(300, 0)));
    } else if (kind == QLatin1String("html")) {
        // A UTF-8 BOM, a space, then an HTML table.
        QVERIFY(WriteFile(path, "\xEF\xBB\xBF <html><body><table><tr><td>姓名</td></tr></table></body></html>"));
    } else if (kind == QLatin1String("signature")) {
        // Keeps the first eight bytes of the good file, then 8,000 filler bytes.
        QVERIFY(WriteFile(path, goodBytes.left(8) + QByteArray(8000, '\x7f')));
    } else if (kind == QLatin1String("truncated")) {
        QVERIFY(WriteFile(path, goodBytes.left(1500)));
    } else if (kind == QLatin1String("password")) {
        QVERIFY(WriteFile(path, Wrap(WithPassword(WorkbookStream(goodBytes)))));
    } else if (kind == QLatin1String("mini-cut")) {
        // A mini-stream file built as in readsWorkbookInMiniStream, then cut to 2,000 bytes.
        QVERIFY(WriteFile(path, InMiniStream(WorkbookStream(goodBytes).left(4000)).left(2000)));
    } else if (kind == QLatin1String("xlsx-cut")) {
        // Overwrites good with a one-cell xlsx, then keeps only its first half.
        QVERIFY(WriteWorkbook(good, Format::Xlsx, {{1}}));
        QVERIFY(WriteFile(path, ReadFile(good).left(ReadFile(good).size() / 2)));
    } else if (kind == QLatin1String("zip")) {
        // A ZIP holding only readme.txt, with no workbook parts in it.
        QVERIFY(WriteFile(path, ZipPackage({{QStringLiteral("readme.txt"), "hello"}})));
    } else if (kind == QLatin1String("zip-bomb")) {
        Sheet::SetReadLimitsForTesting({.unpackedBytes = 1 << 20});
        // xl/workbook.xml unpacks to 4 MiB of spaces, four times the limit.
        QVERIFY(WriteFile(path, ZipPackage({{QStringLiteral("xl/workbook.xml"), QByteArray(4 << 20, ' ')}})));
    } else if (kind == QLatin1String("rows")) {
        Sheet::SetReadLimitsForTesting({.rows = 3});
        // The good workbook itself, whose four rows pass the three-row limit.
        QVERIFY(WriteFile(path, goodBytes));
    } else if (kind == QLatin1String("file-size")) {
        Sheet::SetReadLimitsForTesting({.fileBytes = 1 << 20});
        // One byte over the 1 MiB file limit.
        QVERIFY(WriteFile(path, QByteArray((1 << 20) + 1, 'a')));
    }

    QString error;
    const auto rows = Sheet::ReadWorkbook(path, &error);
    QVERIFY(!rows);
    QVERIFY2(error.startsWith(QStringLiteral("无法读取文件：") + QDir::toNativeSeparators(path) + '\n'),
             qPrintable(error));
    // The reason for each row must appear after the file line.
    QVERIFY2(error.contains(reason), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestWorkbookReader)
#include "tst_workbookreader.moc"
