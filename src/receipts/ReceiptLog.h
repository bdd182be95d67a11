#pragma once

#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "grid/GridStore.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

/// The log of what happened to receipts (tb_ReceiptLog): corrections,
/// deletions, voids and their taking back, prints and PDF files, refunds
/// and their voids. Each row keeps the
/// receipt's number, date, student and total as they were, who did it,
/// when and why. Rows are only ever added: nothing in the program changes
/// or removes one, and the database refuses it.
namespace ReceiptLog {

/// The actions a row records.
inline const QString kCorrected = QStringLiteral("修改"); ///< Total is the total after, Reason both
inline const QString kDeleted = QStringLiteral("删除");
inline const QString kLinesDeleted = QStringLiteral("删除明细");
inline const QString kVoided = QStringLiteral("作废");
inline const QString kUnvoided = QStringLiteral("取消作废");
inline const QString kPrinted = QStringLiteral("打印");
inline const QString kPdf = QStringLiteral("PDF");
/// Money paid back on the receipt: Total is the amount paid back, Reason
/// names the refund slip and why.
inline const QString kRefunded = QStringLiteral("退费");
/// A refund slip of the receipt voided: its amount is refundable again.
inline const QString kRefundVoided = QStringLiteral("作废退费");

/// What a row keeps besides the receipt, who and when.
struct Details
{
    QString reason;
    QString templateName;
    QString printer; ///< the printer, or the PDF file written
    int copies = 0;
    QDateTime when; ///< when it happened; now when not set
    /// The amount the row keeps instead of the receipt's total (a refund's);
    /// the total when empty.
    QString amount;
};

/// The details of a deletion or a void: only its reason.
inline Details Because(const QString& reason)
{
    Details details;
    details.reason = reason;
    return details;
}

/// Adds one row of @p action, by @p who, for every receipt whose header
/// @p where finds (the SQL after "where", its '?' bound to @p params),
/// taking number, date, student and total from the header. Runs on @p db
/// inside the caller's transaction, before the header changes or goes.
bool AddRows(QSqlDatabase db, const QString& action, const QString& where, const SqlParams& params,
             const QString& who, const Details& details, QString* error);

/// AddRows for the one receipt numbered @p receiptNo.
bool AddRow(QSqlDatabase db, const QString& action, const QString& receiptNo, const QString& who,
            const Details& details, QString* error);

/// A receipt's rows, oldest first, in the columns of Columns().
struct Statement
{
    QString sql;
    SqlParams params;
};
Statement ReceiptStatement(const QString& receiptNo);

/// The columns in which a receipt's rows are listed ("打印记录").
QList<GridColumnSpec> Columns();

} // namespace ReceiptLog
