#pragma once

#include "data/Records.h"
#include "receipts/ReceiptState.h"

#include <QString>

#include <optional>

/// Voiding a receipt (作废) and taking the void back. A void receipt stays
/// stored under its number, marked in its Status ("作废") with the reason,
/// who and when; it counts in no sum or statistics and cannot be
/// corrected. Each void and each taking back is logged with its reason.
namespace ReceiptVoid {

/// The Status of a void receipt (StatusOfReceiptState of ReceiptState::Void).
inline const QString kVoidStatus = StatusOfReceiptState(ReceiptState::Void);

/// Voids @p receiptNo for @p actor with @p reason (stored as given; it must
/// hold more than blanks), in one transaction with its log row. False with
/// the reason in @p error: an actor who may not void, an empty reason, a
/// receipt that is not stored or already void, one with a refund slip in
/// force (RefundStore.h: its refunds are voided first), a failed statement.
bool VoidReceipt(const QString& receiptNo, const QString& reason, const TUser& actor, QString* error);

/// Takes the void of @p receiptNo back, likewise; refused for a receipt
/// that is not void.
bool UnvoidReceipt(const QString& receiptNo, const QString& reason, const TUser& actor, QString* error);

/// What a void receipt keeps of its void: the reason, who voided it and when.
struct VoidRecord
{
    QString reason;
    QString by;
    QString when;
};

/// The void of stored receipt @p receiptNo; nullopt when it is not void,
/// not stored, or the question failed (@p error says so then).
std::optional<VoidRecord> ReadVoid(const QString& receiptNo, QString* error = nullptr);

/// Whether the stored receipt @p receiptNo is void; false also when it is
/// not stored or the question failed (@p error says so then).
bool IsVoid(const QString& receiptNo, QString* error = nullptr);

} // namespace ReceiptVoid
