/*
 * Decimal arithmetic on doubles by way of their 15-significant-digit text. decompose turns a value
 * into a digit string and a power of ten, roundOff cuts that string at a chosen place with the
 * chosen rounding, and fixedDigits lays the result out with a decimal point. roundToInteger builds
 * on fixedDigits, and tidy and shortestText read values at the same 15 digits. parseNumber accepts
 * only a plain ASCII decimal form before handing it to strtod.
 */
#include "report/ExprNumber.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace report::detail {

namespace {

/// |value| as 15 significant digits and the power of ten of the last one:
/// |value| = digits × 10^scale.
bool decompose(double value, QByteArray* digits, int* scale)
{
    // Example: 1234.5 prints as "1.23450000000000e+03", giving the digits "123450000000000" and
    // scale 3 - 14 = -11, since 123450000000000 × 10^-11 = 1234.5.
    if (!std::isfinite(value))
        return false;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    const char* e = std::strchr(buf, 'e');
    if (!e)
        return false;
    const int exponent = std::atoi(e + 1);
    digits->clear();
    for (const char* p = buf; p < e; ++p) {
        if (*p >= '0' && *p <= '9')
            digits->append(*p);
    }
    *scale = exponent - 14;
    return true;
}

/// Adds one to a string of decimal digits ("199" -> "200", "" -> "1").
void increment(QByteArray* digits)
{
    int i = int(digits->size()) - 1;
    while (i >= 0 && (*digits)[i] == '9') {
        (*digits)[i] = '0';
        --i;
    }
    if (i < 0)
        digits->prepend('1');
    else
        (*digits)[i] = char((*digits)[i] + 1);
}

/// Drops the last @p drop digits of @p digits, rounding what remains.
QByteArray roundOff(const QByteArray& digits, int drop, Rounding rounding)
{
    // drop ≤ 0 means the wanted precision is finer than the digits, so zeros are appended. When
    // every digit falls below the kept place, the first dropped digit is an implied 0 and the
    // result is "0". When drop equals the size, head is empty and rounding up gives "1".
    if (drop <= 0)
        return digits + QByteArray(-drop, '0');
    if (drop > digits.size())
        return QByteArray("0");
    QByteArray head = digits.left(digits.size() - drop);
    const char next = digits[digits.size() - drop];
    bool up = next > '5' || (next == '5' && rounding == Rounding::HalfAwayFromZero);
    // Half-even applies only at an exact half, with all later digits zero: "25" dropping one digit
    // gives "2", and "35" gives "4".
    if (next == '5' && rounding == Rounding::HalfEven) {
        const bool restZero = digits.mid(digits.size() - drop + 1).count('0') == drop - 1;
        const bool lastOdd = !head.isEmpty() && ((head.back() - '0') % 2 == 1);
        up = !restZero || lastOdd;
    }
    if (up)
        increment(&head);
    return head.isEmpty() ? QByteArray("0") : head;
}

} // namespace

double tidy(double value)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    return std::strtod(buf, nullptr);
}

QString fixedDigits(double value, int decimals, bool* negative, Rounding rounding)
{
    decimals = qBound(0, decimals, 30);
    QByteArray digits;
    int scale = 0;
    if (negative)
        *negative = false;
    if (!decompose(value, &digits, &scale))
        return {};
    // Example: 1234.5 at 2 decimals drops 9 of the 15 digits, keeps "123450" and gives the text
    // "1234.50".
    QByteArray units = roundOff(digits, -decimals - scale, rounding);
    // Leading zeros arise when the value is 0, whose digits are all zeros.
    while (units.size() > 1 && units.front() == '0')
        units.remove(0, 1);
    // A value that rounds to zero reports no sign: -0.001 at 2 decimals gives "0.00" and negative
    // false.
    if (negative)
        *negative = value < 0 && units != "0";
    // Padding keeps one digit before the point: "5" at 2 decimals becomes "005", then "0.05".
    if (units.size() <= decimals)
        units.prepend(QByteArray(decimals - units.size() + 1, '0'));
    QString text = QString::fromLatin1(units);
    if (decimals > 0)
        text.insert(text.size() - decimals, QLatin1Char('.'));
    return text;
}

std::optional<qint64> roundToInteger(double value, Rounding rounding)
{
    bool negative = false;
    const QString digits = fixedDigits(value, 0, &negative, rounding);
    // Eighteen digits always fit in a qint64; longer results are refused.
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    const qint64 magnitude = digits.toLongLong();
    return negative ? -magnitude : magnitude;
}

QString groupThousands(const QString& digits, QChar separator)
{
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    qsizetype intEnd = point < 0 ? digits.size() : point;
    QString out = digits;
    // Inserts from right to left, so the indexes still to come stay valid.
    for (qsizetype i = intEnd - 3; i > 0; i -= 3)
        out.insert(i, separator);
    return out;
}

std::optional<double> parseNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    // isDigit also accepts digits of other scripts, so the ASCII check keeps strtod's input plain.
    // ".5" and "5." pass, but "." alone has no digits and fails.
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && t[i].unicode() < 128 && t[i].isDigit()) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        const qsizetype start = i;
        while (i < n && t[i].unicode() < 128 && t[i].isDigit())
            ++i;
        if (i == start)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    const double v = std::strtod(t.toLatin1().constData(), nullptr);
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

QString shortestText(double value)
{
    if (!std::isfinite(value))
        return {};
    const double v = tidy(value);
    // Whole numbers below 1e15 print without decimals. Others use 'g' with 15 digits and a capital
    // E: 1e20 gives "1E20" and 1e-5 gives "1E-05".
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'g', 15);
    return s.replace(QLatin1String("e+"), QLatin1String("E")).replace(QLatin1Char('e'), QLatin1Char('E'));
}

} // namespace report::detail
