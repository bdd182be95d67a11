#include "core/Pinyin.h"

#include <QStringEncoder>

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

} // namespace

QString GetPinyinInitials(const QString& text)
{
    // Code page 936 (GBK as Windows has it). Qt reaches it through ICU; a
    // character it cannot represent comes out as "?".
    QStringEncoder encoder("CP936", QStringConverter::Flag::Stateless);
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView character = QStringView(text).mid(i, length);
        i += length;
        const QByteArray bytes = encoder.isValid() ? encoder.encode(character) : QByteArray();
        if (bytes.size() == 2) {
            const auto code =
                static_cast<quint16>((static_cast<uchar>(bytes[0]) << 8) | static_cast<uchar>(bytes[1]));
            if (const char letter = initialOf(code)) {
                out += QLatin1Char(letter);
                continue;
            }
        }
        if (bytes == "?" && character != u"?")
            out += QLatin1Char('?');
        else
            out += character;
    }
    return out;
}
