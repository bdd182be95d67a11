#pragma once

#include "core/Money.h"

#include <QString>
#include <QStringList>

/// The amount in yuan spelt in Chinese capital numerals ("壹佰贰拾元整"):
/// a negative amount (a refund) as "负" and the capitals of its size
/// ("负壹拾贰元伍角"), "" for zero, and "金额过大，不能转换为大写" for
/// 10^13 yuan or more of either sign (fifteen places of fen hold no more).
/// A receipt's total is never negative: ReceiptCheck refuses one before.
QString MoneyToChinese(const Money& amount);
/// The same for a floating-point amount, taken as the shortest decimal that
/// reads back as it (1.005 is 1.005 yuan) and rounded to fen half away from
/// zero.
QString MoneyToChinese(double yuan);

/// The character at @p position counted from the right end of @p text,
/// starting at 1; "￥" just left of the text (position = length + 1); ""
/// further left and for positions below 1.
QString DigitAtPosition(const QString& text, int position);

/// The nine boxes of a line amount, SubTotal9 first (millions) down to
/// SubTotal1 (fen), taken from the amount's two-decimal text: one digit per
/// place, "￥" left of the highest digit (a minus sign takes a box).
QStringList SubTotalBoxes(const Money& amount);

/// The nine boxes of a total, TotalBig9 first (millions) down to TotalBig1
/// (fen): one capital digit per place, "零" for zero places below the
/// highest digit, "" above it (all nine "" for zero; digits above the
/// millions have no box). Sets @p ok to false (and gives nine empty boxes)
/// when the amount is negative or 10^13 yuan or more.
QStringList TotalBigBoxes(const Money& amount, bool* ok = nullptr);

/// False for amounts of 10^13 yuan and more (either sign), which cannot be
/// spelt; MoneyToChinese refuses them.
bool AmountInRange(const Money& amount);
