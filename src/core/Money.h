#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

/// An exact amount of money in fen (1/100 yuan). Money never passes through
/// binary floating point: texts are parsed as decimals and rounded to fen half
/// away from zero (0.125 → 0.13, 1.005 → 1.01, -0.125 → -0.13).
class Money
{
public:
    constexpr Money() = default;
    static constexpr Money fromFen(qint64 fen) { return Money(fen); }

    /// Parses "120", "120.5", "-3.456", " 12.00 " (blanks trimmed; no
    /// thousands separators, no exponent). Empty, "-" or anything else: nullopt.
    static std::optional<Money> parse(const QString& text);

    constexpr qint64 fen() const { return m_fen; }
    constexpr bool isZero() const { return m_fen == 0; }
    constexpr bool isNegative() const { return m_fen < 0; }

    /// Two decimals, no thousands separators: "1234.50", "-0.05".
    QString toText() const;
    /// The display format ",0.00": "1,234.50".
    QString toDisplay() const;

    friend constexpr Money operator+(Money a, Money b) { return Money(a.m_fen + b.m_fen); }
    friend constexpr Money operator-(Money a, Money b) { return Money(a.m_fen - b.m_fen); }
    Money& operator+=(Money other)
    {
        m_fen += other.m_fen;
        return *this;
    }
    friend constexpr bool operator==(Money a, Money b) { return a.m_fen == b.m_fen; }
    friend constexpr auto operator<=>(Money a, Money b) { return a.m_fen <=> b.m_fen; }

private:
    constexpr explicit Money(qint64 fen) : m_fen(fen) {}
    qint64 m_fen = 0;
};

/// quantity × price, both decimal texts, rounded to fen half away from zero.
/// nullopt when either is not a number or the product does not fit.
std::optional<Money> MultiplyAmount(const QString& quantity, const QString& price);
