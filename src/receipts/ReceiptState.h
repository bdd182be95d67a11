#pragma once

#include "data/SqlHelpers.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

/// What a stored document is. Its state is kept as text in the column
/// Status of tb_ReceiptMain; ReceiptStateFromStatus reads it and
/// StatusOfReceiptState writes it, and nothing else spells those texts.
enum class ReceiptState
{
    Issued,     ///< a receipt as it was saved: the money was taken
    Void,       ///< voided (作废): the payment never happened
    RefundSlip, ///< money paid back (退费), its amounts kept as paid back
};

/// The state a stored Status text names: "" an issued receipt, "作废" a
/// void one, "退费" a refund slip. nullopt for a text this program never
/// writes: such a row counts in no money, and is not corrected or voided.
std::optional<ReceiptState> ReceiptStateFromStatus(QStringView status);

/// The Status text that stores @p state.
QString StatusOfReceiptState(ReceiptState state);

/// The one rule of what counts in money, with its sign: each stored amount
/// of a document counts times this factor. An issued receipt 1; a refund
/// slip -1 (its amounts are kept positive, as paid back, and are taken off:
/// every sum, footer and statistic takes them through this factor, the
/// grids through their row weight); a void document 0, nothing.
int MoneySign(ReceiptState state);

/// Whether a document's amounts count in money at all (MoneySign not 0).
bool CountsInMoney(ReceiptState state);

/// MoneySign of the state a Status text in UTF-8 (as the grids keep it)
/// names; 0 for a text that names none.
int MoneySignOfStatus(QByteArrayView utf8Status);
/// Whether that state counts in money (MoneySignOfStatus not 0).
bool StatusCountsInMoney(QByteArrayView utf8Status);

/// A condition for a where clause with its bound values.
struct SqlCondition
{
    QString sql;
    SqlParams params;
};

/// "The document counts in money" on the receipts of table alias @p alias
/// ("m" gives "m.Status in (?, ?)" with the Status texts of the states that
/// count, "" the bare column). An alias that is no plain identifier is never
/// put into the statement: the condition then holds for no row.
SqlCondition CountsInMoneyCondition(const QString& alias);
