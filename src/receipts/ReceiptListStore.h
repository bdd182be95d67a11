#pragma once

#include "data/SqlHelpers.h"
#include "grid/GridStore.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

/// The statements of the receipt list: listing by date range and deleting.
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

/// The 23 columns in which receipts are listed (list and statistics).
QList<GridColumnSpec> ReceiptMainColumns();

/// Deletes one receipt, its header and all its lines, in one transaction.
/// @p found is false when no header had that number (nothing changed).
bool DeleteReceipt(const QString& receiptNo, bool* found, QString* error);

/// Deletes the lines of one receipt; false with an empty @p error when it
/// had none, with the reason when the statement failed.
bool DeleteReceiptDetail(const QString& receiptNo, QString* error);

/// Deletes every receipt with all lines, in one transaction.
bool DeleteAllReceipts(QString* error);

} // namespace ReceiptListStore
