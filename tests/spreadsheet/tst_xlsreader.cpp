/*
 * Tests the reader that returns the first worksheet of a BIFF8 .xls file as rows of text. It
 * checks the number-to-text rule, round-trips rows written by the program's own Xls writer, reads
 * a workbook made by gnumeric's ssconvert, and checks that bad inputs fail with an error naming
 * the file. The helpers in the anonymous namespace take a file from the writer apart and rebuild
 * it. workbookStream pulls out the workbook stream, which wrap, withPassword and inMiniStream then
 * repackage or alter. cleanup runs after every test function, so the row limit that
 * readsOnlyFirstSheet sets does not carry into later tests.
 */
#include "IndependentReaders.h"

#include "spreadsheet/Biff8Records.h"
#include "spreadsheet/CompoundFile.h"
#include "spreadsheet/WorkbookWriter.h"
#include "spreadsheet/XlsReader.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using Sheet::Row;
using namespace Sheet::Biff8;

namespace {

// Reads a little-endian 32-bit value at a byte offset with no bounds check, so the caller must
// keep at + 4 within b.
quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure as well as a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array, not an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeXls(const QString& path, const QList<Row>& rows, QString* error = nullptr)
{
    auto writer = Sheet::CreateWorkbookWriter(Sheet::Format::Xls);
    QString ignored;
    // The writer always gets a valid error pointer, even when the caller passes none.
    QString* err = error ? error : &ignored;
    if (!writer->begin(path, QStringLiteral("第一页"), {}, err))
        return false;
    for (const Row& row : rows)
        writer->writeRow(row);
    return writer->finish(err);
}

// The workbook stream of a file our writer made: it fills the sectors from
// 0 on, and the directory records its size.
QByteArray workbookStream(const QByteArray& file)
{
    // Header offset 48 holds the first directory sector; sector n starts at 512 + n * 512 because
    // the header fills the first 512 bytes.
    const qsizetype directory = 512 + qsizetype(u32(file, 48)) * 512;
    // Directory entries are 128 bytes and the workbook is the second one, so its stream size sits
    // at entry offset 120; for directory sector 3 that is byte 2048 + 248.
    return file.mid(512, u32(file, directory + 128 + 120));
}

QByteArray wrap(const QByteArray& stream)
{
    // The header and trailer come from the layout computed for this stream size, so the stream
    // goes between them unchanged.
    const Sheet::Cfb::SingleStreamLayout layout(stream.size());
    return layout.header() + stream + layout.trailer();
}

// The stream with a FILEPASS record (RC4) after the globals' BOF, as Excel
// writes a workbook with a password; the sheet offsets move along.
QByteArray withPassword(QByteArray stream)
{
    QByteArray data;
    AppendU16(data, 1); // RC4
    AppendU16(data, 1);
    AppendU16(data, 1);
    data.append(48, '\x5a'); // salt, verifier and its hash
    QByteArray record;
    AppendRecord(record, 0x002F, data);
    // A record header is 4 bytes and the globals' BOF body is 16, so FILEPASS lands directly after
    // that BOF.
    const qsizetype bof = 4 + 16;
    stream.insert(bof, record);
    // Walks the globals records from the insertion point, each being a 4-byte type and size header
    // plus size bytes.
    for (qsizetype at = bof; at + 4 <= stream.size();) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 size = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        if (type == kBoundSheet)
            PutU32(stream, at + 4, u32(stream, at + 4) + quint32(record.size()));
        if (type == kEof)
            break;
        at += 4 + size;
    }
    return stream;
}

// A compound file holding the (small) stream in its mini stream, the way
// some programs store workbooks under 4096 bytes: FAT in sector 0, the
// directory in 1, the mini FAT in 2, the mini stream's container from 3.
QByteArray inMiniStream(const QByteArray& stream)
{
    // Rounds up to 64-byte mini sectors, e.g. 4000 bytes gives 63 mini sectors (4032 bytes), and
    // those fill 8 container sectors of 512.
    const quint32 miniSectors = quint32((stream.size() + 63) / 64);
    const quint32 container = (miniSectors * 64 + 511) / 512;
    QByteArray file = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(16, 0);
    // Minor version, major version 3, byte-order mark, then sector shift 9 (512 bytes) and mini
    // sector shift 6 (64 bytes).
    for (quint16 v : {0x3E, 3, 0xFFFE, 9, 6})
        AppendU16(file, v);
    file.append(6, 0);
    for (quint32 v : {0u, 1u, 1u, 0u, 4096u, 2u, 1u, 0xFFFFFFFEu, 0u})
        AppendU32(file, v); // FAT count, directory, mini cutoff, mini FAT, no DIFAT
    AppendU32(file, 0);     // the FAT is sector 0
    // The remaining header DIFAT slots are marked unused up to the 512-byte header size.
    while (file.size() < 512)
        AppendU32(file, 0xFFFFFFFF);
    QByteArray fat;
    // FAT entries for sectors 0 to 2: sector 0 is marked as a FAT sector, and the directory and
    // mini FAT are each a one-sector chain.
    for (quint32 v : {0xFFFFFFFDu, 0xFFFFFFFEu, 0xFFFFFFFEu})
        AppendU32(fat, v);
    for (quint32 s = 0; s < container; ++s)
        AppendU32(fat, s + 1 < container ? 3 + s + 1 : 0xFFFFFFFE);
    fat.append(512 - fat.size(), '\xFF');
    QByteArray directory;
    // Builds a 128-byte directory entry: a 64-byte UTF-16 name, its byte length with terminator,
    // type, colour, no siblings, the child, 36 zero bytes, start sector, size and a zero high
    // size.
    const auto entry = [&](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        AppendUtf16(e, name);
        e.append(64 - e.size(), 0);
        AppendU16(e, quint16((name.size() + 1) * 2));
        AppendU8(e, type);
        AppendU8(e, 1);
        AppendU32(e, 0xFFFFFFFF);
        AppendU32(e, 0xFFFFFFFF);
        AppendU32(e, child);
        e.append(36, 0);
        AppendU32(e, start);
        AppendU32(e, size);
        AppendU32(e, 0);
        directory += e;
    };
    // The root's start sector 3 is the mini stream container, sized in whole mini sectors, and its
    // child 1 is the Workbook entry.
    entry(QStringLiteral("Root Entry"), 5, 1, 3, miniSectors * 64);
    // The workbook starts at mini sector 0 because it lies below the 4096-byte cutoff; callers
    // keep the stream under that limit.
    entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0, quint32(stream.size()));
    directory.append(512 - directory.size(), 0);
    QByteArray miniFat;
    // The mini sectors form one consecutive chain that ends at the last one.
    for (quint32 s = 0; s < miniSectors; ++s)
        AppendU32(miniFat, s + 1 < miniSectors ? s + 1 : 0xFFFFFFFE);
    miniFat.append(512 - miniFat.size(), '\xFF');
    QByteArray data = stream;
    // Pads the data to whole container sectors so the FAT chain covers real bytes.
    data.append(qsizetype(container) * 512 - data.size(), 0);
    return file + fat + directory + miniFat + data;
}

} // namespace

class TestXlsReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Sheet::SetRowsPerSheetForTesting(0); }
    void shortestNumberText_data();
    void shortestNumberText();
    void readsWrittenWorkbook();
    void readsOnlyFirstSheet();
    void readsWorkbookOfAnotherWriter();
    void readsWorkbookInMiniStream();
    void refusesBadFiles_data();
    void refusesBadFiles();
};

void TestXlsReader::shortestNumberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 1.0 << QStringLiteral("1");
    QTest::newRow("one decimal") << 12.5 << QStringLiteral("12.5");
    QTest::newRow("tenth") << 0.1 << QStringLiteral("0.1");
    QTest::newRow("negative") << -3.0 << QStringLiteral("-3");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    // Negative zero must print without a minus sign.
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    QTest::newRow("telephone") << 13812345678.0 << QStringLiteral("13812345678");
    // The shortest text that reads back to the same double, not a rounded 0.3.
    QTest::newRow("sum with binary noise") << 0.1 + 0.2 << QStringLiteral("0.30000000000000004");
    QTest::newRow("small") << 0.000001 << QStringLiteral("0.000001");
    // Exponent form uses a sign and at least two exponent digits.
    QTest::newRow("tiny") << 1e-9 << QStringLiteral("1e-09");
    QTest::newRow("huge") << 1e22 << QStringLiteral("1e+22");
}

void TestXlsReader::shortestNumberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Sheet::ShortestNumberText(value), text);
}

void TestXlsReader::readsWrittenWorkbook()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("学生.xls"));
    // The rows mix CJK text, quotes, an integer beyond 32 bits, fractions, a null QVariant, an
    // empty string, surrogate pairs and a newline.
    QVERIFY(writeXls(
        path,
        {{QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("姓名"), QStringLiteral("电话")},
         {QStringLiteral("第一中学"), QStringLiteral("初一(2)班"), QStringLiteral("王小明"), 13812345678LL},
         {QStringLiteral("O'Neil \"小\"学"), 1, 12.5, -0.25},
         {QVariant(), QString(), QStringLiteral("😀𠀀"), QStringLiteral("第一行\n第二行")}}));
    QString error;
    const auto rows = Sheet::ReadFirstWorksheet(path, &error);
    QVERIFY2(rows, qPrintable(error));
    // Numbers come back in their shortest text form, and the null QVariant comes back as an empty
    // string.
    const QList<QStringList> expected{
        {QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("姓名"), QStringLiteral("电话")},
        {QStringLiteral("第一中学"), QStringLiteral("初一(2)班"), QStringLiteral("王小明"),
         QStringLiteral("13812345678")},
        {QStringLiteral("O'Neil \"小\"学"), QStringLiteral("1"), QStringLiteral("12.5"),
         QStringLiteral("-0.25")},
        {QString(), QString(), QStringLiteral("😀𠀀"), QStringLiteral("第一行\n第二行")}};
    QCOMPARE(*rows, expected);
}

void TestXlsReader::readsOnlyFirstSheet()
{
    // With 3 rows per sheet the five rows span two sheets, so only the first three may come back.
    Sheet::SetRowsPerSheetForTesting(3);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("多页.xls"));
    QVERIFY(writeXls(path, {{1}, {2}, {3}, {4}, {5}}));
    QString error;
    const auto rows = Sheet::ReadFirstWorksheet(path, &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(*rows,
             (QList<QStringList>{{QStringLiteral("1")}, {QStringLiteral("2")}, {QStringLiteral("3")}}));
}

void TestXlsReader::readsWorkbookOfAnotherWriter()
{
    // gnumeric's own BIFF8 writer, from a CSV it reads as texts, numbers and a date.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("in.csv"));
    const QString path = dir.filePath(QStringLiteral("gnumeric.xls"));
    QVERIFY(
        writeFile(csv, QStringLiteral("名称,数量,日期\n\"学费, 春季\",3,2018-01-25\n书本,12.5,\n").toUtf8()));
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    // A missing ssconvert fails the test rather than skipping it.
    QVERIFY2(!exe.isEmpty(), "ssconvert is not installed");
    QProcess process;
    process.start(exe, {csv, path});
    QVERIFY(process.waitForFinished(60000));
    // Any output from ssconvert on stderr fails the test.
    QCOMPARE(process.readAllStandardError(), QByteArray());

    QString error;
    const auto rows = Sheet::ReadFirstWorksheet(path, &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(rows->size(), 3);
    QCOMPARE(rows->at(0),
             (QStringList{QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("日期")}));
    QCOMPARE(rows->at(1),
             (QStringList{QStringLiteral("学费, 春季"), QStringLiteral("3"), QStringLiteral("2018-01-25")}));
    // The empty trailing cell still yields a third column, as an empty string.
    QCOMPARE(rows->at(2), (QStringList{QStringLiteral("书本"), QStringLiteral("12.5"), QString()}));
}

void TestXlsReader::readsWorkbookInMiniStream()
{
    // FreeXL alone reports success without a workbook for such a file.
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.xls"));
    QVERIFY(writeXls(good, {{QStringLiteral("姓名"), 1}, {QStringLiteral("王小明"), 2.5}}));
    const QString path = dir.filePath(QStringLiteral("小.xls"));
    // The stream is cut to 4000 bytes so that it falls under the mini stream cutoff, and the rows
    // must still be found in it.
    QVERIFY(writeFile(path, inMiniStream(workbookStream(readFile(good)).left(4000))));
    QString error;
    const auto rows = Sheet::ReadFirstWorksheet(path, &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(*rows, (QList<QStringList>{{QStringLiteral("姓名"), QStringLiteral("1")},
                                        {QStringLiteral("王小明"), QStringLiteral("2.5")}}));
}

void TestXlsReader::refusesBadFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing" << QStringLiteral("文件不存在");
    QTest::newRow("folder") << "folder" << QStringLiteral("这不是一个文件");
    QTest::newRow("empty") << "empty" << QStringLiteral("文件是空的");
    // An empty reason matches any error text, so only the prefix and length checks apply to these
    // rows.
    QTest::newRow("text file") << "text" << QString();
    QTest::newRow("random bytes after a valid signature") << "signature" << QString();
    QTest::newRow("cut off after 1,500 bytes") << "truncated" << QString();
    QTest::newRow("xlsx") << "xlsx" << QStringLiteral(".xlsx");
    QTest::newRow("password") << "password" << QStringLiteral("密码");
    QTest::newRow("mini stream cut off") << "mini-cut" << QString();
    // FreeXL reports success without a workbook when a string continues
    // over three records and the next one is misread.
    QTest::newRow("record FreeXL cannot parse") << "unparsable" << QStringLiteral("无法解析");
}

void TestXlsReader::refusesBadFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.xls"));
    QVERIFY(writeXls(good, {{QStringLiteral("姓名"), 1}, {QStringLiteral("王小明"), 2}}));
    const QByteArray goodBytes = readFile(good);
    const QString path = dir.filePath(QStringLiteral("坏文件.xls"));

    // Each kind builds its bad file at path; "missing" builds nothing, so the path does not exist.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("坏文件.xls")));
    else if (kind == QLatin1String("empty"))
        QVERIFY(writeFile(path, QByteArray()));
    else if (kind == QLatin1String("text"))
        QVERIFY(writeFile(path, QByteArray("学校,班级\n第一中学,初一\n").repeated(100)));
    else if (kind == QLatin1String("signature"))
        QVERIFY(writeFile(path, goodBytes.left(8) + QByteArray(8000, '\x7f')));
    else if (kind == QLatin1String("truncated"))
        QVERIFY(writeFile(path, goodBytes.left(1500)));
    else if (kind == QLatin1String("password"))
        QVERIFY(writeFile(path, wrap(withPassword(workbookStream(goodBytes)))));
    else if (kind == QLatin1String("mini-cut"))
        QVERIFY(writeFile(path, inMiniStream(workbookStream(goodBytes).left(4000)).left(2000)));
    else if (kind == QLatin1String("unparsable"))
        QVERIFY(writeXls(path, {{QString(12000, QChar(0x6C49))}, {QStringLiteral("next")}}));
    else if (kind == QLatin1String("xlsx")) {
        auto writer = Sheet::CreateWorkbookWriter(Sheet::Format::Xlsx);
        QString error;
        QVERIFY(writer->begin(path, QStringLiteral("S"), {}, &error));
        QVERIFY(writer->writeRow({1}));
        QVERIFY(writer->finish(&error));
    }

    QString error;
    const auto rows = Sheet::ReadFirstWorksheet(path, &error);
    QVERIFY(!rows);
    // Every error starts with the fixed prefix, then the native-form path, then a newline.
    QVERIFY2(error.startsWith(QStringLiteral("无法读取文件：") + QDir::toNativeSeparators(path) +
                              QLatin1Char('\n')),
             qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // Rows with an empty reason still need some text after the file name.
    QVERIFY(error.size() > path.size() + 10); // a reason follows the name
}

QTEST_GUILESS_MAIN(TestXlsReader)
#include "tst_xlsreader.moc"
