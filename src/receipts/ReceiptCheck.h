#pragma once

#include "core/Money.h"
#include "receipts/ReceiptStore.h"

#include <QList>
#include <QString>
#include <QStringList>

/// A receipt line as it is stored: checked, amounts exact, boxes filled.
struct CheckedLine
{
    QString Code, Name, ProUnit, Num, Price, SubTotal, Remark;
    QStringList boxes; ///< SubTotal9 … SubTotal1
};

/// What a save writes besides the draft's own texts.
struct CheckedReceipt
{
    QList<CheckedLine> lines; ///< only the lines that are stored, in grid order
    Money total;
    QString totalText;      ///< two decimals
    QString totalBig;       ///< MoneyToChinese of the total
    QStringList totalBoxes; ///< TotalBig9 … TotalBig1
    QString receiptDate;    ///< "yyyy-MM-dd HH:mm:ss"
};

/// Checks a draft before anything is written and computes what is stored.
///
/// A line is stored when it has an amount, or a quantity and a price; its
/// quantity and price must then be numbers and its amount is quantity ×
/// price rounded to fen (the amount text of the draft is not trusted).
/// Lines with neither are skipped, whatever else they hold. The total is
/// the sum of the stored lines; without any it is the draft's total text.
/// Refused: a line whose quantity or price is not a number, an amount or a
/// total of 10^13 yuan or more, a negative total, a receipt date that is
/// not "yyyy-MM-dd HH:mm:ss". On refusal @p outcome gets the message (and
/// the 1-based line) and false is returned.
bool CheckReceipt(const ReceiptDraft& draft, CheckedReceipt* checked, SaveOutcome* outcome);
