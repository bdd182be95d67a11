/*
 * Turns a text into hexadecimal and back with a chained shift and XOR. Each character is added to
 * an offset modulo 255 and XORed with the next key character, the key repeating. The result gives
 * two output digits and also becomes the next character's offset. The first offset is random and
 * is written as the leading two digits, so the same text encrypts differently each time.
 * Decryption walks the same chain, using each encrypted value rather than the recovered character
 * as the next offset.
 */
#include "data/Cipher.h"

#include "CipherKey.h"

#include <QRandomGenerator>

namespace {

QString effectiveKey(const QString& key)
{
    return key.isEmpty() ? QString::fromLatin1(kBuiltInCipherKey) : key;
}

// Strict: only 0-9, A-F, a-f (no signs, no blanks).
bool parseHex(const QString& digits, int* value)
{
    int v = 0;
    for (const QChar c : digits) {
        const int d = c.isDigit() && c.unicode() < 128                   ? c.unicode() - '0'
                      : (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ? c.unicode() - 'a' + 10
                      : (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ? c.unicode() - 'A' + 10
                                                                         : -1;
        if (d < 0)
            return false;
        v = v * 16 + d;
    }
    *value = v;
    return !digits.isEmpty();
}

void badDigits(const QString& digits, QString* error)
{
    if (error)
        *error = QStringLiteral("'%1' 不是有效的十六进制数").arg(digits);
}

QString hex2(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString EncryptString(const QString& text, const QString& key)
{
    const QString k = effectiveKey(key);
    int offset = static_cast<int>(QRandomGenerator::global()->bounded(256));
    QString out = hex2(offset);
    out.reserve(2 + 2 * text.size());
    int keyPos = 0;
    for (const QChar c : text) {
        // Example: 'A' (65) after offset 200 gives (65 + 200) % 255 = 10 before the XOR.
        int value = (c.unicode() + offset) % 255;
        value ^= k.at(keyPos).unicode();
        out += hex2(value);
        offset = value;
        keyPos = (keyPos + 1) % k.size();
    }
    return out;
}

QString DecryptString(const QString& text, const QString& key, QString* error)
{
    if (error)
        error->clear();
    if (text.size() <= 2)
        return QString();
    const QString k = effectiveKey(key);
    int offset = 0;
    if (!parseHex(text.left(2), &offset)) {
        badDigits(text.left(2), error);
        return QString();
    }
    QString out;
    int keyPos = 0;
    for (qsizetype pos = 2; pos < text.size(); pos += 2) {
        const QString pair = text.mid(pos, 2);
        int value = 0;
        if (!parseHex(pair, &value)) {
            badDigits(pair, error);
            return QString();
        }
        int t = value ^ k.at(keyPos).unicode();
        // Undoes the modulo. A value no greater than the offset means the sum wrapped: offset 200
        // and t 10 give 255 + 10 − 200 = 65, the 'A' above.
        t = t <= offset ? 255 + t - offset : t - offset;
        out += QChar(static_cast<char16_t>(t));
        offset = value;
        keyPos = (keyPos + 1) % k.size();
    }
    return out;
}
