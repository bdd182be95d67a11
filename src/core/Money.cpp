#include "core/Money.h"

#include <QList>

namespace {

/// A decimal number held exactly as its digits: value = digits × 10^-scale.
struct Decimal
{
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
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        d.negative = t[i] == QLatin1Char('-');
        ++i;
    }
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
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
    QList<int> acc(a.digits.size() + b.digits.size(), 0); // least significant first
    for (qsizetype i = 0; i < a.digits.size(); ++i) {
        const int x = a.digits[a.digits.size() - 1 - i];
        for (qsizetype j = 0; j < b.digits.size(); ++j)
            acc[i + j] += x * b.digits[b.digits.size() - 1 - j];
    }
    for (qsizetype k = 0; k + 1 < acc.size(); ++k) {
        acc[k + 1] += acc[k] / 10;
        acc[k] %= 10;
    }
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
    qint64 fen = 0;
    for (qsizetype k = 0; k < fenDigits; ++k) {
        const int digit = k < d.digits.size() ? d.digits[k] : 0;
        if (fen > (kMaxFen - digit) / 10)
            return std::nullopt;
        fen = fen * 10 + digit;
    }
    if (fenDigits >= 0 && fenDigits < d.digits.size() && d.digits[fenDigits] >= 5)
        ++fen;
    if (fen > kMaxFen)
        return std::nullopt;
    return d.negative ? -fen : fen;
}

QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

QString formatFen(qint64 fen, bool grouped)
{
    const quint64 magnitude = fen < 0 ? 0 - static_cast<quint64>(fen) : static_cast<quint64>(fen);
    const QString yuan = QString::number(magnitude / 100);
    const QString cents = QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return (fen < 0 ? QStringLiteral("-") : QString()) + (grouped ? groupThousands(yuan) : yuan) +
           QLatin1Char('.') + cents;
}

} // namespace

std::optional<Money> Money::parse(const QString& text)
{
    const std::optional<Decimal> d = parseDecimal(text);
    if (!d)
        return std::nullopt;
    const std::optional<qint64> fen = toFen(*d);
    if (!fen)
        return std::nullopt;
    return Money(*fen);
}

QString Money::toText() const
{
    return formatFen(m_fen, false);
}

QString Money::toDisplay() const
{
    return formatFen(m_fen, true);
}

std::optional<Money> MultiplyAmount(const QString& quantity, const QString& price)
{
    const std::optional<Decimal> q = parseDecimal(quantity);
    const std::optional<Decimal> p = parseDecimal(price);
    if (!q || !p)
        return std::nullopt;
    const std::optional<qint64> fen = toFen(multiply(*q, *p));
    if (!fen)
        return std::nullopt;
    return Money::fromFen(*fen);
}
