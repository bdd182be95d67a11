#include "spreadsheet/Biff8Records.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace Sheet::Biff8 {

void AppendU8(QByteArray& out, quint8 value)
{
    out.append(static_cast<char>(value));
}

void AppendU16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void AppendU32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void AppendDouble(QByteArray& out, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    out.append(bytes, 8);
}

void AppendUtf16(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size() * 2);
    qToLittleEndian<quint16>(text.utf16(), text.size(), out.data() + start);
}

void PutU32(QByteArray& out, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, out.data() + offset);
}

void AppendRecord(QByteArray& out, quint16 type, const QByteArray& data)
{
    Q_ASSERT(data.size() <= kMaxRecordData);
    AppendU16(out, type);
    AppendU16(out, static_cast<quint16>(data.size()));
    out.append(data);
}

QByteArray BofRecord(bool worksheet)
{
    QByteArray data;
    AppendU16(data, 0x0600); // BIFF8
    AppendU16(data, worksheet ? 0x0010 : 0x0005);
    AppendU16(data, 0x0DBB); // build and year of the Excel 97 files readers expect
    AppendU16(data, 0x07CC);
    AppendU32(data, 0);
    AppendU32(data, 0x00000006); // the lowest BIFF version that can read it
    QByteArray out;
    AppendRecord(out, kBof, data);
    return out;
}

QByteArray EofRecord()
{
    QByteArray out;
    AppendRecord(out, kEof, QByteArray());
    return out;
}

namespace {

// "ShortXLUnicodeString": an 8-bit length in UTF-16 units, always stored wide.
void appendShortString(QByteArray& out, const QString& text)
{
    const QString cut = text.left(255);
    AppendU8(out, static_cast<quint8>(cut.size()));
    AppendU8(out, 0x01);
    AppendUtf16(out, cut);
}

void appendFont(QByteArray& out, bool bold)
{
    QByteArray data;
    AppendU16(data, 200);    // 10 points, in twentieths
    AppendU16(data, 0);      // not italic, not struck out
    AppendU16(data, 0x7FFF); // automatic colour
    AppendU16(data, bold ? 700 : 400);
    AppendU16(data, 0); // no super- or subscript
    AppendU8(data, 0);  // not underlined
    AppendU8(data, 0);  // family
    AppendU8(data, 0);  // character set
    AppendU8(data, 0);
    // Readers know the character widths of Arial (gnumeric warns about
    // fonts it does not know); Chinese text falls back to a CJK font.
    appendShortString(data, QStringLiteral("Arial"));
    AppendRecord(out, kFont, data);
}

// One XF record: 20 bytes. Style XFs have no parent (0xFFF) and mark every
// attribute group as their own; cell XFs name style XF 0 as parent and mark
// the groups in which they differ from it.
void appendXf(QByteArray& out, quint16 font, quint16 format, bool style, quint16 usedGroups)
{
    QByteArray data;
    AppendU16(data, font);
    AppendU16(data, format);
    AppendU16(data, style ? 0xFFF5 : 0x0001); // locked; style flag and parent
    AppendU8(data, 0x20);                     // general horizontal, bottom vertical alignment
    AppendU8(data, 0);                        // no rotation
    AppendU16(data, style ? 0xF400 : usedGroups);
    AppendU32(data, 0); // no borders
    AppendU32(data, 0);
    AppendU16(data, 0x20C0); // pattern colours: window text on window background
    AppendRecord(out, kXf, data);
}

void appendXfs(QByteArray& out)
{
    constexpr quint16 fontGroup = 0x0800;
    constexpr quint16 formatGroup = 0x0400;
    constexpr quint16 boldFont = 1;
    constexpr quint16 moneyFormat = 4; // built-in "#,##0.00"
    for (int i = 0; i < 15; ++i)
        appendXf(out, 0, 0, true, 0);
    appendXf(out, 0, 0, false, 0); // kXfGeneral
    appendXf(out, boldFont, 0, false, fontGroup);
    appendXf(out, 0, moneyFormat, false, formatGroup);
    appendXf(out, boldFont, moneyFormat, false, fontGroup | formatGroup);
}

} // namespace

QByteArray GlobalsHead()
{
    QByteArray out = BofRecord(false);
    QByteArray data;
    AppendU16(data, 1200); // texts are UTF-16
    AppendRecord(out, kCodePage, data);

    data.clear();
    for (quint16 v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
        AppendU16(data, v);
    AppendRecord(out, kWindow1, data);

    data.clear();
    AppendU16(data, 0); // dates count from 1900
    AppendRecord(out, kDateMode, data);

    // Font index 4 does not exist in BIFF: these five records are fonts 0-3
    // and 5. The bold font is 1, so no cell refers past the gap.
    appendFont(out, false);
    appendFont(out, true);
    appendFont(out, false);
    appendFont(out, false);
    appendFont(out, false);
    appendXfs(out);

    data.clear();
    AppendU16(data, 0x8000); // built-in style on XF 0
    AppendU8(data, 0);       // "Normal"
    AppendU8(data, 0xFF);
    AppendRecord(out, kStyle, data);
    return out;
}

qsizetype AppendBoundSheet(QByteArray& out, const QString& name)
{
    QByteArray data;
    AppendU32(data, 0);
    AppendU8(data, 0); // visible
    AppendU8(data, 0); // worksheet
    appendShortString(data, name);
    AppendRecord(out, kBoundSheet, data);
    return out.size() - data.size();
}

quint32 SharedStrings::use(const QString& text)
{
    Q_ASSERT(!text.isEmpty());
    ++m_total;
    // At most half the slots are taken, so a free one is always near.
    if (2 * (qsizetype(uniqueCount()) + 1) > m_slots.size())
        growIndex();
    const size_t mask = static_cast<size_t>(m_slots.size()) - 1;
    for (size_t i = qHash(QStringView(text)) & mask;; i = (i + 1) & mask) {
        const quint32 slot = m_slots[i];
        if (slot == 0) {
            const quint32 index = uniqueCount();
            m_chars.append(text);
            m_starts.append(m_chars.size());
            m_slots[i] = index + 1;
            return index;
        }
        if (textAt(slot - 1) == text)
            return slot - 1;
    }
}

void SharedStrings::growIndex()
{
    QList<quint32> table(std::max<qsizetype>(1024, 2 * m_slots.size()), 0);
    const size_t mask = static_cast<size_t>(table.size()) - 1;
    for (quint32 index = 0; index < uniqueCount(); ++index) {
        size_t i = qHash(textAt(index)) & mask;
        while (table[i] != 0)
            i = (i + 1) & mask;
        table[i] = index + 1;
    }
    m_slots.swap(table);
}

namespace {

bool needsWideChars(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

void appendChars(QByteArray& out, QStringView text, bool wide)
{
    if (wide) {
        AppendUtf16(out, text);
        return;
    }
    for (QChar c : text)
        out.append(static_cast<char>(c.unicode()));
}

// Lays the strings out into an SST record and as many CONTINUE records as
// needed. A string's length and flags never straddle two records, nor does a
// character (a surrogate pair stays whole); the part of a string that
// continues in the next record starts with a flags byte of its own.
class SstLayout
{
public:
    SstLayout(QByteArray& out, quint32 streamOffset) : m_out(out), m_streamOffset(streamOffset) {}

    void header(quint32 total, quint32 unique)
    {
        AppendU32(m_record, total);
        AppendU32(m_record, unique);
    }

    // Where the next string starts: its stream offset and its offset inside
    // its record, counting the record header.
    QPair<quint32, quint16> addString(QStringView text)
    {
        const bool wide = needsWideChars(text);
        const int unit = wide ? 2 : 1;
        const int first = (wide && text.size() > 1 && text[0].isHighSurrogate()) ? 4 : unit;
        // FreeXL reads a string continued once, not twice: a string that would
        // reach into a third record here starts a record of its own when two
        // records then hold it.
        if (room() < 3 + first || (text.size() > unitsInTwoRecords(room(), unit) &&
                                   text.size() <= unitsInTwoRecords(kMaxRecordData, unit)))
            flush();
        const quint16 inRecord = static_cast<quint16>(4 + m_record.size());
        const QPair<quint32, quint16> start(m_streamOffset + static_cast<quint32>(m_out.size()) + inRecord,
                                            inRecord);
        AppendU16(m_record, static_cast<quint16>(text.size()));
        AppendU8(m_record, wide ? 1 : 0);
        qsizetype pos = 0;
        for (;;) {
            qsizetype take = std::min<qsizetype>(text.size() - pos, room() / unit);
            if (take < text.size() - pos && take > 0 && text[pos + take - 1].isHighSurrogate())
                --take;
            appendChars(m_record, text.mid(pos, take), wide);
            pos += take;
            if (pos == text.size())
                break;
            flush();
            AppendU8(m_record, wide ? 1 : 0);
        }
        return start;
    }

    void finish()
    {
        if (!m_record.isEmpty() || m_first)
            flush();
    }

private:
    int room() const { return kMaxRecordData - static_cast<int>(m_record.size()); }

    // Characters surely held by the @p room bytes left here and one CONTINUE
    // record (one unit less in each for a surrogate pair kept whole).
    static qsizetype unitsInTwoRecords(int room, int unit)
    {
        return std::max(0, (room - 3) / unit - 1) + (kMaxRecordData - 1) / unit - 1;
    }

    void flush()
    {
        AppendRecord(m_out, m_first ? kSst : kContinue, m_record);
        m_first = false;
        m_record.clear();
    }

    QByteArray& m_out;
    quint32 m_streamOffset;
    QByteArray m_record;
    bool m_first = true;
};

} // namespace

QByteArray SharedStrings::records(quint32 streamOffset) const
{
    QByteArray out;
    SstLayout layout(out, streamOffset);
    layout.header(m_total, uniqueCount());
    // EXTSST points at every dsst-th string, in at most 128 buckets.
    const quint32 perBucket = std::max<quint32>(8, (uniqueCount() + 127) / 128);
    QByteArray ext;
    AppendU16(ext, static_cast<quint16>(perBucket));
    for (quint32 i = 0; i < uniqueCount(); ++i) {
        const QPair<quint32, quint16> start = layout.addString(textAt(i));
        if (i % perBucket == 0) {
            AppendU32(ext, start.first);
            AppendU16(ext, start.second);
            AppendU16(ext, 0);
        }
    }
    layout.finish();
    AppendRecord(out, kExtSst, ext);
    return out;
}

} // namespace Sheet::Biff8
