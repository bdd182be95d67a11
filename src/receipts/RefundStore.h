#pragma once

#include "core/Money.h"
#include "data/Records.h"
#include "data/WriteAttempts.h"
#include "receipts/ReceiptState.h"
#include "receipts/ReceiptStore.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

/// Money paid back (退费): a refund slip pays back part or all of the lines
/// of one stored receipt. It has its own number from its own scheme
/// (NumberSeries::Refunds), keeps the receipt's number, the student, the
/// payment type it was paid back by, the reason, its lines and total (kept
/// positive, as paid back: ReceiptState::RefundSlip takes them off in every
/// sum), who made it and when. A slip is voided, never corrected; a receipt
/// with slips in force is neither voided nor corrected. Each refund and each
/// void of one leaves a row in the receipt's log.
namespace RefundStore {

/// One line of a receipt as refunds see it.
struct RefundableLine
{
    int lineIndex = 0; ///< the line's "index" on the receipt
    QString code, name, proUnit;
    QString num;         ///< the quantity sold as stored ("" when the line has none)
    QString price;       ///< as stored
    Money paid;          ///< the line's amount
    Money refunded;      ///< paid back by the slips in force
    QString refundedNum; ///< the quantity paid back by them, exactly ("" for none)

    Money refundable() const { return paid - refunded; }
};

/// A stored receipt with what is paid back of each line.
struct RefundableReceipt
{
    QString receiptNo; ///< as stored
    std::optional<ReceiptState> state;
    QString school, grade, studentName, paytype;
    QList<RefundableLine> lines; ///< in the receipt's order
    Money paid, refunded;
};

/// The receipt @p receiptNo (without letter case) with its lines: paid,
/// paid back over every refund slip that is not void, still refundable.
/// nullopt when it is not stored, or with the reason in @p error when a
/// query failed.
std::optional<RefundableReceipt> Refundable(const QString& receiptNo, QString* error = nullptr);

/// What one line of the receipt gives back: a quantity, an amount, or both
/// (texts as typed). Without an amount, the quantity times the line's price
/// is paid back; without a quantity, only the amount (no quantity counts
/// as returned).
struct RefundLineDraft
{
    int lineIndex = 0;
    QString num;
    QString amount;
};

struct RefundDraft
{
    QString receiptNo;
    QString paytype; ///< how the money goes back
    QString reason;
    QList<RefundLineDraft> lines; ///< lines with neither quantity nor amount are left out
};

/// Stores a refund slip of @p draft for @p actor in one transaction: the
/// slip, its lines, the next number of the refund scheme (the counter moves
/// on) and a "退费" row in the receipt's log. Refused, with nothing stored
/// (outcome.notice, outcome.badLine the receipt's line index): an actor who
/// may not refund, an empty reason or payment type, no line to pay back, a
/// line the receipt does not have or named twice, a quantity or amount that
/// is no number, has more decimals than it may (amounts two), is zero or
/// negative, or exceeds what is still refundable of the line (over all
/// earlier slips in force); a receipt that is not stored, is void or not an
/// issued receipt (also when another desk voided it meanwhile: it is read
/// again under its lock). Waits for other desks as ReceiptStore's saves do;
/// outcome.receiptNo is the slip's number.
SaveOutcome SaveRefund(const RefundDraft& draft, const TUser& actor, const Db::WritePatience& patience = {});

/// Voids the refund slip @p refundNo for @p actor with @p reason: its
/// amount becomes refundable again; logged on the receipt. False with the
/// reason in @p error: an actor who may not, an empty reason, a slip that
/// is not stored or already void, a failed statement.
bool VoidRefund(const QString& refundNo, const QString& reason, const TUser& actor, QString* error);

/// Whether receipt @p receiptNo has a refund slip in force, on @p db
/// inside the caller's transaction; nullopt with @p error when the
/// question failed.
std::optional<bool> HasRefunds(QSqlDatabase db, const QString& receiptNo, QString* error);
/// The same on this thread's connection; false also when it failed.
bool HasRefunds(const QString& receiptNo, QString* error = nullptr);

/// The first receipt that the condition @p where on tb_ReceiptMain (with
/// @p params) finds and that has a refund slip in force, on @p db inside
/// the caller's transaction; "" when none has, nullopt with @p error when
/// the question failed.
std::optional<QString> FirstReceiptWithRefunds(QSqlDatabase db, const QString& where, const SqlParams& params,
                                               QString* error);

/// The text that refuses voiding, correcting or deleting a receipt with
/// refunds.
QString HasRefundsText(const QString& receiptNo);

} // namespace RefundStore
