#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>

/// Building blocks of an Excel 97-2003 workbook stream (BIFF8): little-endian
/// record framing, the workbook globals the writer needs and the shared
/// string table with its CONTINUE records.
namespace Sheet::Biff8 {

/// Record types of the writer and the reader.
enum RecordType : quint16
{
    kEof = 0x000A,
    kContinue = 0x003C,
    kCodePage = 0x0042,
    kWindow1 = 0x003D,
    kDateMode = 0x0022,
    kFont = 0x0031,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kExtSst = 0x00FF,
    kColInfo = 0x007D,
    kGuts = 0x0080,
    kWsBool = 0x0081,
    kDimensions = 0x0200,
    kRow = 0x0208,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kBlank = 0x0201,
    kWindow2 = 0x023E,
    kBof = 0x0809,
    kFilePass = 0x002F,
    kFormat = 0x041E,
    kLabel = 0x0204,
    kRString = 0x00D6,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kMulBlank = 0x00BE,
    kBoolErr = 0x0205,
    kFormula = 0x0006,
    kString = 0x0207,
};

/// The largest data part of one record; longer data continues in CONTINUE records.
inline constexpr int kMaxRecordData = 8224;

/// Indices of the cell formats (XF records) the writer adds after the 15
/// style XFs and the default cell XF 15.
enum CellXf : quint16
{
    kXfGeneral = 15,
    kXfBold = 16,
    kXfMoney = 17,
    kXfBoldMoney = 18,
};

void AppendU8(QByteArray& out, quint8 value);
void AppendU16(QByteArray& out, quint16 value);
void AppendU32(QByteArray& out, quint32 value);
void AppendDouble(QByteArray& out, double value);
/// UTF-16LE code units.
void AppendUtf16(QByteArray& out, QStringView text);
/// Overwrites four bytes at @p offset.
void PutU32(QByteArray& out, qsizetype offset, quint32 value);

/// Appends a record header and @p data (at most kMaxRecordData bytes).
void AppendRecord(QByteArray& out, quint16 type, const QByteArray& data);

/// BOF of the globals (@p worksheet false) or of a worksheet.
QByteArray BofRecord(bool worksheet);
QByteArray EofRecord();

/// BOF, CODEPAGE, WINDOW1, DATEMODE, FONT, XF and STYLE records: everything
/// of the globals that comes before the sheet list.
QByteArray GlobalsHead();

/// A BOUNDSHEET record for @p name (at most 31 UTF-16 units); its first four
/// data bytes, the sheet's stream offset, are patched once known. Returns the
/// position of that offset field inside @p out.
qsizetype AppendBoundSheet(QByteArray& out, const QString& name);

/// The shared string table of a workbook: texts in order of first use, each
/// stored once. Never holds the empty text (readers reject it).
class SharedStrings
{
public:
    /// The table index of @p text (added on first use); counts one use.
    quint32 use(const QString& text);

    quint32 uniqueCount() const { return static_cast<quint32>(m_starts.size() - 1); }
    quint32 totalCount() const { return m_total; }

    /// The SST record with its CONTINUE records, then EXTSST, for a table that
    /// starts at @p streamOffset in the workbook stream.
    QByteArray records(quint32 streamOffset) const;

private:
    // A large export holds a million distinct texts: they are kept end to
    // end in one buffer with an open-addressing index over it, about a third
    // of what a hash of separate strings takes.
    QStringView textAt(quint32 index) const
    {
        return QStringView(m_chars).mid(m_starts[index], m_starts[index + 1] - m_starts[index]);
    }
    void growIndex();

    QString m_chars;              ///< every text, one after another
    QList<qsizetype> m_starts{0}; ///< text i is m_chars[m_starts[i] .. m_starts[i + 1])
    QList<quint32> m_slots;       ///< index + 1 of a text, 0 for a free slot
    quint32 m_total = 0;
};

} // namespace Sheet::Biff8
