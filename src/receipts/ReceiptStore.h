#pragma once

#include "data/Records.h"
#include "data/WriteAttempts.h"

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
    /// For a correction: the lines as they were stored, in the same places
    /// as @ref lines (LoadReceipt fills both alike). A line whose quantity
    /// and price are still those stored keeps its stored amount.
    QList<ReceiptLine> loadedLines;
    /// main.ReceiptNO was composed from the numbering scheme (the editor's
    /// number) rather than typed by hand: it is used only while it is still
    /// the scheme's next number.
    bool composedNo = false;
};

struct SaveOutcome
{
    bool ok = false;
    QString receiptNo; ///< the number stored
    /// Why the number stored is not the draft's: "" when it is, or when the
    /// draft had none.
    QString renumbered;
    QString error;     ///< what went wrong, for the message box; nothing was stored then
    int badLine = -1;  ///< 1-based grid line that was refused, or -1
    bool notice = false; ///< a refusal of what was typed, or another desk in the way, rather than a failure
    bool busy = false;   ///< another desk kept the save waiting too long: nothing was stored
    bool unknown = false; ///< the connection was lost at the commit and has not come back: it may be stored
    bool lookedUp = false; ///< the connection was lost at the commit; what was stored was looked up afterwards
};

/// Storing and reading whole receipts. A save is one transaction: header,
/// lines, new student and counter are stored together or not at all.
namespace ReceiptStore {

/// Stores a new receipt: checks every line first (CheckReceipt in
/// ReceiptCheck.h: amounts are recomputed from quantity × price, the total
/// from the lines) and refuses a receipt without a single line to store (a
/// notice, before any number is taken). Then, under the numbering lock, it
/// chooses the number: the scheme's next number (today's date part, the
/// counter as stored) when the draft has none, when its number was composed
/// (draft.composedNo) but is no longer the scheme's next (composed before
/// midnight, or before another desk used that counter value), or when its
/// number is taken; a number typed by hand that is free is kept. A next
/// number that is taken too is refused. outcome.renumbered says why the
/// draft's number was not kept. It computes the total's capitals and
/// boxes, stores only lines with an amount (index 1, 2, ... without gaps),
/// adds the student when no stored one is the same (SameStudent in
/// StudentProduct.h) and advances the counter when the scheme's next number
/// was used, all in one transaction on this thread's connection. Creater is
/// @p actor's name, PrintTimes 0. Reports nothing itself: the caller shows
/// outcome.error.
///
/// Another desk saving at the same moment holds the numbering lock: the
/// save waits for it as @p patience says (telling its waiting callback) and
/// tries again, and gives up with "另一台电脑正在保存，请稍后再试" (busy) when
/// it takes too long; nothing is stored then. When the connection is lost
/// at the commit, the receipt is looked up once the connection is back
/// (lookedUp): stored (ok) or not; unknown when it does not come back.
SaveOutcome SaveNewReceipt(const ReceiptDraft& draft, const TUser& actor,
                           const Db::WritePatience& patience = {});

/// Rewrites a stored receipt (found by draft.main.ReceiptNO, without letter
/// case) in one transaction, after the checks a new receipt passes (a line
/// to store among them): header fields and lines replaced (renumbered from
/// 1; a line left as stored keeps its amount, see draft.loadedLines),
/// LastEditor = @p actor's name, LastEditTime = now; Creater, PrintTimes and
/// LastPrint kept. The receipt's log gets a row "修改" by @p actor with the
/// total before and after. No student is added and the counter stays. A
/// receipt deleted or voided meanwhile is refused, and so is one with a
/// refund slip in force (RefundStore.h). Waits for other desks
/// as SaveNewReceipt does.
SaveOutcome UpdateReceipt(const ReceiptDraft& draft, const TUser& actor,
                          const Db::WritePatience& patience = {});

/// A stored receipt with all its lines in stored order (Id), also as its
/// loadedLines; totals and amounts with two decimals, prices as exactly as
/// stored (ExactDecimalText). nullopt when absent, or with the reason in
/// @p error when a query fails.
std::optional<ReceiptDraft> LoadReceipt(const QString& receiptNo, QString* error = nullptr);

/// The statement that removes a receipt's lines (one parameter: its number).
QString DeleteLinesStatement();

/// True when a receipt has this number (without letter case); false with
/// the reason in @p error when the question could not be asked.
bool ReceiptNoExists(const QString& receiptNo, QString* error = nullptr);

} // namespace ReceiptStore
