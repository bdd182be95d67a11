/*
 * Turns the first worksheet of a BIFF8 workbook stream into rows of cell text. readGlobals checks
 * the leading BOF and then collects, from the globals records, the shared strings, each XF's
 * number format, the workbook's format kinds, the 1904 date flag and where the first worksheet
 * starts. readSheet then jumps to that offset and passes each top-level cell record to readCell,
 * which stores text in a CellTable of at most 256 columns. The table's rows are taken last. Any
 * failure ends the read with a reason.
 */
#include "spreadsheet/Biff8Reader.h"

#include "spreadsheet/Biff8Pieces.h"
#include "spreadsheet/Biff8Records.h"
#include "spreadsheet/CellText.h"

#include <QHash>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace Sheet::Biff8 {

namespace {

constexpr quint16 kBiff8 = 0x0600;
constexpr quint16 kBiff5 = 0x0500;
constexpr quint16 kGlobalsKind = 0x0005;
constexpr int kMaxColumns = 256;

// An RK value: a double's high 30 bits or a 30-bit integer, perhaps times 100.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        // The shift is done on a signed value, so negative integers keep their sign. For example,
        // 0x192 gives 100, and 0x193 gives 100 / 100 = 1.
        value = double(qint32(rk) >> 2);
    } else {
        // The 30 bits become the top of the double; its low 34 bits are zero.
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

class WorkbookReader
{
public:
    explicit WorkbookReader(const QByteArray& stream) : m_stream(stream) {}

    bool read(QList<QStringList>* rows, QString* reason);

private:
    bool readGlobals(QString* reason);
    bool readGlobalRecord(const Record& record, RecordCursor& cursor, QString* reason);
    bool readSheet(QString* reason);
    bool readCell(const Record& record, RecordCursor& cursor, QString* reason);
    bool readFormula(Pieces& data, quint16 row, quint16 column, quint16 xf, QString* reason);
    bool readSst(Pieces& data, QString* reason);
    QString numberText(quint16 xf, double value) const;
    bool put(quint16 row, quint16 column, const QString& text, QString* reason)
    {
        return m_cells.set(row, column, text, reason);
    }

    const QByteArray& m_stream;
    QStringList m_sst;
    QList<quint16> m_xfFormats;          ///< number format of each XF
    QHash<quint16, NumberKind> m_formats; ///< kinds of the workbook's own formats
    bool m_date1904 = false;
    qint64 m_sheetOffset = -1;
    CellTable m_cells{kMaxColumns};
    int m_pendingRow = -1; ///< a formula cell whose text comes in the next STRING record
    int m_pendingColumn = -1;
};

bool WorkbookReader::read(QList<QStringList>* rows, QString* reason)
{
    // Each step runs only if the one before it succeeded.
    return readGlobals(reason) && readSheet(reason) && m_cells.take(rows, reason);
}

bool WorkbookReader::readGlobals(QString* reason)
{
    RecordCursor cursor(m_stream, 0);
    Record record;
    if (!cursor.next(&record) || record.type != kBof || record.data.size() < 4) {
        *reason = QStringLiteral("文件已损坏：工作簿数据的开头无效");
        return false;
    }
    Pieces bof(record.data);
    const quint16 version = bof.u16();
    // Old versions get their own message telling the user to resave in the 97-2003 format, not a
    // generic damage message.
    if (version == kBiff5 || version < kBiff5) {
        *reason = QStringLiteral("这是 Excel 5.0/95 或更早版本的工作簿，"
                                 "请在 Excel 中另存为 Excel 97-2003 工作簿（.xls）后再导入");
        return false;
    }
    if (version != kBiff8 || bof.u16() != kGlobalsKind) {
        *reason = QStringLiteral("文件已损坏：工作簿数据的开头无效");
        return false;
    }
    while (cursor.next(&record) && record.type != kEof) {
        if (!readGlobalRecord(record, cursor, reason))
            return false;
    }
    // Leaving the loop without an EOF, whether at the end of the stream or on a damaged record,
    // means the globals were cut short.
    if (cursor.damaged() || record.type != kEof) {
        *reason = QStringLiteral("文件已损坏：工作簿数据被截断");
        return false;
    }
    if (m_sheetOffset < 0) {
        *reason = QStringLiteral("工作簿中没有工作表");
        return false;
    }
    return true;
}

bool WorkbookReader::readGlobalRecord(const Record& record, RecordCursor& cursor, QString* reason)
{
    Pieces data(record.data);
    switch (record.type) {
    case kFilePass:
        *reason = QStringLiteral("工作簿有密码保护，无法读取；请在 Excel 中取消密码后再导入");
        return false;
    case kDateMode:
        m_date1904 = data.u16() == 1;
        break;
    // XF records are numbered in the order they appear, which is the index that cell records use.
    case kXf:
        data.u16(); // font
        m_xfFormats << data.u16();
        break;
    case kFormat: {
        Pieces format(record, cursor);
        const quint16 id = format.u16();
        const QString code = format.unicodeString(2);
        if (!format.ok()) {
            *reason = QStringLiteral("文件已损坏：数字格式记录无效");
            return false;
        }
        m_formats.insert(id, FormatCodeKind(code));
        break;
    }
    case kBoundSheet: {
        const quint32 offset = data.u32();
        data.u8(); // visibility
        // Only the first sheet of type 0 is kept; later ones are ignored.
        if (data.ok() && data.u8() == 0 && m_sheetOffset < 0) // the first worksheet (not a chart or macro sheet)
            m_sheetOffset = offset;
        break;
    }
    case kSst: {
        Pieces sst(record, cursor);
        return readSst(sst, reason);
    }
    default:
        break;
    }
    return true;
}

bool WorkbookReader::readSst(Pieces& data, QString* reason)
{
    data.u32(); // uses in the workbook
    const quint32 unique = data.u32();
    // Strings are taken as they come: the count in the header is not trusted.
    while (data.ok() && quint32(m_sst.size()) < unique && !data.atEnd())
        m_sst << data.unicodeString(2);
    if (!data.ok()) {
        *reason = QStringLiteral("文件已损坏：共享字符串表无效");
        return false;
    }
    return true;
}

bool WorkbookReader::readSheet(QString* reason)
{
    // An offset past the data is rejected before a cursor is placed there.
    if (m_sheetOffset >= m_stream.size()) {
        *reason = QStringLiteral("文件已损坏：工作表的位置超出了工作簿数据的末尾");
        return false;
    }
    RecordCursor cursor(m_stream, m_sheetOffset);
    Record record;
    if (!cursor.next(&record) || record.type != kBof) {
        *reason = QStringLiteral("文件已损坏：找不到工作表的开头");
        return false;
    }
    int depth = 1; // charts and other objects inside the sheet bring their own BOF ... EOF
    while (depth > 0 && cursor.next(&record)) {
        if (record.type == kBof)
            ++depth;
        else if (record.type == kEof)
            --depth;
        else if (depth == 1 && !readCell(record, cursor, reason))
            return false;
    }
    if (depth > 0) {
        *reason = QStringLiteral("文件已损坏：工作表数据被截断");
        return false;
    }
    return true;
}

bool WorkbookReader::readCell(const Record& record, RecordCursor& cursor, QString* reason)
{
    Pieces data(record.data);
    if (record.type == kString) {
        // A STRING record only counts right after a formula whose result was text; otherwise its
        // text is dropped. The pending cell is cleared either way.
        Pieces text(record, cursor);
        const QString value = text.unicodeString(2);
        const int row = m_pendingRow, column = m_pendingColumn;
        m_pendingRow = m_pendingColumn = -1;
        return row < 0 || !text.ok() || put(row, column, value, reason);
    }
    const quint16 row = data.u16();
    const quint16 column = data.u16();
    const quint16 xf = data.u16();
    // A BLANK or MULBLANK between a formula and its STRING keeps the formula cell pending; any
    // other cell record clears it.
    if (record.type != kBlank && record.type != kMulBlank)
        m_pendingRow = m_pendingColumn = -1;
    switch (record.type) {
    case kLabelSst: {
        const quint32 index = data.u32();
        // An index outside the shared strings, or a short record, skips the cell without failing
        // the read.
        return !data.ok() || index >= quint32(m_sst.size()) || put(row, column, m_sst.at(index), reason);
    }
    case kLabel:
    case kRString: {
        Pieces text(record, cursor);
        // The row, column and XF were already read from data; the separate reader skips those same
        // 6 bytes.
        text.skip(6);
        const QString value = text.unicodeString(2);
        return !text.ok() || put(row, column, value, reason);
    }
    case kNumber: {
        const double value = data.f64();
        return !data.ok() || put(row, column, numberText(xf, value), reason);
    }
    case kRk: {
        const quint32 rk = data.u32();
        return !data.ok() || put(row, column, numberText(xf, rkValue(rk)), reason);
    }
    case kMulRk: {
        // (xf, rk) pairs from the first column on, then the last column.
        Pieces pairs(record.data);
        pairs.skip(4);
        // The record holds 4 bytes of row and first column, 6 bytes for each (xf, rk) pair, and 2
        // bytes of last column. Size 24 gives 3 cells, at column, column + 1 and column + 2.
        const qsizetype count = (record.data.size() - 6) / 6;
        for (qsizetype i = 0; i < count; ++i) {
            const quint16 cellXf = pairs.u16();
            const quint32 rk = pairs.u32();
            if (!put(row, column + i, numberText(cellXf, rkValue(rk)), reason))
                return false;
        }
        return true;
    }
    case kBoolErr: {
        const quint8 value = data.u8();
        const bool error = data.u8() != 0;
        if (!data.ok())
            return true;
        // The first byte is a boolean value or an error code, depending on the second.
        return put(row, column, error ? ErrorText(value) : QLatin1String(value ? "TRUE" : "FALSE"), reason);
    }
    case kFormula:
        return readFormula(data, row, column, xf, reason);
    default:
        return true;
    }
}

// A formula's cached result: a number, or a marker in the top two bytes
// (0xFFFF) with its kind in the first: 0 text (in the STRING record that
// follows), 1 boolean, 2 error, 3 empty text.
bool WorkbookReader::readFormula(Pieces& data, quint16 row, quint16 column, quint16 xf, QString* reason)
{
    // The 8-byte result is read through the reader, so a short record leaves the cell empty
    // instead of failing.
    quint8 result[8];
    for (quint8& byte : result)
        byte = data.u8();
    if (!data.ok())
        return true;
    if (result[6] != 0xFF || result[7] != 0xFF) {
        const quint64 bits = qFromLittleEndian<quint64>(result);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return put(row, column, numberText(xf, value), reason);
    }
    switch (result[0]) {
    case 0:
        // The text comes in a later STRING record, so only the cell's position is kept here.
        m_pendingRow = row;
        m_pendingColumn = column;
        return true;
    case 1:
        return put(row, column, QLatin1String(result[2] ? "TRUE" : "FALSE"), reason);
    case 2:
        return put(row, column, ErrorText(result[2]), reason);
    default:
        return true;
    }
}

QString WorkbookReader::numberText(quint16 xf, double value) const
{
    // A NaN or infinite value is written as error text, not as a number.
    if (!std::isfinite(value))
        return ErrorText(0x24);
    if (xf < m_xfFormats.size()) {
        const quint16 format = m_xfFormats.at(xf);
        // The workbook's own format kinds take precedence over built-in ones with the same id. Any
        // kind other than Number is written as a date serial, using the 1904 flag.
        const NumberKind kind = m_formats.value(format, BuiltInFormatKind(format));
        if (kind != NumberKind::Number)
            return SerialDateText(value, m_date1904, kind);
    }
    return ShortestNumberText(value);
}

} // namespace

// Each call uses a fresh reader, so no state is carried from one stream to the next.
bool ReadFirstSheet(const QByteArray& stream, QList<QStringList>* rows, QString* reason)
{
    return WorkbookReader(stream).read(rows, reason);
}

} // namespace Sheet::Biff8
