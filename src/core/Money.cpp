/*
 * Turns decimal texts into whole fen, and fen back into text, without floating point. Parsing
 * works digit by digit. ParseFen reads amounts directly from bytes. parseDecimal keeps every digit
 * of a number, so that multiply can form an exact quantity × price product before toFen rounds it
 * once. FormatFen writes fen in a NumberFormat, which Money's text methods build directly and
 * callers holding a display format string get from NumberFormat::parse. ExactDecimalText and
 * ExactUnits keep a number exactly instead of rounding it to fen.
 */
#include "core/Money.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace {

/// A decimal number held exactly as its digits: value = digits × 10^-scale.
struct Decimal
{
    // The sign is kept apart from the digits: multiply sets it from the two signs and toFen
    // applies it to the rounded magnitude, so rounding goes away from zero.
    bool negative = false;
    QList<int> digits; ///< most significant first, at least one
    int scale = 0;     ///< number of digits after the decimal point
};

std::optional<Decimal> parseDecimal(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() > 64)
        return std::nullopt; // no amount or quantity is that long; keeps the arithmetic small
    Decimal d;
    int i = 0;
    // Only one leading sign is taken; a second sign, a blank inside or an exponent reaches the
    // final else and is refused.
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        d.negative = t[i] == QLatin1Char('-');
        ++i;
    }
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // A second point fails this test and is refused as a non-digit, so "1.2.3" gives nullopt,
        // while "7." and ".5" are both accepted.
        if (c == QLatin1Char('.') && !point) {
            point = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            d.digits.append(c.unicode() - '0');
            if (point)
                ++d.scale;
        } else {
            return std::nullopt;
        }
    }
    if (d.digits.isEmpty())
        return std::nullopt; // "", "-", "."
    return d;
}

Decimal multiply(const Decimal& a, const Decimal& b)
{
    Decimal r;
    r.negative = a.negative != b.negative;
    r.scale = a.scale + b.scale;
    // Schoolbook multiplication on the digit lists, with the scale the sum of both scales: 2.5 ×
    // 1.2 is 25 × 12 = 300 at scale 2, that is 3.00. With at most 64 digits per factor the column
    // sums stay far inside int.
    QList<int> acc(a.digits.size() + b.digits.size(), 0); // least significant first
    for (qsizetype i = 0; i < a.digits.size(); ++i) {
        const int x = a.digits[a.digits.size() - 1 - i];
        for (qsizetype j = 0; j < b.digits.size(); ++j)
            acc[i + j] += x * b.digits[b.digits.size() - 1 - j];
    }
    // Carries move up one column at a time; the top column never needs one, since an m-digit times
    // an n-digit number has at most m+n digits.
    for (qsizetype k = 0; k + 1 < acc.size(); ++k) {
        acc[k + 1] += acc[k] / 10;
        acc[k] %= 10;
    }
    // Reversed to most significant first, with leading zeros kept: 25 × 12 gives 0,3,0,0, which
    // toFen reads correctly because it counts places from the point.
    for (qsizetype k = acc.size() - 1; k >= 0; --k)
        r.digits.append(acc[k]);
    return r;
}

// Fen never exceed this, so sums of a few amounts cannot overflow either.
constexpr qint64 kMaxFen = 1'000'000'000'000'000'000LL; // 10^18

/// Rounds to whole fen, half away from zero.
std::optional<qint64> toFen(const Decimal& d)
{
    // Digits down to the fen place, then the first digit below decides.
    const qsizetype fenDigits = d.digits.size() - d.scale + 2;
    // For 0.125 (digits 0,1,2,5, scale 3) fenDigits is 3: the loop builds 12 and the digit 5 below
    // rounds it to 13. For 12 (scale 0) fenDigits is 4, and the missing places read as 0, giving
    // 1200.
    qint64 fen = 0;
    for (qsizetype k = 0; k < fenDigits; ++k) {
        const int digit = k < d.digits.size() ? d.digits[k] : 0;
        // Checked before each step, so that fen × 10 + digit never passes kMaxFen.
        if (fen > (kMaxFen - digit) / 10)
            return std::nullopt;
        fen = fen * 10 + digit;
    }
    // Only the digit just below the fen place decides, which is all half away from zero needs:
    // 0.0049 has 4 there and stays 0.
    if (fenDigits >= 0 && fenDigits < d.digits.size() && d.digits[fenDigits] >= 5)
        ++fen;
    // Rounding up can add the one fen that passes the limit.
    if (fen > kMaxFen)
        return std::nullopt;
    return d.negative ? -fen : fen;
}

} // namespace

std::optional<Money> Money::parse(const QString& text)
{
    // Checked before converting, so an overlong text is refused before the Latin-1 copy is made.
    if (text.size() > 64)
        return std::nullopt;
    // Anything outside Latin-1 is no digit, sign or point: it reads as '?'
    // and is refused.
    const std::optional<qint64> fen = ParseFen(text.toLatin1());
    if (!fen)
        return std::nullopt;
    return Money(*fen);
}

QString Money::toText() const
{
    // Two fixed decimals, no grouping: fen -5 gives "-0.05".
    return QString::fromLatin1(FormatFen(m_fen, NumberFormat{false, 2}));
}

QString Money::toDisplay() const
{
    return QString::fromLatin1(FormatFen(m_fen, NumberFormat{true, 2}));
}

bool IsDecimalText(const QString& text)
{
    // Only the form is checked, with no length or size limit, so a text that passes here may still
    // fail Money::parse.
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    return re.match(text.trimmed()).hasMatch();
}

QString AmountText(const QString& text)
{
    const std::optional<Money> money = Money::parse(text);
    // A failed parse returns the text untrimmed, exactly as given.
    return money ? money->toText() : text;
}

NumberFormat NumberFormat::parse(const QString& displayFormat)
{
    NumberFormat f;
    // An empty format keeps the defaults: no separators and decimals -1, as few as the value
    // needs.
    if (displayFormat.isEmpty())
        return f;
    // A comma anywhere turns grouping on; decimals count only the zeros right after the first
    // point, so "0.0#" gives 1 and "#,##0" gives 0 with grouping.
    f.grouping = displayFormat.contains(QLatin1Char(','));
    const qsizetype dot = displayFormat.indexOf(QLatin1Char('.'));
    f.decimals = 0;
    if (dot >= 0) {
        for (qsizetype i = dot + 1; i < displayFormat.size() && displayFormat.at(i) == QLatin1Char('0'); ++i)
            ++f.decimals;
    }
    return f;
}

// Written backwards into a small buffer: amounts are formatted once per
// distinct value while a million rows load.
QByteArray FormatFen(qint64 fen, const NumberFormat& format)
{
    const bool negative = fen < 0;
    // The magnitude as unsigned, so that the smallest qint64 survives.
    quint64 magnitude = negative ? quint64(0) - quint64(fen) : quint64(fen);
    // With 0 or 1 decimals the magnitude is rounded to whole yuan or jiao before splitting: 123450
    // with 0 decimals becomes (123450 + 50) / 100 × 100 = 123500, written 1235.
    if (format.decimals == 0 || format.decimals == 1) {
        const quint64 unit = format.decimals == 0 ? 100 : 10;
        magnitude = (magnitude + unit / 2) / unit * unit; // half away from zero
    }
    const int cents = int(magnitude % 100);
    quint64 whole = magnitude / 100;
    char buffer[64];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    // As few decimals as needed: 123450 writes .5, 123405 writes .05, and whole yuan get no point
    // at all.
    if (format.decimals < 0) {
        if (cents % 10)
            *--p = char('0' + cents % 10);
        if (cents)
            *--p = char('0' + cents / 10);
        if (cents)
            *--p = '.';
    } else if (format.decimals > 0) {
        // More than two decimals pads zeros after the fen digit, capped at 20 so that the 64-byte
        // buffer always holds the text.
        for (int extra = std::min(format.decimals, 20) - 2; extra > 0; --extra)
            *--p = '0';
        // With one decimal the fen digit is already zero after rounding, so it is left out.
        if (format.decimals >= 2)
            *--p = char('0' + cents % 10);
        *--p = char('0' + cents / 10);
        *--p = '.';
    }
    int digits = 0;
    do {
        // A separator goes before every fourth, seventh, … digit counted from the right: 1234567
        // writes 1,234,567.
        if (format.grouping && digits > 0 && digits % 3 == 0)
            *--p = ',';
        *--p = char('0' + whole % 10);
        whole /= 10;
        ++digits;
    } while (whole);
    // A negative amount that rounded to zero is written without a sign: -40 fen with 0 decimals
    // gives 0.
    if (negative && magnitude != 0)
        *--p = '-';
    return QByteArray(p, end - p);
}

std::optional<qint64> ParseFen(QByteArrayView text)
{
    text = text.trimmed();
    if (text.size() > 64)
        return std::nullopt;
    bool negative = false;
    // Only one leading sign is taken; everything after it must be digits with at most one point.
    if (!text.isEmpty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text = text.sliced(1);
    }
    qint64 whole = 0;
    int fraction = 0; // the jiao and fen digits
    int fractionDigits = 0;
    bool seenDigit = false;
    bool seenDot = false;
    // Only the third decimal is kept, to round the fen; later decimals must still be digits but
    // are otherwise ignored.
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
            // Keeps whole at most kMaxFen / 100 yuan, so whole × 100 below cannot overflow; the
            // sum is checked against kMaxFen afterwards.
            if (whole > (kMaxFen / 100 - d) / 10)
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
    // A text with no digit, such as "", "-" or ".", is refused.
    if (!seenDigit)
        return std::nullopt;
    // Scales a short fraction up to fen: "12.5" has fraction 5, which becomes 50.
    while (fractionDigits < 2) {
        fraction *= 10;
        ++fractionDigits;
    }
    // For "1.005": whole 1, fraction 0, round digit 5, giving 101 fen. "-0.125" gives -13.
    const qint64 fen = whole * 100 + fraction + (roundDigit >= 5 ? 1 : 0);
    if (fen > kMaxFen)
        return std::nullopt;
    return negative ? -fen : fen;
}

QString ExactDecimalText(const QString& text)
{
    const std::optional<Decimal> d = parseDecimal(text);
    if (!d)
        return text.trimmed();
    const qsizetype whole = d->digits.size() - d->scale;
    qsizetype first = 0; // leading zeros of the whole part go
    // whole counts the digits before the point, and the loop leaves at least one of them: "007.5"
    // starts at the 7, and "0.5" keeps its 0.
    while (first < whole - 1 && d->digits[first] == 0)
        ++first;
    qsizetype end = d->digits.size(); // trailing zeros past the second decimal go
    while (end - whole > 2 && d->digits[end - 1] == 0)
        --end;
    QString out;
    for (qsizetype k = first; k < whole; ++k)
        out += QChar(u'0' + d->digits[k]);
    // Reached when there are no whole digits, as in ".5".
    if (out.isEmpty())
        out = QStringLiteral("0");
    out += QLatin1Char('.');
    for (qsizetype k = whole; k < end; ++k)
        out += QChar(u'0' + d->digits[k]);
    // Pads to two decimals: "12" gives "12." and then "12.00".
    while (out.size() - out.indexOf(QLatin1Char('.')) - 1 < 2)
        out += QLatin1Char('0');
    // A number whose digits are all zero loses its sign: "-0.0" gives 0.00.
    const bool zero = std::all_of(d->digits.cbegin(), d->digits.cend(), [](int digit) { return digit == 0; });
    return d->negative && !zero ? QLatin1Char('-') + out : out;
}

std::optional<qint64> ExactUnits(const QString& text, int decimals)
{
    const std::optional<Decimal> d = parseDecimal(text);
    // Limiting decimals to 9 keeps the padding loop below to at most nine multiplications by ten.
    if (!d || decimals < 0 || decimals > 9)
        return std::nullopt;
    const qsizetype whole = d->digits.size() - d->scale;
    qint64 units = 0;
    for (qsizetype k = 0; k < d->digits.size(); ++k) {
        const int digit = d->digits[k];
        // Digits beyond the requested places must be zero and are dropped: "0.120" with 2 reads as
        // 12, while "0.125" is refused.
        if (k >= whole + decimals) {
            if (digit != 0)
                return std::nullopt;
            continue;
        }
        // Keeps units at most kMaxFen - 1, so that the result stays below 10^18.
        if (units > (kMaxFen - 1 - digit) / 10)
            return std::nullopt;
        units = units * 10 + digit;
    }
    // Places the text does not write down to.
    for (qsizetype k = d->scale; k < decimals; ++k) {
        // The same bound applies to each added zero.
        if (units > (kMaxFen - 1) / 10)
            return std::nullopt;
        units *= 10;
    }
    return d->negative ? -units : units;
}

std::optional<Money> MultiplyAmount(const QString& quantity, const QString& price)
{
    const std::optional<Decimal> q = parseDecimal(quantity);
    const std::optional<Decimal> p = parseDecimal(price);
    if (!q || !p)
        return std::nullopt;
    // The exact product is rounded only once: quantity 3 × price 0.335 is exactly 1.005, whose
    // digits 0,1,0,0,5 at scale 3 round to 101 fen.
    const std::optional<qint64> fen = toFen(multiply(*q, *p));
    if (!fen)
        return std::nullopt;
    return Money::fromFen(*fen);
}
