#include "spreadsheet/XlsWriter.h"

#include "spreadsheet/CompoundFile.h"

#include <QFileInfo>

#include <cmath>

namespace Sheet::Detail {

using namespace Biff8;

namespace {

constexpr int kXlsRows = 65536;
constexpr int kXlsColumns = 256;
constexpr int kRowsPerBlock = 32;
constexpr qsizetype kSpoolChunk = 1 << 20;
constexpr quint16 kRowHeight = 255; // 12.75 points: the height of a row of 10-point Arial
// Compound files of version 3 and BIFF offsets count in 32 bits.
constexpr quint64 kMaxStream = 0xFFFFFFFFull - (1u << 24);

void appendCellHeader(QByteArray& out, quint16 type, quint16 size, int row, int column, quint16 xf)
{
    AppendU16(out, type);
    AppendU16(out, size);
    AppendU16(out, static_cast<quint16>(row));
    AppendU16(out, static_cast<quint16>(column));
    AppendU16(out, xf);
}

// Width in 1/256 of a digit, with the 5 pixels of cell padding that Excel
// (and libxlsxwriter) add to a width given in characters of 7-pixel digits.
quint16 columnWidth(double chars)
{
    const double width = std::clamp(chars, 0.0, 255.0);
    return width > 0 ? static_cast<quint16>((width * 7 + 5) / 7 * 256) : 0;
}

// Writes everything or says why not: a short write is retried, so that the
// system's reason (disk full, file too large) becomes the error text.
bool writeAll(QFileDevice& device, const QByteArray& bytes, QString* reason)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = device.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            *reason = device.errorString();
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

XlsWriter::XlsWriter() : PagedWriter(RowsPerSheet(kXlsRows), kXlsColumns) {}

XlsWriter::~XlsWriter()
{
    discard();
}

bool XlsWriter::open(const QString& path)
{
    m_out = std::make_unique<QSaveFile>(path);
    if (!m_out->open(QIODevice::WriteOnly)) {
        failWriting(m_out->errorString());
        m_out.reset();
        return false;
    }
    const QFileInfo target(path);
    m_spool = std::make_unique<QTemporaryFile>(target.absolutePath() + QLatin1Char('/') + target.fileName() +
                                               QStringLiteral(".XXXXXX.part"));
    if (!m_spool->open()) {
        failWriting(m_spool->errorString());
        discard();
        return false;
    }
    return true;
}

bool XlsWriter::addSheet(const QString& name)
{
    if (!m_sheets.isEmpty()) {
        endBlock();
        m_sheets.last().end = m_spoolSize;
    }
    SheetPart sheet;
    sheet.name = name;
    sheet.start = m_spoolSize;
    m_sheets.append(sheet);
    return !failed();
}

quint16 XlsWriter::cellXf(int column, bool bold) const
{
    const bool money = column < columns().size() && columns().at(column).format == NumberFormat::Money;
    if (money)
        return bold ? kXfBoldMoney : kXfMoney;
    return bold ? kXfBold : kXfGeneral;
}

void XlsWriter::appendCell(int row, int column, const QVariant& value, bool bold, int* first, int* last)
{
    const CellValue cell = ClassifyCell(value);
    const quint16 xf = cellXf(column, bold);
    switch (cell.kind) {
    case CellValue::Number:
        appendCellHeader(m_blockCells, kNumber, 14, row, column, xf);
        AppendDouble(m_blockCells, cell.number);
        break;
    case CellValue::Text:
        appendCellHeader(m_blockCells, kLabelSst, 10, row, column, xf);
        AppendU32(m_blockCells, m_strings.use(cell.text));
        break;
    case CellValue::Empty:
        // The shared string table must not hold an empty text: an empty cell
        // is a blank record, written only where it carries a format.
        if (xf == kXfGeneral)
            return;
        appendCellHeader(m_blockCells, kBlank, 6, row, column, xf);
        break;
    }
    if (*first < 0)
        *first = column;
    *last = column;
}

bool XlsWriter::putRow(int row, const Row& cells, bool bold, int outlineLevel)
{
    if (!m_out)
        return false;
    int first = -1;
    int last = -1;
    for (int c = 0; c < cells.size(); ++c)
        appendCell(row, c, cells.at(c), bold, &first, &last);

    QByteArray& out = m_blockRows;
    AppendU16(out, kRow);
    AppendU16(out, 16);
    AppendU16(out, static_cast<quint16>(row));
    AppendU16(out, static_cast<quint16>(first < 0 ? 0 : first));
    AppendU16(out, static_cast<quint16>(last + 1));
    AppendU16(out, kRowHeight);
    AppendU32(out, 0);
    // Outline level in bits 0-2; bit 8 is always set; the row's XF is 15.
    AppendU32(out, static_cast<quint32>(outlineLevel) | 0x0100u | (quint32(kXfGeneral) << 16));

    SheetPart& sheet = m_sheets.last();
    sheet.rows = row + 1;
    sheet.columns = std::max(sheet.columns, last + 1);
    sheet.maxLevel = std::max(sheet.maxLevel, outlineLevel);
    if (++m_blockCount == kRowsPerBlock)
        endBlock();
    return !failed();
}

// Readers expect the ROW records of up to 32 rows ahead of those rows' cells.
void XlsWriter::endBlock()
{
    m_pending.append(m_blockRows);
    m_pending.append(m_blockCells);
    m_spoolSize += m_blockRows.size() + m_blockCells.size();
    m_blockRows.clear();
    m_blockCells.clear();
    m_blockCount = 0;
    if (m_pending.size() >= kSpoolChunk)
        flushSpool();
}

bool XlsWriter::flushSpool()
{
    if (failed() || !m_spool)
        return false;
    QString reason;
    if (!writeAll(*m_spool, m_pending, &reason)) {
        failWriting(reason);
        return false;
    }
    m_pending.clear();
    return true;
}

QByteArray XlsWriter::sheetHead(const SheetPart& sheet) const
{
    QByteArray out = BofRecord(true);
    QByteArray data;
    if (sheet.maxLevel > 0) {
        AppendU16(data, static_cast<quint16>(17 + 12 * sheet.maxLevel)); // room for the outline buttons
        AppendU16(data, 0);
        AppendU16(data, static_cast<quint16>(sheet.maxLevel + 1));
        AppendU16(data, 0);
        AppendRecord(out, kGuts, data);
    }
    data.clear();
    // Outline symbols shown; a group row stands above its rows, not below.
    AppendU16(data, 0x0481);
    AppendRecord(out, kWsBool, data);
    for (int c = 0; c < columns().size(); ++c) {
        data.clear();
        AppendU16(data, static_cast<quint16>(c));
        AppendU16(data, static_cast<quint16>(c));
        AppendU16(data, columnWidth(columns().at(c).widthChars));
        AppendU16(data, cellXf(c, false));
        AppendU16(data, 0);
        AppendU16(data, 0);
        AppendRecord(out, kColInfo, data);
    }
    data.clear();
    AppendU32(data, 0);
    AppendU32(data, static_cast<quint32>(sheet.rows));
    AppendU16(data, 0);
    AppendU16(data, static_cast<quint16>(sheet.columns));
    AppendU16(data, 0);
    AppendRecord(out, kDimensions, data);
    return out;
}

QByteArray XlsWriter::sheetTail(bool first) const
{
    QByteArray data;
    // Grid lines, headers, zeros and outline symbols shown; the first sheet
    // is the selected and visible one.
    AppendU16(data, first ? 0x06B6 : 0x00B6);
    for (quint16 v : {0, 0, 0x40, 0, 0, 0, 0, 0})
        AppendU16(data, v);
    QByteArray out;
    AppendRecord(out, kWindow2, data);
    out.append(EofRecord());
    return out;
}

bool XlsWriter::write(const QByteArray& bytes)
{
    QString reason;
    if (!writeAll(*m_out, bytes, &reason)) {
        failWriting(reason);
        return false;
    }
    return true;
}

bool XlsWriter::copySpool(qint64 start, qint64 end)
{
    if (!m_spool->seek(start)) {
        failWriting(m_spool->errorString());
        return false;
    }
    for (qint64 pos = start; pos < end;) {
        const QByteArray chunk = m_spool->read(std::min<qint64>(kSpoolChunk, end - pos));
        if (chunk.isEmpty()) {
            failWriting(m_spool->errorString());
            return false;
        }
        if (!write(chunk))
            return false;
        pos += chunk.size();
    }
    return true;
}

bool XlsWriter::writeFile()
{
    QByteArray globals = GlobalsHead();
    QList<qsizetype> offsetFields;
    for (const SheetPart& sheet : std::as_const(m_sheets))
        offsetFields << AppendBoundSheet(globals, sheet.name);
    // The globals start the stream, so a position in them is a stream offset.
    globals.append(m_strings.records(static_cast<quint32>(globals.size())));
    globals.append(EofRecord());

    QList<QByteArray> heads;
    QList<QByteArray> tails;
    quint64 position = globals.size();
    for (int i = 0; i < m_sheets.size(); ++i) {
        heads << sheetHead(m_sheets.at(i));
        tails << sheetTail(i == 0);
        PutU32(globals, offsetFields.at(i), static_cast<quint32>(std::min(position, kMaxStream)));
        position += heads.last().size() + (m_sheets.at(i).end - m_sheets.at(i).start) + tails.last().size();
    }
    if (position > kMaxStream) {
        fail(QStringLiteral("工作簿太大，Excel 97-2003 文件最大为 4 GB，请导出为 .xlsx"));
        return false;
    }
    const Cfb::SingleStreamLayout layout(position);
    if (!write(layout.header()) || !write(globals))
        return false;
    for (int i = 0; i < m_sheets.size(); ++i) {
        if (!write(heads.at(i)) || !copySpool(m_sheets.at(i).start, m_sheets.at(i).end) ||
            !write(tails.at(i)))
            return false;
    }
    return write(layout.trailer());
}

void XlsWriter::complete()
{
    if (!m_out)
        return;
    endBlock();
    m_sheets.last().end = m_spoolSize;
    if (flushSpool() && writeFile() && !m_out->commit())
        failWriting(m_out->errorString());
}

// Drops both temporary files; the target is only ever touched by commit().
void XlsWriter::discard()
{
    if (m_out) {
        m_out->cancelWriting();
        m_out.reset();
    }
    m_spool.reset();
    m_pending.clear();
    m_spoolSize = 0;
    m_blockRows.clear();
    m_blockCells.clear();
    m_blockCount = 0;
    m_sheets.clear();
    m_strings = SharedStrings();
}

} // namespace Sheet::Detail
