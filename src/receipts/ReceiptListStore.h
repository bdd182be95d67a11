#pragma once

#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "grid/GridStore.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

/// The statements of the receipt list: listing by date range and deleting.
/// Every deletion leaves a row per receipt in the log (ReceiptLog.h).
namespace ReceiptListStore {

/// A date-time range; both ends belong to it.
struct DateRange
{
    QDateTime begin;
    QDateTime end;
};

/// The quick ranges of the list, by tag: 0 "全部" (no range), 1 "今天",
/// 2 "上月" (the whole previous calendar month, across year ends), 3 "本月".
/// Ranges run from 00:00:00 of the first day to 23:59:59 of the last.
std::optional<DateRange> QuickRange(int tag, const QDate& today);

struct Statement
{
    QString sql;
    SqlParams params;
};

/// The listed columns of tb_ReceiptMain, newest first; with a range only
/// the receipts dated within it.
Statement ListStatement(const std::optional<DateRange>& range);

/// The columns in which receipts are listed (list and statistics): the 23
/// of the receipt and its state "状态" ("作废" for a void receipt).
QList<GridColumnSpec> ReceiptMainColumns();

/// Deletes one receipt, its header and all its lines, and logs it with
/// @p actor and @p reason (may be empty), in one transaction. @p found is
/// false when no header had that number (nothing changed). Refused for an
/// actor who may not delete receipts.
bool DeleteReceipt(const QString& receiptNo, const TUser& actor, const QString& reason, bool* found,
                   QString* error);

/// Deletes the lines of one receipt and logs it; false with an empty
/// @p error when it had none, with the reason when that failed.
bool DeleteReceiptDetail(const QString& receiptNo, const TUser& actor, const QString& reason, QString* error);

/// Deletes every receipt with all lines, each logged, in one transaction.
bool DeleteAllReceipts(const TUser& actor, const QString& reason, QString* error);

} // namespace ReceiptListStore
