#include "grid/GridFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Inserts ',' every three digits of the integer part of a plain decimal text.
QByteArray groupThousands(const QByteArray& plain)
{
    const bool negative = plain.startsWith('-');
    const int begin = negative ? 1 : 0;
    int end = plain.indexOf('.');
    if (end < 0)
        end = plain.size();
    QByteArray out;
    out.reserve(plain.size() + (end - begin) / 3 + 1);
    if (negative)
        out.append('-');
    for (int i = begin; i < end; ++i) {
        if (i > begin && (end - i) % 3 == 0)
            out.append(',');
        out.append(plain.at(i));
    }
    out.append(plain.constData() + end, plain.size() - end);
    return out;
}

} // namespace

GridNumberFormat GridNumberFormat::parse(const QString& displayFormat)
{
    GridNumberFormat f;
    if (displayFormat.isEmpty())
        return f;
    f.grouping = displayFormat.contains(QLatin1Char(','));
    const int dot = displayFormat.indexOf(QLatin1Char('.'));
    f.decimals = 0;
    if (dot >= 0) {
        for (int i = dot + 1; i < displayFormat.size() && displayFormat.at(i) == QLatin1Char('0'); ++i)
            ++f.decimals;
    }
    return f;
}

// Written backwards into a small buffer: amounts are formatted once per
// distinct value while a million rows load.
QByteArray FormatFen(qint64 fen, const GridNumberFormat& format)
{
    if (format.decimals == 0 || format.decimals == 1)
        return FormatNumber(double(fen) / 100.0, format);
    const bool negative = fen < 0;
    // The magnitude as unsigned, so that the smallest qint64 survives.
    quint64 whole = negative ? quint64(0) - quint64(fen) : quint64(fen);
    const int cents = int(whole % 100);
    whole /= 100;
    char buffer[64];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    if (format.decimals < 0) {
        if (cents % 10)
            *--p = char('0' + cents % 10);
        if (cents)
            *--p = char('0' + cents / 10);
        if (cents)
            *--p = '.';
    } else {
        for (int extra = std::min(format.decimals, 20) - 2; extra > 0; --extra)
            *--p = '0';
        *--p = char('0' + cents % 10);
        *--p = char('0' + cents / 10);
        *--p = '.';
    }
    int digits = 0;
    do {
        if (format.grouping && digits > 0 && digits % 3 == 0)
            *--p = ',';
        *--p = char('0' + whole % 10);
        whole /= 10;
        ++digits;
    } while (whole);
    if (negative)
        *--p = '-';
    return QByteArray(p, end - p);
}

QByteArray FormatInteger(qint64 value, const GridNumberFormat& format)
{
    QByteArray plain = QByteArray::number(value);
    if (format.decimals > 0)
        plain += '.' + QByteArray(format.decimals, '0');
    return format.grouping ? groupThousands(plain) : plain;
}

QByteArray FormatNumber(double value, const GridNumberFormat& format)
{
    if (!std::isfinite(value))
        return QByteArray();
    char buffer[64];
    if (format.decimals < 0)
        std::snprintf(buffer, sizeof buffer, "%.15g", value);
    else
        std::snprintf(buffer, sizeof buffer, "%.*f", format.decimals, value);
    QByteArray plain(buffer);
    if (plain == "-0" || (plain.startsWith("-0.") && plain.count('0') == plain.size() - 2))
        plain.remove(0, 1);
    if (plain.contains('e'))
        return plain;
    return format.grouping ? groupThousands(plain) : plain;
}

std::optional<qint64> ParseFen(QByteArrayView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text = text.sliced(1);
    }
    qint64 whole = 0;
    int fraction = 0; // hundredths and thousandths digit, scaled
    int fractionDigits = 0;
    bool seenDigit = false;
    bool seenDot = false;
    int roundDigit = 0;
    for (char c : text) {
        if (c == '.' && !seenDot) {
            seenDot = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        seenDigit = true;
        const int d = c - '0';
        if (!seenDot) {
            if (whole > (std::numeric_limits<qint64>::max() / 100 - 9) / 10)
                return std::nullopt;
            whole = whole * 10 + d;
        } else if (fractionDigits < 2) {
            fraction = fraction * 10 + d;
            ++fractionDigits;
        } else if (fractionDigits == 2) {
            roundDigit = d;
            ++fractionDigits;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    while (fractionDigits < 2) {
        fraction *= 10;
        ++fractionDigits;
    }
    qint64 fen = whole * 100 + fraction + (roundDigit >= 5 ? 1 : 0);
    return negative ? -fen : fen;
}

qint64 FenFromDouble(double yuan)
{
    return qint64(std::llround(yuan * 100.0));
}
