/*
 * Voids a receipt or takes its void back with one update of tb_ReceiptMain that only matches when
 * the receipt is in the state the change needs, followed by a log row, both in one transaction on
 * this thread's connection. VoidReceipt and UnvoidReceipt each describe their change as a Change
 * and hand it to apply, which checks the actor's right and the reason before touching the
 * database. When the update matches no row, unchangedReason asks afterwards whether the receipt is
 * missing. ReadVoid and IsVoid only read, matching on the number and the void Status together.
 */
#include "receipts/ReceiptVoid.h"

#include "core/Clock.h"
#include "core/DateFormats.h"
#include "data/Database.h"
#include "data/Roles.h"
#include "data/SqlHelpers.h"
#include "receipts/ReceiptLog.h"
#include "receipts/RefundStore.h"

#include <QDateTime>
#include <QSqlQuery>

namespace ReceiptVoid {

namespace {

// Sets @p error when one is given and returns false, so a refusal can be returned in a single
// expression.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

/// Why @p receiptNo could not change state: not stored, or already in the
/// state asked for.
QString unchangedReason(QSqlDatabase db, const QString& receiptNo, bool voiding)
{
    QSqlQuery query(db);
    QString error;
    // A failed select gives its own error text as the reason instead of a guess about the receipt.
    if (!RunStatement(query, QStringLiteral("select Status from tb_ReceiptMain where ReceiptNO = ?"),
                      {receiptNo}, &error))
        return error;
    // Reached only after the update matched no row, so a stored receipt is reported by the action
    // alone: "already void" when voiding, "not void" when taking back; its Status is not read.
    if (!query.next())
        return QStringLiteral("收据“%1”不存在（可能已被删除）。").arg(receiptNo);
    return voiding ? QStringLiteral("收据“%1”已经作废。").arg(receiptNo)
                   : QStringLiteral("收据“%1”没有作废。").arg(receiptNo);
}

// One state change as apply needs it: the right it takes, the log action, the update and its
// values, and the state that must hold before.
struct Change
{
    Right right;
    QString action;
    QString sql;      ///< the update; its last two '?' are the number and the state it needs
    SqlParams values; ///< the values before those two
    ReceiptState required; ///< the state the receipt must be in
};

bool apply(const QString& receiptNo, const QString& reason, const TUser& actor, const Change& c,
           QString* error)
{
    if (!HasRight(actor, c.right))
        return fail(error, RefusalText(c.right));
    if (reason.trimmed().isEmpty())
        return fail(error, QStringLiteral("请填写%1原因。").arg(c.action));
    QSqlDatabase db = Db::Connection();
    TransactionGuard tx(db);
    if (!tx.isActive())
        return fail(error, tx.errorText());
    QSqlQuery query(db);
    // Parameters follow the statement: c.values first, then the number and the required Status for
    // the last two '?'; for a void that is void Status, reason, actor, time, then the number and
    // the issued Status.
    if (!RunStatement(query, c.sql, c.values + SqlParams{receiptNo, StatusOfReceiptState(c.required)}, error))
        return false;
    // The Status condition makes check and change one step: of two desks voiding the same receipt
    // at once, only one changes the row and the other lands here.
    if (query.numRowsAffected() < 1)
        return fail(error, unchangedReason(db, receiptNo, c.action == ReceiptLog::kVoided));
    // Asked with the receipt's row held: a refund another desk saves
    // meanwhile is either seen here or waits until this void is over.
    if (c.action == ReceiptLog::kVoided) {
        const std::optional<bool> refunded = RefundStore::HasRefunds(db, receiptNo, error);
        // nullopt means the refund question itself failed; HasRefunds has already put its reason
        // in @p error, and the update is left uncommitted.
        if (!refunded)
            return false;
        // Refused after the update: returning before the commit means the changed Status is not
        // committed.
        if (*refunded)
            return fail(error, RefundStore::HasRefundsText(receiptNo));
    }
    // The log row is written in the same transaction, so a void is never stored without it.
    if (!ReceiptLog::AddRow(db, c.action, receiptNo, actor.Realname, ReceiptLog::Because(reason), error))
        return false;
    return tx.commit() || fail(error, tx.errorText());
}

} // namespace

bool VoidReceipt(const QString& receiptNo, const QString& reason, const TUser& actor, QString* error)
{
    // The void time is taken once and stored as text in VoidTime.
    const QString now = DateTimeToText(Clock::Now());
    return apply(
        receiptNo, reason, actor,
        {Right::VoidReceipt,
         ReceiptLog::kVoided,
         QStringLiteral("update tb_ReceiptMain set Status = ?, VoidReason = ?, VoidBy = ?, VoidTime = ? "
                        "where ReceiptNO = ? and Status = ?"),
         {StatusOfReceiptState(ReceiptState::Void), reason, actor.Realname, now},
         ReceiptState::Issued},
        error);
}

bool UnvoidReceipt(const QString& receiptNo, const QString& reason, const TUser& actor, QString* error)
{
    // Taking back blanks VoidReason and VoidBy, nulls VoidTime, and needs the receipt to be void
    // now.
    return apply(
        receiptNo, reason, actor,
        {Right::UnvoidReceipt,
         ReceiptLog::kUnvoided,
         QStringLiteral("update tb_ReceiptMain set Status = ?, VoidReason = ?, VoidBy = ?, VoidTime = null "
                        "where ReceiptNO = ? and Status = ?"),
         {StatusOfReceiptState(ReceiptState::Issued), QString(), QString()},
         ReceiptState::Void},
        error);
}

std::optional<VoidRecord> ReadVoid(const QString& receiptNo, QString* error)
{
    QSqlQuery query(Db::Connection());
    QString reason;
    if (!RunStatement(query,
                      QStringLiteral("select VoidReason, VoidBy, VoidTime from tb_ReceiptMain "
                                     "where ReceiptNO = ? and Status = ?"),
                      {receiptNo, StatusOfReceiptState(ReceiptState::Void)}, &reason)) {
        // The query's error goes to @p error only when the caller asked for it.
        if (error)
            *error = reason;
        return std::nullopt;
    }
    // No row covers both a receipt that is not stored and one that is not void; @p error is left
    // as it was.
    if (!query.next())
        return std::nullopt;
    return VoidRecord{FieldText(query.value(0)), FieldText(query.value(1)), FieldText(query.value(2))};
}

bool IsVoid(const QString& receiptNo, QString* error)
{
    // A row exists only when the number matches and the Status is the void one.
    return SqlHasRows(QStringLiteral("select 1 from tb_ReceiptMain where ReceiptNO = ? and Status = ?"),
                      {receiptNo, StatusOfReceiptState(ReceiptState::Void)}, error);
}

} // namespace ReceiptVoid
