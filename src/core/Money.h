#pragma once

#include <QByteArray>
#include <QByteArrayView>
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

/// How an amount is written: with or without thousands separators, with a
/// fixed number of decimals or (-1) as few as the value needs.
struct NumberFormat
{
    bool grouping = false;
    int decimals = -1;

    /// ",0.00" → separators, two decimals; "0.00" → two decimals; "" → as
    /// stored.
    static NumberFormat parse(const QString& displayFormat);
};

/// Writes integer fen, e.g. 123450 with ",0.00" as "1,234.50" (Latin-1);
/// fewer than two decimals round half away from zero.
QByteArray FormatFen(qint64 fen, const NumberFormat& format);

/// Reads a decimal text ("12.5", "-3.456", " 7 ") as fen, rounded half away
/// from zero; nullopt for anything else, for more than 64 characters or
/// beyond 10^16 yuan. The one parser of amounts: Money::parse uses it, and
/// the grids read a million amounts through it.
std::optional<qint64> ParseFen(QByteArrayView text);

/// True for a decimal number as a user types it: an optional sign, digits
/// with at most one point ("12", "-3.5", ".5", "7."); blanks around allowed.
bool IsDecimalText(const QString& text);

/// An amount as the program writes it, two decimals ("45" → "45.00"); a
/// text that is no amount is given back as it is.
QString AmountText(const QString& text);

/// A decimal number written exactly, as a price is stored and shown: no
/// leading zeros, at least two decimals and no trailing zeros past them
/// ("12" → "12.00", "0.1250" → "0.125", "-.5" → "-0.50", "+3" → "3.00").
/// A text that is no decimal number is given back trimmed.
QString ExactDecimalText(const QString& text);

/// The decimal text @p text exactly, as a whole number of 10^-@p decimals
/// (0 to 9): "2.5" with 3 gives 2500, "-0.10" with 2 gives -10. nullopt for
/// a text that is no decimal number, has a digit other than 0 past
/// @p decimals ("0.125" with 2: no amount of whole fen), or reaches 10^18.
std::optional<qint64> ExactUnits(const QString& text, int decimals);

/// quantity × price, both decimal texts, rounded to fen half away from zero.
/// nullopt when either is not a number or the product does not fit.
std::optional<Money> MultiplyAmount(const QString& quantity, const QString& price);
