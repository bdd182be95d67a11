#pragma once

#include "data/Records.h"

#include <QList>
#include <QString>

#include <optional>

/// One charge line as the editor holds it (texts as shown).
struct ReceiptLine
{
    QString Code, Name, ProUnit, Num, Price, SubTotal, Remark;
};

/// A whole receipt: header fields (in TReceiptMain), the student and course
/// fields (in TStudent) and the lines in grid order (empty lines included).
struct ReceiptDraft
{
    TReceiptMain main;
    TStudent student;
    QList<ReceiptLine> lines;
};

struct SaveOutcome
{
    bool ok = false;
    QString receiptNo; ///< the number stored (recomposed when the shown one was taken)
    QString error;     ///< what went wrong, for the message box
    int badLine = -1;  ///< 1-based grid line that was refused, or -1
};

/// Storing and reading whole receipts. A save is one transaction: header,
/// lines, new student and counter are stored together or not at all.
namespace ReceiptStore {

/// Stores a new receipt: checks every line first, recomposes the number when
/// it is taken, computes the total's capitals and boxes, stores only lines
/// with an amount (index 1, 2, ... without gaps), adds the student when new
/// and advances the counter. Creater is CurrentUser.Realname.
SaveOutcome SaveNewReceipt(const ReceiptDraft& draft);

/// Rewrites a stored receipt (found by draft.main.ReceiptNO): header fields
/// and lines replaced, LastEditor/LastEditTime set; Creater, PrintTimes and
/// LastPrint kept.
SaveOutcome UpdateReceipt(const ReceiptDraft& draft);

/// A stored receipt with all its lines in stored order; nullopt when absent.
std::optional<ReceiptDraft> LoadReceipt(const QString& receiptNo);

bool ReceiptNoExists(const QString& receiptNo);

} // namespace ReceiptStore
