// The readers' treatment of single records and cells: BIFF8 streams and
// .xlsx packages put together by hand, so that each kind of cell Excel
// writes (shared strings over CONTINUE records, RK numbers, formula results,
// dates by their formats) is read on its own.

#include "SheetFiles.h"

#include "spreadsheet/Biff8Records.h"
#include "spreadsheet/CellText.h"
#include "spreadsheet/WorkbookReader.h"

#include <QTest>

using namespace Sheet::Biff8;
using namespace SheetFiles;
using Sheet::NumberKind;

using Table = QList<QStringList>;
using Records = QList<Record>;
// Registers NumberKind so it can serve as a QTest data column.
Q_DECLARE_METATYPE(NumberKind)

namespace {

// Appends each value as a 16-bit field.
QByteArray u16s(std::initializer_list<quint16> values)
{
    QByteArray out;
    for (quint16 v : values)
        AppendU16(out, v);
    return out;
}

// The row, column and XF index that every BIFF8 cell record begins with.
QByteArray cell(quint16 row, quint16 column, quint16 xf)
{
    return u16s({row, column, xf});
}

// A NUMBER record body: the cell fields and then an 8-byte double.
QByteArray numberRecord(quint16 row, quint16 column, quint16 xf, double value)
{
    QByteArray out = cell(row, column, xf);
    AppendDouble(out, value);
    return out;
}

// An RK record with XF 0. In the low two bits of the RK value, bit 1 marks a 30-bit integer in the
// upper bits and bit 0 marks division by 100; with both clear, the upper 30 bits are a double's
// high bits.
QByteArray rkRecord(quint16 row, quint16 column, quint32 rk)
{
    QByteArray out = cell(row, column, 0);
    AppendU32(out, rk);
    return out;
}

// A FORMULA record with the 8 result bytes @p result and an empty formula.
QByteArray formula(quint16 row, quint16 column, quint16 xf, const QByteArray& result)
{
    // After the result come the option flags, a 32-bit zero and a formula length of 0, so no
    // formula tokens follow.
    QByteArray out = cell(row, column, xf) + result;
    AppendU16(out, 0);
    AppendU32(out, 0);
    AppendU16(out, 0);
    return out;
}

// Ending the 8 bytes with 0xFFFF marks a result that is not a double. Byte 0 gives the kind and
// byte 2 the value; as the expected tables show, kind 0 takes its text from the next STRING
// record, 1 is a boolean, 2 is an error and 3 an empty text.
QByteArray specialResult(quint8 kind, quint8 value)
{
    return QByteArray(1, char(kind)) + QByteArray(1, 0) + QByteArray(1, char(value)) + QByteArray(3, 0) +
           QByteArray(2, '\xFF');
}

QByteArray doubleResult(double value)
{
    QByteArray out;
    AppendDouble(out, value);
    return out;
}

// A text with a two-byte length, compressed (one byte a character).
QByteArray latinString(const QByteArray& text)
{
    return u16s({quint16(text.size())}) + QByteArray(1, 0) + text;
}

// An XF record: font 0, then the number format index, then 16 zero bytes.
QByteArray xf(quint16 format)
{
    return u16s({0, format}) + QByteArray(16, 0);
}

// A FORMAT record: the format index, then the code as a compressed string.
QByteArray formatRecord(quint16 id, const QByteArray& code)
{
    return u16s({id}) + latinString(code);
}

// On failure this returns a one-row table holding the reason, so a QCOMPARE with the expected
// table prints why the read failed.
Table readBytes(const QByteArray& bytes, QString* error = nullptr)
{
    QList<QStringList> rows;
    QString reason;
    if (!Sheet::ReadWorkbookData(bytes, &rows, &reason)) {
        if (error)
            *error = reason;
        return {{QStringLiteral("<failed> ") + reason}};
    }
    return rows;
}

const QByteArray kContentTypes = "<?xml version=\"1.0\"?><Types/>";
const QByteArray kRootRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
// The relationship types share only their last path segment with the standard ones. The styles
// target is package-absolute while the others are relative, and the chartsheet is listed first.
const QByteArray kWorkbookRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId9\" Type=\"http://x/relationships/chartsheet\" Target=\"chartsheets/c1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://x/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://x/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId4\" Type=\"http://x/relationships/styles\" Target=\"/xl/styles.xml\"/>"
    "</Relationships>";

QByteArray xlsxPackage(const QByteArray& workbookPr, const QByteArray& sheetData)
{
    // The chartsheet C is listed before S. Every expected table holds only sheet1's cells, so the
    // chartsheet contributes nothing.
    const QByteArray workbook =
        "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
        workbookPr + "<sheets><sheet name=\"C\" sheetId=\"2\" r:id=\"rId9\"/>"
                     "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId2\"/></sheets></workbook>";
    // String 0 is plain and string 1 is made of rich runs. The expected "王小 明" joins the runs,
    // keeps the preserved space and leaves out the phonetic "wang" text.
    const QByteArray shared =
        "<sst><si><t>学校</t></si><si><r><t>王</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">小 明"
        "</t></r><rPh sb=\"0\" eb=\"1\"><t>wang</t></rPh></si></sst>";
    // Only cellXfs indexes count for s="…": 0 is General, 1 a custom year-and-month code, 2 a
    // number with a quoted h, and 3 and 4 built-in formats 14 and 21. The cellStyleXfs entry does
    // not apply to s="0", which is read as a plain 43831.
    const QByteArray styles =
        "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot;h&quot;\"/></numFmts>"
        "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"14\"/>"
        "<xf numFmtId=\"21\"/></cellXfs></styleSheet>";
    return ZipPackage({{QStringLiteral("[Content_Types].xml"), kContentTypes},
                       {QStringLiteral("_rels/.rels"), kRootRels},
                       {QStringLiteral("xl/workbook.xml"), workbook},
                       {QStringLiteral("xl/_rels/workbook.xml.rels"), kWorkbookRels},
                       {QStringLiteral("xl/sharedStrings.xml"), shared},
                       {QStringLiteral("xl/styles.xml"), styles},
                       {QStringLiteral("xl/worksheets/sheet1.xml"),
                        "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>"}});
}

} // namespace

class TestSheetRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shortestNumberText_data();
    void shortestNumberText();
    void formatKind_data();
    void formatKind();
    void serialDateText_data();
    void serialDateText();
    void readsBiff8Cells_data();
    void readsBiff8Cells();
    void refusesDamagedBiff8_data();
    void refusesDamagedBiff8();
    void readsXlsxCells_data();
    void readsXlsxCells();
};

void TestSheetRecords::shortestNumberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 1.0 << QStringLiteral("1");
    QTest::newRow("one decimal") << 12.5 << QStringLiteral("12.5");
    QTest::newRow("tenth") << 0.1 << QStringLiteral("0.1");
    QTest::newRow("negative") << -3.0 << QStringLiteral("-3");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    // Negative zero loses its sign.
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    QTest::newRow("telephone") << 13800138000.0 << QStringLiteral("13800138000");
    // 0.1 + 0.2 is not rounded to 15 digits; the shortest text that reads back to the same double
    // is kept.
    QTest::newRow("sum with binary noise") << 0.1 + 0.2 << QStringLiteral("0.30000000000000004");
    QTest::newRow("small") << 0.000001 << QStringLiteral("0.000001");
    // Very small and very large values switch to exponent form with at least two exponent digits.
    QTest::newRow("tiny") << 1e-9 << QStringLiteral("1e-09");
    QTest::newRow("huge") << 1e22 << QStringLiteral("1e+22");
}

void TestSheetRecords::shortestNumberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Sheet::ShortestNumberText(value), text);
}

void TestSheetRecords::formatKind_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<NumberKind>("kind");
    QTest::newRow("iso date") << "yyyy-mm-dd" << NumberKind::Date;
    // The locale prefix in brackets does not hide the date letters.
    QTest::newRow("chinese date") << "[$-804]yyyy\"年\"m\"月\"d\"日\"" << NumberKind::Date;
    QTest::newRow("month name") << "mmm" << NumberKind::Date;
    QTest::newRow("time") << "h:mm:ss" << NumberKind::Time;
    // An elapsed-hours code in brackets is still a time.
    QTest::newRow("elapsed hours") << "[h]:mm" << NumberKind::Time;
    QTest::newRow("money") << "#,##0.00" << NumberKind::Number;
    QTest::newRow("general") << "General" << NumberKind::Number;
    // Letters inside quotes, colour names in brackets, backslash-escaped letters and the
    // characters after _ and * are not date or time letters.
    QTest::newRow("letters in quotes") << "0.00\"days\"" << NumberKind::Number;
    QTest::newRow("colour in brackets") << "[Red]0.00;[Blue]-0.00" << NumberKind::Number;
    QTest::newRow("escaped and padded letters") << "0\\d_s*h" << NumberKind::Number;
}

void TestSheetRecords::formatKind()
{
    QFETCH(QString, code);
    QFETCH(NumberKind, kind);
    QCOMPARE(Sheet::FormatCodeKind(code), kind);
}

void TestSheetRecords::serialDateText_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<NumberKind>("kind");
    QTest::addColumn<QString>("text");
    // 43831 days after the 1900 epoch is 2020-01-01, and the fraction .75 adds 18 hours.
    QTest::newRow("date") << 43831.0 << false << NumberKind::Date << "2020-01-01";
    QTest::newRow("date and time") << 43831.75 << false << NumberKind::Date << "2020-01-01 18:00:00";
    // 0.2736 days is 23639.04 s, which is 6 h 33 min 59 s. The added 1e-9 is too small to reach
    // the next second.
    QTest::newRow("time rounded to the second") << 0.2736 + 1e-9 << false << NumberKind::Time << "06:33:59";
    QTest::newRow("day before Excel's leap day") << 59.0 << false << NumberKind::Date << "1900-02-28";
    // Serial 60 is the 29 February 1900 that Excel counts, so 61 lands on 1 March.
    QTest::newRow("Excel's 1900-02-29") << 60.0 << false << NumberKind::Date << "1900-02-29";
    QTest::newRow("day after it") << 61.0 << false << NumberKind::Date << "1900-03-01";
    QTest::newRow("first day") << 1.0 << false << NumberKind::Date << "1900-01-01";
    QTest::newRow("1904 system") << 0.0 << true << NumberKind::Date << "1904-01-01";
    // The 1904 system counts 1462 fewer days: 43831 - 1462 = 42369 is the same 2020-01-01.
    QTest::newRow("1904 system later") << 42369.0 << true << NumberKind::Date << "2020-01-01";
    QTest::newRow("last day") << 2958465.0 << false << NumberKind::Date << "9999-12-31";
    // Serials past 9999-12-31, and negative ones, come back as plain number text.
    QTest::newRow("beyond the last day") << 2958466.0 << false << NumberKind::Date << "2958466";
    QTest::newRow("negative") << -1.0 << false << NumberKind::Date << "-1";
}

void TestSheetRecords::serialDateText()
{
    QFETCH(double, serial);
    QFETCH(bool, date1904);
    QFETCH(NumberKind, kind);
    QFETCH(QString, text);
    QCOMPARE(Sheet::SerialDateText(serial, date1904, kind), text);
}

void TestSheetRecords::readsBiff8Cells_data()
{
    QTest::addColumn<Records>("globals");
    QTest::addColumn<Records>("sheet");
    QTest::addColumn<Table>("expected");

    // Three strings: "abc"; "汉字" in two-byte characters continued as
    // "xy" in one-byte characters; "r" with a rich text run and phonetic data.
    QByteArray sst;
    AppendU32(sst, 3);
    AppendU32(sst, 3);
    sst += latinString("abc");
    // String 1 claims 4 units stored two bytes each, but only "汉字" fits before the SST ends. The
    // CONTINUE opens with flags 0, so "xy" follows one byte per character.
    sst += u16s({4}) + QByteArray(1, 1);
    AppendUtf16(sst, QStringLiteral("汉字"));
    QByteArray continued = QByteArray(1, 0) + "xy";
    // String 2 has flags 0x0C, for rich-text runs and phonetic data. A run count of 1 and a
    // phonetic size of 4 come before "r", and the 4-byte run and 4 phonetic bytes come after it,
    // so only "r" is text.
    continued += u16s({1}) + QByteArray(1, 0x0C) + u16s({1});
    AppendU32(continued, 4);
    continued += "r" + QByteArray(4, 1) + QByteArray(4, 2);
    QTest::newRow("shared strings over CONTINUE records")
        << Records{{kSst, sst}, {kContinue, continued}}
        << Records{{kLabelSst, cell(0, 0, 0) + QByteArray::fromHex("00000000")},
                   {kLabelSst, cell(0, 1, 0) + QByteArray::fromHex("01000000")},
                   {kLabelSst, cell(1, 2, 0) + QByteArray::fromHex("02000000")},
                   {kLabelSst, cell(1, 3, 0) + QByteArray::fromHex("07000000")}} // no such string
        << Table{{"abc", QStringLiteral("汉字xy"), ""}, {"", "", "r"}};

    QTest::newRow("formula results")
        << Records{}
        << Records{{kFormula, formula(0, 0, 0, doubleResult(0.5))},
                   {kFormula, formula(1, 0, 0, specialResult(0, 0))},
                   {kString, latinString("ABC")},
                   {kFormula, formula(2, 0, 0, specialResult(1, 1))},
                   {kFormula, formula(3, 0, 0, specialResult(2, 0x07))},
                   {kFormula, formula(4, 0, 0, specialResult(3, 0))},
                   {kFormula, formula(4, 1, 0, specialResult(2, 0x2A))}}
        << Table{{"0.5", ""}, {"ABC", ""}, {"TRUE", ""}, {"#DIV/0!", ""}, {"", "#N/A"}};

    // MULRK: the row and first column (1), then an XF and RK value for each cell, then the last
    // column (2).
    QByteArray mulrk = cell(0, 1, 0).left(4);
    // These RK values are 7 as an integer and 123456 divided by 100, which is 1234.56.
    for (quint32 rk : {(7u << 2) | 2u, (123456u << 2) | 3u}) {
        mulrk += u16s({0});
        AppendU32(mulrk, rk);
    }
    mulrk += u16s({2});
    // BOOLERR stores the value byte before the flag byte: 00 00 is the boolean FALSE, and 2A 01 is
    // the error #N/A. The blank cell at F6 adds no row or column.
    QTest::newRow("numbers, labels, booleans, errors")
        << Records{}
        << Records{{kRk, rkRecord(0, 0, (1234u << 2) | 2u)},
                   {kMulRk, mulrk},
                   {kRk, rkRecord(1, 0, 0x3FE00000u)}, // 0.5 as a double's high bits
                   {kNumber, numberRecord(1, 1, 0, 13800138000.0)},
                   {kLabel, cell(1, 2, 0) + latinString("Tom")},
                   {kBoolErr, cell(2, 0, 0) + QByteArray::fromHex("0000")},
                   {kBoolErr, cell(2, 1, 0) + QByteArray::fromHex("2A01")},
                   {kBlank, cell(5, 5, 0)}}
        << Table{{"1234", "7", "1234.56"}, {"0.5", "13800138000", "Tom"}, {"FALSE", "#N/A", ""}};

    // XF indexes 0 to 5 map to formats 0, 14, 164, 165, 20 and 31. The quoted "d" in 165 does not
    // make it a date, and every date is shown as ISO text whatever its code.
    const Records formats{{kFormat, formatRecord(164, "yyyy\"年\"m\"月\"d\"日\" hh:mm")},
                          {kFormat, formatRecord(165, "0.00\"d\"")},
                          {kXf, xf(0)},
                          {kXf, xf(14)},
                          {kXf, xf(164)},
                          {kXf, xf(165)},
                          {kXf, xf(20)},
                          {kXf, xf(31)}};
    const Records dates{{kNumber, numberRecord(0, 0, 1, 43831)},      {kNumber, numberRecord(0, 1, 2, 43831.75)},
                        {kNumber, numberRecord(0, 2, 3, 2.5)},        {kNumber, numberRecord(0, 3, 4, 0.5)},
                        {kNumber, numberRecord(0, 4, 5, 43831)},      {kNumber, numberRecord(0, 5, 0, 43831)},
                        {kNumber, numberRecord(0, 6, 99, 43831)}};
    QTest::newRow("dates by cell format")
        << formats << dates
        << Table{{"2020-01-01", "2020-01-01 18:00:00", "2.5", "12:00:00", "2020-01-01", "43831", "43831"}};
    QTest::newRow("dates in the 1904 system")
        << (Records{{kDateMode, u16s({1})}} + formats) << dates
        << Table{{"2024-01-02", "2024-01-02 18:00:00", "2.5", "12:00:00", "2024-01-02", "43831", "43831"}};

    // A chart inside the sheet brings its own BOF ... EOF; its records are not cells.
    QTest::newRow("embedded chart")
        << Records{}
        << Records{{kNumber, numberRecord(0, 0, 0, 1)},
                   {kBof, BofRecord(false).mid(4)},
                   {kNumber, numberRecord(5, 5, 0, 9)},
                   {kEof, {}},
                   {kNumber, numberRecord(1, 0, 0, 2)}}
        << Table{{"1"}, {"2"}};
}

void TestSheetRecords::readsBiff8Cells()
{
    QFETCH(Records, globals);
    QFETCH(Records, sheet);
    QFETCH(Table, expected);
    QCOMPARE(readBytes(HandMadeXls(globals, sheet)), expected);
}

void TestSheetRecords::refusesDamagedBiff8_data()
{
    QTest::addColumn<Records>("globals");
    QTest::addColumn<Records>("sheet");
    QTest::addColumn<QString>("reason");
    QByteArray sst;
    AppendU32(sst, 1);
    AppendU32(sst, 1);
    // The string claims 500 characters, but only 5 follow before the record ends.
    sst += u16s({500}) + QByteArray(1, 0) + "short";
    QTest::newRow("shared string longer than its record") << Records{{kSst, sst}} << Records{}
                                                          << QStringLiteral("共享字符串表");
    QTest::newRow("format string longer than its record")
        << Records{{kFormat, u16s({164, 200}) + QByteArray(1, 0) + "yy"}} << Records{}
        << QStringLiteral("数字格式");
    // Column 300 is past the last of 256 columns.
    QTest::newRow("column past 256") << Records{} << Records{{kNumber, numberRecord(0, 300, 0, 1)}}
                                     << QStringLiteral("超过 256 列");
    // A second BOF inside the sheet opens a substream whose EOF never comes.
    QTest::newRow("sheet without its end") << Records{} << Records{{kBof, BofRecord(true).mid(4)}}
                                           << QStringLiteral("工作表数据被截断");
    QTest::newRow("Excel 95 workbook") << Records{} << Records{} << QStringLiteral("Excel 5.0/95");
}

void TestSheetRecords::refusesDamagedBiff8()
{
    QFETCH(Records, globals);
    QFETCH(Records, sheet);
    QFETCH(QString, reason);
    QByteArray file = HandMadeXls(globals, sheet);
    // Only the Excel 95 row, picked out by its reason text, gets its version patched.
    if (reason.contains(QLatin1String("95")))
        file[512 + 4] = 0x00, file[512 + 5] = 0x05; // BOF version 0x0500
    QString error;
    readBytes(file, &error);
    // The reasons are parts of the reader's messages, so only a substring match is required.
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestSheetRecords::readsXlsxCells_data()
{
    QTest::addColumn<QByteArray>("workbookPr");
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<Table>("expected");
    // D1 names a string that does not exist and reads as empty. Row 2 is missing and still comes
    // back as an empty row, and every row is padded to column F.
    QTest::newRow("cell types")
        << QByteArray()
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c>"
                      "<c r=\"D1\" t=\"s\"><v>7</v></c></row>"
                      "<row r=\"3\"><c r=\"A3\" t=\"str\"><f>A1&amp;\"x\"</f><v>学校x</v></c>"
                      "<c r=\"B3\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c>"
                      "<c r=\"C3\" t=\"b\"><f>TRUE()</f><v>1</v></c><c r=\"D3\" t=\"e\"><v>#DIV/0!</v></c>"
                      "<c r=\"E3\"><f>1/3</f><v>0.33333333333333331</v></c><c r=\"F3\"><v>13800138000</v></c>"
                      "</row>")
        << Table{{QStringLiteral("学校"), "", QStringLiteral("王小 明"), "", "", ""},
                 {"", "", "", "", "", ""},
                 {QStringLiteral("学校x"), "inline", "TRUE", "#DIV/0!", "0.3333333333333333", "13800138000"}};
    // A row without r follows the previous row, and a cell without r takes the column after the
    // previous cell. So 4 lands in C2, right after B2.
    QTest::newRow("cells and rows without references")
        << QByteArray()
        << QByteArray("<row><c><v>1</v></c><c><v>2</v></c></row><row><c r=\"B2\"><v>3</v></c><c><v>4</v></c></row>")
        << Table{{"1", "2", ""}, {"", "3", "4"}};
    const QByteArray dates = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>43831</v></c><c r=\"B1\" s=\"2\"><v>2.5</v></c>"
                             "<c r=\"C1\" s=\"3\"><v>43831.5</v></c><c r=\"D1\" s=\"4\"><v>0.75</v></c>"
                             "<c r=\"E1\" s=\"0\"><v>43831</v></c></row>";
    // Styles 1 and 3 are dates, and 3 also keeps its half day as 12:00:00. Style 2's quoted h
    // keeps 2.5 a number, style 4 is a time, and style 0 leaves 43831 as a number.
    QTest::newRow("dates by cell style")
        << QByteArray() << dates
        << Table{{"2020-01-01", "2.5", "2020-01-01 12:00:00", "18:00:00", "43831"}};
    QTest::newRow("dates in the 1904 system")
        << QByteArray("<workbookPr date1904=\"1\"/>") << dates
        << Table{{"2024-01-02", "2.5", "2024-01-02 12:00:00", "18:00:00", "43831"}};
}

void TestSheetRecords::readsXlsxCells()
{
    QFETCH(QByteArray, workbookPr);
    QFETCH(QByteArray, sheetData);
    QFETCH(Table, expected);
    QCOMPARE(readBytes(xlsxPackage(workbookPr, sheetData)), expected);
}

QTEST_GUILESS_MAIN(TestSheetRecords)
#include "tst_sheetrecords.moc"
