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

/// The amount a correction keeps: the stored amount of @p loaded (the line
/// as it was stored, at the same place) when the line's quantity and price
/// are still those stored (compared as numbers: "2" and "2.00" agree) and
/// that amount is a number; nullopt otherwise, when the amount is quantity ×
/// price. A correction so changes no amount nobody touched, also on lines
/// stored with a price rounded to fen (100 × 0.13 stored as 12.50).
std::optional<Money> KeptAmount(const QString& num, const QString& price, const ReceiptLine* loaded);

/// Checks a draft before anything is written and computes what is stored.
///
/// A line is stored when it has an amount, or a quantity and a price; its
/// quantity and price must then be numbers and its amount is quantity ×
/// price rounded to fen (the amount text of the draft is not trusted),
/// except that with @p loaded (a correction: the lines as they were
/// stored) a line keeps its KeptAmount. The price is stored as exactly as
/// it was typed (ExactDecimalText: 0.125 stays 0.125), so the amount can
/// always be computed again from what is stored. Lines with neither are
/// skipped, whatever else they hold. The total is the sum of the stored
/// lines; without any it is the draft's total text. Refused: a line whose
/// quantity or price is not a number, an amount or a total of 10^13 yuan
/// or more, a negative total, a receipt date that is not "yyyy-MM-dd
/// HH:mm:ss". On refusal @p outcome gets the message (and the 1-based
/// line) and false is returned.
bool CheckReceipt(const ReceiptDraft& draft, CheckedReceipt* checked, SaveOutcome* outcome,
                  const QList<ReceiptLine>* loaded = nullptr);
