#pragma once

#include <QString>

#include <optional>

/// Decimal helpers shared by the evaluator and the display formats.
///
/// Amounts arrive as text ("1234.50") and are added as doubles; a double
/// carries about 15 exact decimal digits, so every result is read back at
/// 15 significant digits before it is rounded or compared. That makes
/// 0.1 + 0.2 equal 0.3 and 1.005 round to 1.01, as a person counting fen
/// expects.
namespace report::detail {

enum class Rounding
{
    HalfAwayFromZero, ///< display formats
    HalfEven,         ///< Round() and conversions to integers, as Delphi does
};

/// @p value at 15 significant digits (binary noise removed).
double tidy(double value);

/// The digits of |@p value| rounded to @p decimals places ("1234.50", "0",
/// "12"); @p negative is set when the rounded value is below zero. Empty for
/// infinities and NaN. @p decimals is clamped to 0..30.
QString fixedDigits(double value, int decimals, bool* negative,
                    Rounding rounding = Rounding::HalfAwayFromZero);

/// @p value rounded to a whole number; nullopt beyond the 64-bit range.
std::optional<qint64> roundToInteger(double value, Rounding rounding = Rounding::HalfEven);

/// "1234567.5" -> "1,234,567.5" with @p separator between groups of three
/// digits of the integer part.
QString groupThousands(const QString& digits, QChar separator);

/// Reads a plain decimal number: optional sign, digits, optional '.' and
/// digits, optional exponent; blanks around it are allowed. No thousands
/// separators, no "inf"/"nan". nullopt for anything else or out of range.
std::optional<double> parseNumber(const QString& text);

/// The shortest text of a number: whole numbers without decimals, others
/// with up to 15 significant digits ("0.3", "1234.5", "1E20").
QString shortestText(double value);

} // namespace report::detail
