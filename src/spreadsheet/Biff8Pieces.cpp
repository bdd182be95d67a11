/*
 * Reads the BIFF8 record stream. RecordCursor steps over records, each a 4-byte header (type and
 * size, little-endian) followed by its data. Pieces treats a record's data and any CONTINUE
 * records after it as one sequence of views into the stream, so the stream must outlive them.
 * Values are read byte by byte, so they may cross a part boundary. A read past the end sets ok()
 * false and returns zero.
 */
#include "spreadsheet/Biff8Pieces.h"

#include "spreadsheet/Biff8Records.h"

#include <QtEndian>

#include <cstring>

namespace Sheet::Biff8 {

bool RecordCursor::next(Record* record)
{
    // Once a record has run past the end, every later call returns false at once.
    if (m_damaged || m_at + 4 > m_stream.size())
        return false;
    const quint16 type = qFromLittleEndian<quint16>(m_stream.constData() + m_at);
    const quint16 size = qFromLittleEndian<quint16>(m_stream.constData() + m_at + 2);
    if (m_at + 4 + size > m_stream.size()) {
        m_damaged = true;
        return false;
    }
    record->type = type;
    // For m_at = 100 and size 20, the data is bytes 104 to 123 and the next header is at 124.
    record->data = QByteArrayView(m_stream.constData() + m_at + 4, size);
    m_at += 4 + size;
    return true;
}

quint16 RecordCursor::peekType() const
{
    return m_at + 4 <= m_stream.size() ? qFromLittleEndian<quint16>(m_stream.constData() + m_at) : 0;
}

Pieces::Pieces(const Record& first, RecordCursor& cursor) : m_parts{first.data}
{
    Record more;
    while (cursor.peekType() == kContinue && cursor.next(&more))
        m_parts << more.data;
}

// Moves to the next part when the current one is used up.
bool Pieces::ensure()
{
    // Empty parts are skipped as well. After a failure m_ok stays false, so every later read gives
    // zero.
    while (m_ok && m_at >= m_parts[m_part].size()) {
        if (m_part + 1 >= m_parts.size()) {
            m_ok = false;
            break;
        }
        ++m_part;
        m_at = 0;
    }
    return m_ok;
}

bool Pieces::atEnd()
{
    // Unlike ensure(), reaching the end here is not a failure.
    while (m_at >= m_parts[m_part].size() && m_part + 1 < m_parts.size()) {
        ++m_part;
        m_at = 0;
    }
    return m_at >= m_parts[m_part].size();
}

quint8 Pieces::u8()
{
    return ensure() ? quint8(m_parts[m_part][m_at++]) : 0;
}

quint16 Pieces::u16()
{
    // The low byte is read in its own statement, because the order in which operands of one
    // expression are evaluated is not fixed.
    const quint16 low = u8();
    return quint16(low | (u8() << 8));
}

quint32 Pieces::u32()
{
    const quint32 low = u16();
    return low | (quint32(u16()) << 16);
}

double Pieces::f64()
{
    const quint64 low = u32();
    const quint64 bits = low | (quint64(u32()) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void Pieces::skip(qint64 bytes)
{
    while (bytes > 0 && ensure()) {
        // Moves across part boundaries; if the data ends first, ensure() records the failure.
        const qint64 step = std::min<qint64>(bytes, m_parts[m_part].size() - m_at);
        m_at += step;
        bytes -= step;
    }
}

QString Pieces::chars(qsizetype count, bool wide)
{
    QString out;
    while (count > 0) {
        if (m_at >= m_parts[m_part].size()) {
            if (!ensure())
                return out;
            // The flags byte that starts the next part is read from the new part and sets the
            // width from there on.
            wide = u8() & 1; // the text goes on in a CONTINUE record with its own flags
            continue;
        }
        const QByteArrayView part = m_parts[m_part];
        const qsizetype unit = wide ? 2 : 1;
        // Only whole characters are copied in bulk; with two bytes per character and 5 bytes left,
        // take is 2.
        const qsizetype take = std::min(count, (part.size() - m_at) / unit);
        if (take == 0) { // half a character before the part's end: read it byte by byte
            out += QChar(wide ? u16() : u8());
            --count;
            continue;
        }
        const char* bytes = part.data() + m_at;
        if (wide) {
            const qsizetype start = out.size();
            out.resize(start + take);
            qFromLittleEndian<quint16>(bytes, take, out.data() + start);
        } else {
            out += QLatin1StringView(bytes, take);
        }
        m_at += take * unit;
        count -= take;
    }
    return out;
}

QString Pieces::unicodeString(int lengthBytes)
{
    // Flags 0x01 mean two bytes per character, 0x08 a run count follows, and 0x04 a phonetic size
    // follows. For length 5, flags 0x09 and 2 runs, five UTF-16 characters are read and then 8
    // bytes are skipped.
    const quint16 length = lengthBytes == 1 ? u8() : u16();
    const quint8 flags = u8();
    const quint16 runs = (flags & 0x08) ? u16() : 0;
    const quint32 phonetic = (flags & 0x04) ? u32() : 0;
    if (!m_ok)
        return QString();
    const QString text = chars(length, flags & 0x01);
    skip(qint64(runs) * 4);
    skip(phonetic);
    return text;
}

} // namespace Sheet::Biff8
