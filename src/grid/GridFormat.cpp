/*
 * Formats grid numbers as byte text. Integers and doubles become plain decimal text, with an
 * optional fixed count of decimals, and then optionally get thousands separators. FenFromDouble
 * turns yuan into fen by multiplying by 100 and rounding.
 */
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
        // A comma goes before each digit that still has a multiple of three digits after it. For
        // -1234567.5 the digits are 1234567, commas go before 2 and 5, and the result is
        // -1,234,567.5.
        if (i > begin && (end - i) % 3 == 0)
            out.append(',');
        out.append(plain.at(i));
    }
    out.append(plain.constData() + end, plain.size() - end);
    return out;
}

} // namespace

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
    // A negative value that prints as zero loses its sign. For example, -0.001 with two decimals
    // prints "-0.00" (size 5, three zeros), which becomes "0.00".
    if (plain == "-0" || (plain.startsWith("-0.") && plain.count('0') == plain.size() - 2))
        plain.remove(0, 1);
    // Exponent forms from %.15g are returned ungrouped.
    if (plain.contains('e'))
        return plain;
    return format.grouping ? groupThousands(plain) : plain;
}

qint64 FenFromDouble(double yuan)
{
    return qint64(std::llround(yuan * 100.0));
}
