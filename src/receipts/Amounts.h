#pragma once

#include "receipts/Money.h"

#include <QString>
#include <QStringList>

/// The amount in yuan spelt in Chinese capital numerals ("壹佰贰拾元整"):
/// "不能为负数" for a negative amount, "" for zero.
QString MoneyToChinese(const Money& amount);
/// The same for a floating-point amount (rounded to fen first).
QString MoneyToChinese(double yuan);

/// The character at @p position counted from the right end of @p text,
/// starting at 1; "" when the position lies outside the text.
QString DigitAtPosition(const QString& text, int position);

/// The nine boxes of a line amount, SubTotal9 first (highest place) down to
/// SubTotal1 (fen), taken from the amount's text.
QStringList SubTotalBoxes(const Money& amount);

/// The nine boxes of a total, TotalBig9 first (millions) down to TotalBig1
/// (fen): one capital digit per place, "零" for zero places below the
/// highest digit, "" above it. Sets @p ok to false (and gives nine empty
/// boxes) when the amount is negative or too large for the boxes.
QStringList TotalBigBoxes(const Money& amount, bool* ok = nullptr);

/// Amounts of 10^13 yuan and more cannot be spelt; MoneyToChinese refuses them.
bool AmountInRange(const Money& amount);
