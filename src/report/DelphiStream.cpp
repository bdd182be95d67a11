/*
 * Reads and writes the Delphi binary property streams that templates store as hex text. fromHex
 * turns the text into bytes. StreamReader walks name/value pairs, skipping each value by the size
 * its type byte implies and collecting every string it passes. dataSetsFromStream uses the reader
 * to pull DataSet and DataSetName pairs out of the "Datasets" property. The two picture functions
 * handle the fixed 'Data' layout directly: one finds the image file by its leading bytes, the
 * other builds the layout around an image.
 */
#include "DelphiStream.h"

#include <QRegularExpression>
#include <QtEndian>

namespace report::delphi {

namespace {

/// Reads a Delphi property stream: a sequence of (short-string name, value).
class StreamReader
{
public:
    // Keeps a reference, so the byte array must outlive the reader.
    explicit StreamReader(const QByteArray& data) : m_data(data) {}

    bool atEnd() const { return m_pos >= m_data.size(); }
    bool readShortString(QByteArray* out)
    {
        if (m_pos >= m_data.size())
            return false;
        const int len = quint8(m_data[m_pos]);
        // The length byte counts the bytes that follow it. On a truncated string the position
        // stays where it was.
        if (m_pos + 1 + len > m_data.size())
            return false;
        *out = m_data.mid(m_pos + 1, len);
        m_pos += 1 + len;
        return true;
    }
    /// Reads one value; strings it meets (also inside lists) go to @p strings.
    bool readValue(QList<QByteArray>* strings, int depth = 0);

private:
    // Advances by n bytes, optionally copying them. A negative n or one running past the end fails
    // without moving the position.
    bool take(qsizetype n, QByteArray* out = nullptr)
    {
        if (n < 0 || m_pos + n > m_data.size())
            return false;
        if (out)
            *out = m_data.mid(m_pos, n);
        m_pos += n;
        return true;
    }
    bool readU32(quint32* v)
    {
        QByteArray b;
        if (!take(4, &b))
            return false;
        *v = qFromLittleEndian<quint32>(b.constData());
        return true;
    }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

bool StreamReader::readValue(QList<QByteArray>* strings, int depth)
{
    // Capping the depth at 32 bounds the recursion that nested lists cause. After this line the
    // position is past the type byte.
    if (depth > 32 || m_pos >= m_data.size())
        return false;
    const quint8 type = quint8(m_data[m_pos++]);
    QByteArray s;
    quint32 n = 0;
    // Each type byte implies a fixed or length-prefixed payload that is skipped unread. Only
    // string types are kept: 0x06/0x07 with a one-byte length and 0x0C/0x14 with a u32 length.
    // 0x12's length counts two-byte units, and an unknown type fails.
    switch (type) {
    case 0x00: case 0x08: case 0x09: case 0x0D: return true;        // null, false, true, nil
    case 0x02: return take(1);
    case 0x03: return take(2);
    case 0x04: case 0x0F: return take(4);
    case 0x05: return take(10);
    case 0x10: case 0x11: case 0x13: return take(8);
    case 0x06: case 0x07:
        if (!readShortString(&s))
            return false;
        strings->append(s);
        return true;
    case 0x0A: return readU32(&n) && take(qsizetype(n));
    case 0x0C: case 0x14:
        if (!readU32(&n) || !take(qsizetype(n), &s))
            return false;
        strings->append(s);
        return true;
    case 0x12: return readU32(&n) && take(qsizetype(n) * 2);
    case 0x01:  // list: values up to a null
        // Nested values run until a zero byte, which take(1) consumes; without that byte the list
        // fails.
        while (m_pos < m_data.size() && m_data[m_pos] != 0) {
            if (!readValue(strings, depth + 1))
                return false;
        }
        return take(1);
    default: return false;
    }
}

}  // namespace

bool fromHex(const QString& hex, QByteArray* bytes)
{
    // Cleared first, so a false return leaves bytes empty.
    bytes->clear();
    if (hex.size() % 2)
        return false;
    for (const QChar c : hex) {
        // Non-ASCII characters are mapped to 'x', which isxdigit rejects, keeping its argument
        // within the char range. "0a1F" gives two bytes; "abc" fails on its odd length.
        if (!isxdigit(c.unicode() < 128 ? c.unicode() : 'x'))
            return false;
    }
    *bytes = QByteArray::fromHex(hex.toLatin1());
    return true;
}

QList<DataSetRef> dataSetsFromStream(const QByteArray& stream)
{
    QList<DataSetRef> result;
    StreamReader reader(stream);
    static const QRegularExpression attr(QStringLiteral("(DataSet|DataSetName)=\"([^\"]*)\""));
    QByteArray name;
    // Stops at the end, at a truncated name, or at an empty name. A value that cannot be read ends
    // the loop, keeping the refs already found.
    while (!reader.atEnd() && reader.readShortString(&name) && !name.isEmpty()) {
        QList<QByteArray> strings;
        // Every property's value is read, even ones that are skipped, so the position moves past
        // it.
        if (!reader.readValue(&strings))
            break;
        if (name != "Datasets")
            continue;
        for (const QByteArray& s : strings) {
            DataSetRef ref;
            auto it = attr.globalMatch(QString::fromUtf8(s));
            while (it.hasNext()) {
                const auto m = it.next();
                (m.captured(1) == QLatin1String("DataSet") ? ref.dataSet : ref.name) = m.captured(2);
            }
            if (!ref.name.isEmpty())
                result.append(ref);
        }
    }
    return result;
}

QByteArray imageFromPictureStream(const QByteArray& stream)
{
    // 04 'Data' 0A <u32 length> <short-string class name> <payload>
    static const QList<QByteArray> magics{QByteArray("\xFF\xD8\xFF", 3), QByteArray("\x89PNG", 4),
                                          QByteArray("GIF8", 4), QByteArray("BM", 2)};
    // Offset of the class-name length byte: one type byte, the four letters "Data", one type byte,
    // then the u32 length.
    const qsizetype start = 1 + 4 + 1 + 4;
    // Requiring size > start keeps stream[start] in range.
    if (stream.size() <= start || !stream.startsWith(QByteArray("\x04" "Data\x0A", 6)))
        return {};
    const int classLen = quint8(stream[start]);
    const qsizetype payload = start + 1 + classLen;
    // The class decides whether a u32 size precedes the file; sniffing covers both.
    for (qsizetype at : {payload, payload + 4}) {
        for (const QByteArray& magic : magics) {
            if (at < stream.size() && stream.mid(at, magic.size()) == magic)
                return stream.mid(at);
        }
    }
    return {};
}

QByteArray pictureStreamFromImage(const QByteArray& image)
{
    // A PNG is labelled TPNGObject with no size prefix. Any other data is labelled TJPEGImage and
    // gets a little-endian u32 size before the file.
    const bool png = image.startsWith("\x89PNG");
    const QByteArray cls = png ? QByteArray("TPNGObject") : QByteArray("TJPEGImage");
    QByteArray body;
    body.append(char(cls.size())).append(cls);
    if (!png) {
        char size[4];
        qToLittleEndian<quint32>(quint32(image.size()), size);
        body.append(size, 4);
    }
    body.append(image);
    QByteArray out("\x04" "Data\x0A", 6);
    char len[4];
    // The outer length counts the class-name byte, the name, the optional size and the image.
    qToLittleEndian<quint32>(quint32(body.size()), len);
    out.append(len, 4).append(body);
    return out;
}

}  // namespace report::delphi
