#include "core/Pinyin.h"

#include <QStringEncoder>

#include <array>

namespace {

struct InitialRange
{
    quint16 first;
    quint16 last;
    char letter;
};

// The first-level characters of GB2312 are ordered by pinyin, so the code
// of a character tells the first letter of its reading.
constexpr InitialRange kRanges[] = {
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
    {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
    {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
    {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
    {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
};

char initialOf(quint16 code)
{
    for (const InitialRange& range : kRanges) {
        if (code >= range.first && code <= range.last)
            return range.letter;
    }
    return 0;
}

constexpr char kKeep = 0;
constexpr char kUnknown = '?';

// What each character of the basic plane becomes: its letter, kKeep, or
// kUnknown when code page 936 cannot represent it. Built once, from one
// encoding of the whole plane where it splits cleanly. Names are searched by
// their initials over and over, and a table look-up per character keeps
// that cheap.
using PlaneTable = std::array<char, 0x10000>;

char entryFor(QChar ch, QByteArrayView code)
{
    if (code.size() == 2)
        return initialOf(static_cast<quint16>((static_cast<uchar>(code[0]) << 8) | static_cast<uchar>(code[1])));
    return code == "?" && ch != u'?' ? kUnknown : kKeep;
}

// Reads the codes of the whole plane from one encoding of it: in code page
// 936 a byte from 0x81 to 0xFE leads a two-byte code and any other byte
// stands alone. False when the output does not split that way.
bool readPlane(const QString& plane, const QByteArray& bytes, PlaneTable& table)
{
    qsizetype at = 0;
    for (const QChar ch : plane) {
        const auto lead = at < bytes.size() ? static_cast<uchar>(bytes[at]) : 0;
        const qsizetype length = lead >= 0x81 && lead <= 0xFE ? 2 : 1;
        if (at + length > bytes.size())
            return false;
        table[ch.unicode()] = entryFor(ch, QByteArrayView(bytes.constData() + at, length));
        at += length;
    }
    return at == bytes.size();
}

PlaneTable buildPlaneTable()
{
    PlaneTable table{};
    QString plane;
    plane.reserve(0x10000);
    for (uint u = 0x80; u < 0x10000; ++u) {
        if (u < 0xD800 || u > 0xDFFF)
            plane += QChar(char16_t(u));
    }
    QStringEncoder encoder("CP936", QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return table; // no code page 936: every character stays as it is
    // The first and last first-level characters (啊 B0A1, 座 D7F9) and one
    // between confirm the split.
    if (readPlane(plane, encoder.encode(plane), table) && table[0x554A] == 'A' && table[0x5EA7] == 'Z' &&
        table[0x5F20] == 'Z')
        return table;
    // An encoder that splits otherwise: one character at a time.
    for (const QChar ch : std::as_const(plane))
        table[ch.unicode()] = entryFor(ch, QByteArray(encoder.encode(QStringView(&ch, 1))));
    return table;
}

const PlaneTable& planeTable()
{
    static const PlaneTable table = buildPlaneTable();
    return table;
}

// Characters outside the basic plane (emoji, rare characters) are few: each
// is encoded on its own. None has a first-level code.
QString outsidePlane(QStringView character)
{
    QStringEncoder encoder("CP936", QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.isValid() ? encoder.encode(character) : QByteArray();
    return bytes == "?" ? QStringLiteral("?") : character.toString();
}

} // namespace

QString GetPinyinInitials(const QString& text)
{
    const PlaneTable& table = planeTable();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar ch = text[i];
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += outsidePlane(QStringView(text).mid(i, 2));
            i += 2;
            continue;
        }
        ++i;
        if (ch.isSurrogate()) {
            out += QLatin1Char(kUnknown);
            continue;
        }
        const char mapped = table[ch.unicode()];
        if (mapped == kKeep)
            out += ch;
        else
            out += QLatin1Char(mapped);
    }
    return out;
}

bool IsInitialsText(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x80 || !ch.isLetterOrNumber())
            return false;
    }
    return true;
}
