#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

/// Reading a BIFF8 workbook stream: records one after another, and the data
/// of a record together with the CONTINUE records that carry on with it.
/// Every read is checked against the data's end.
namespace Sheet::Biff8 {

struct Record
{
    quint16 type = 0;
    QByteArrayView data;
};

class RecordCursor
{
public:
    RecordCursor(const QByteArray& stream, qsizetype offset) : m_stream(stream), m_at(offset) {}

    /// The next record; false at the stream's end or, with damaged() true,
    /// when a record runs past it.
    bool next(Record* record);
    /// The type of the record next() would return, 0 at the end.
    quint16 peekType() const;
    bool damaged() const { return m_damaged; }

private:
    const QByteArray& m_stream;
    qsizetype m_at;
    bool m_damaged = false;
};

/// A record's data and its CONTINUE records, read as one. Texts that cross
/// into a CONTINUE record start there with a new flags byte (one or two
/// bytes per character), which chars() takes care of.
class Pieces
{
public:
    /// @p first, then the data of every CONTINUE record that follows in @p cursor.
    Pieces(const Record& first, RecordCursor& cursor);
    explicit Pieces(QByteArrayView data) : m_parts{data} {}

    quint8 u8();
    quint16 u16();
    quint32 u32();
    double f64();
    void skip(qint64 bytes);
    /// @p count characters, one byte each (Latin-1) or two (UTF-16LE).
    QString chars(qsizetype count, bool wide);
    /// A string with its length (one or two bytes), flags, and the rich text
    /// runs and phonetic data after it, which are skipped.
    QString unicodeString(int lengthBytes);

    /// False once a read went past the end.
    bool ok() const { return m_ok; }
    bool atEnd();

private:
    bool ensure();

    QList<QByteArrayView> m_parts;
    qsizetype m_part = 0;
    qsizetype m_at = 0;
    bool m_ok = true;
};

} // namespace Sheet::Biff8
