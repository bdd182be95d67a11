/*
 * Records refund slips against stored receipts, voids them, and answers whether a receipt still
 * has slips in force. SaveRefund checks the typed lines on their own (checkTyped), then inside one
 * Db::RunWrite transaction locks the receipt row and the refund numbering, reads the receipt with
 * what its slips in force already gave back (readReceipt), checks the slip against that
 * (checkAgainst), composes the next refund number and stores header, lines, counter and log row
 * together. Quantities are compared as exact integer millionths and amounts as Money, so what a
 * line has left is sold minus refunded. A slip counts only while its Status is kSlipInForce;
 * VoidRefund changes that Status and logs it.
 */
#include "receipts/RefundStore.h"

#include "core/Clock.h"
#include "core/DateFormats.h"
#include "data/Database.h"
#include "data/Roles.h"
#include "data/SqlDialect.h"
#include "data/SqlHelpers.h"
#include "receipts/Amounts.h"
#include "receipts/Numbering.h"
#include "receipts/ReceiptLog.h"
#include "receipts/ReceiptNoFormat.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace RefundStore {

namespace {

// Quantities are compared exactly, in millionths.
constexpr int kQuantityDecimals = 6;

// Every sum and check below counts only slips with this Status, so once a slip is voided its lines
// can be refunded again.
const QString kSlipInForce = StatusOfReceiptState(ReceiptState::RefundSlip);

// Turns millionths back into decimal text: the magnitude is padded to at least seven digits and a
// point inserted before the last six, e.g. 1500000 gives "1.500000" and 25 gives "0.000025",
// before ExactDecimalText formats it.
QString quantityText(qint64 units)
{
    QString digits =
        QString::number(units < 0 ? -units : units).rightJustified(kQuantityDecimals + 1, QLatin1Char('0'));
    digits.insert(digits.size() - kQuantityDecimals, QLatin1Char('.'));
    return ExactDecimalText((units < 0 ? QStringLiteral("-") : QString()) + digits);
}

/// A line of the receipt as the checks need it: what was sold and what the
/// slips in force gave back, exactly.
struct LineState
{
    RefundableLine line;
    std::optional<qint64> soldUnits; ///< nullopt: the line has no quantity
    // Sum of the quantities the slips in force gave back for this line, in millionths.
    qint64 refundedUnits = 0;
};

struct ReceiptRefunds
{
    RefundableReceipt receipt;
    QList<LineState> lines;
    QString duplicated; ///< a line index the receipt holds twice ("" when none)
};

/// Reads the receipt @p receiptNo with what its slips in force paid back;
/// false with @p error when a query failed, @p found false when it is not
/// stored.
bool readReceipt(QSqlDatabase db, const QString& receiptNo, ReceiptRefunds* out, bool* found, QString* error)
{
    // FirstRow gives nullopt when the query failed and an empty list when the receipt is not
    // stored.
    const std::optional<QStringList> head = Db::FirstRow(
        db,
        QStringLiteral("select ReceiptNO, Status, School, Grade, StudentName, Paytype from tb_ReceiptMain "
                       "where ReceiptNO = ?"),
        {receiptNo}, error);
    if (!head)
        return false;
    *found = !head->isEmpty();
    if (!*found)
        return true;
    RefundableReceipt& r = out->receipt;
    r.receiptNo = head->at(0);
    // A Status not recognised as a state leaves state empty; checkAgainst refuses such a receipt.
    r.state = ReceiptStateFromStatus(head->at(1));
    r.school = head->at(2);
    r.grade = head->at(3);
    r.studentName = head->at(4);
    r.paytype = head->at(5);
    QSqlQuery query(db);
    // Lines come in index order, then Id; the index is what slip lines refer to by LineIndex.
    if (!RunStatement(
            query,
            QStringLiteral("select %1, Code, Name, ProUnit, Num, Price, SubTotal from tb_ReceiptDetail "
                           "where ReceiptNO = ? order by %1, Id")
                .arg(SqlDialect::IndexColumn()),
            {r.receiptNo}, error))
        return false;
    // Maps a line index to its place in out->lines; with an index held twice the later line wins,
    // and duplicated records the index so checkAgainst refuses the whole receipt.
    QHash<int, qsizetype> byIndex;
    while (query.next()) {
        LineState s;
        s.line.lineIndex = query.value(0).toInt();
        s.line.code = FieldText(query.value(1));
        s.line.name = FieldText(query.value(2));
        s.line.proUnit = FieldText(query.value(3));
        s.line.num = FieldText(query.value(4));
        s.line.price = FieldText(query.value(5));
        // A SubTotal that does not parse counts as zero paid.
        s.line.paid = Money::parse(FieldText(query.value(6))).value_or(Money());
        if (!s.line.num.isEmpty())
            s.soldUnits = ExactUnits(s.line.num, kQuantityDecimals);
        if (byIndex.contains(s.line.lineIndex))
            out->duplicated = QString::number(s.line.lineIndex);
        byIndex.insert(s.line.lineIndex, out->lines.size());
        r.paid += s.line.paid;
        out->lines << s;
    }
    // Releases the line results before the query object is reused for the refund lines.
    query.finish();
    if (!RunStatement(query,
                      QStringLiteral("select d.LineIndex, d.Num, d.SubTotal from tb_RefundDetail d "
                                     "join tb_RefundMain m on m.RefundNO = d.RefundNO "
                                     "where d.ReceiptNO = ? and m.Status = ?"),
                      {r.receiptNo, kSlipInForce}, error))
        return false;
    while (query.next()) {
        const Money amount = Money::parse(FieldText(query.value(2))).value_or(Money());
        // Every refunded amount counts toward the receipt's total, even one whose line index the
        // receipt no longer holds; only the per-line sums skip it.
        r.refunded += amount;
        const auto at = byIndex.constFind(query.value(0).toInt());
        if (at == byIndex.cend())
            continue;
        LineState& s = out->lines[*at];
        s.line.refunded += amount;
        // A stored quantity that does not parse adds nothing.
        s.refundedUnits += ExactUnits(FieldText(query.value(1)), kQuantityDecimals).value_or(0);
    }
    // refundedNum is filled only when some quantity was refunded, and r.lines is built after the
    // sums so it carries them.
    for (LineState& s : out->lines) {
        if (s.refundedUnits != 0)
            s.line.refundedNum = quantityText(s.refundedUnits);
        r.lines << s.line;
    }
    return true;
}

/// A line of the slip as it is stored.
struct SlipLine
{
    // Index of the receipt line this slip line refunds; num stays empty for a refund by amount
    // only.
    int lineIndex = 0;
    QString code, name, proUnit, num, price;
    Money amount;
};

/// A refusal of what was typed: the text for the user and the receipt's
/// line it concerns (-1 for none).
struct Refusal
{
    QString text;
    int line = -1;
};

/// The draft's lines as typed, checked on their own: numbers, decimals,
/// signs; each line once.
std::optional<Refusal> checkTyped(const RefundDraft& draft, const TUser& actor, QList<RefundLineDraft>* lines)
{
    // Checks run in order (right, reason, refund method, then each line) and the first failure is
    // returned, so only one message is shown.
    if (!HasRight(actor, Right::RefundReceipt))
        return Refusal{RefusalText(Right::RefundReceipt)};
    if (draft.reason.trimmed().isEmpty())
        return Refusal{QStringLiteral("请填写退费原因。")};
    if (draft.paytype.trimmed().isEmpty())
        return Refusal{QStringLiteral("请选择退费方式。")};
    QSet<int> seen;
    for (const RefundLineDraft& typed : draft.lines) {
        const QString num = typed.num.trimmed();
        const QString amount = typed.amount.trimmed();
        // A line with neither quantity nor amount is skipped, not refused.
        if (num.isEmpty() && amount.isEmpty())
            continue;
        const int at = typed.lineIndex;
        if (seen.contains(at))
            return Refusal{QStringLiteral("第 %1 行填写了两次。").arg(at), at};
        seen.insert(at);
        if (!amount.isEmpty()) {
            if (!IsDecimalText(amount))
                return Refusal{QStringLiteral("第 %1 行的退费金额“%2”不是数字。").arg(at).arg(amount), at};
            // Amounts are taken in fen: "12.345" has three decimals, ExactUnits gives nullopt and
            // the line is refused.
            const std::optional<qint64> fen = ExactUnits(amount, 2);
            if (!fen)
                return Refusal{
                    QStringLiteral("第 %1 行的退费金额“%2”最多只能有两位小数。").arg(at).arg(amount), at};
            if (*fen <= 0)
                return Refusal{QStringLiteral("第 %1 行的退费金额必须大于零。").arg(at), at};
        }
        if (!num.isEmpty()) {
            if (!IsDecimalText(num))
                return Refusal{QStringLiteral("第 %1 行的退费数量“%2”不是数字。").arg(at).arg(num), at};
            const std::optional<qint64> units = ExactUnits(num, kQuantityDecimals);
            if (!units)
                return Refusal{QStringLiteral("第 %1 行的退费数量“%2”小数位数过多。").arg(at).arg(num), at};
            if (*units <= 0)
                return Refusal{QStringLiteral("第 %1 行的退费数量必须大于零。").arg(at), at};
        }
        *lines << RefundLineDraft{at, num, amount};
    }
    // All lines blank: there is nothing to refund.
    if (lines->isEmpty())
        return Refusal{QStringLiteral("请至少填写一行退费数量或金额。")};
    return std::nullopt;
}

/// The slip's lines against what the receipt still has to give back.
std::optional<Refusal> checkAgainst(const ReceiptRefunds& stored, const QList<RefundLineDraft>& typed,
                                    QList<SlipLine>* out)
{
    const RefundableReceipt& r = stored.receipt;
    // Only a recognised state that is Issued can be refunded; Void gets its own message.
    if (!r.state)
        return Refusal{QStringLiteral("收据“%1”的状态无法识别，不能退费。").arg(r.receiptNo)};
    if (*r.state == ReceiptState::Void)
        return Refusal{QStringLiteral("收据“%1”已作废，不能退费。").arg(r.receiptNo)};
    if (*r.state != ReceiptState::Issued)
        return Refusal{QStringLiteral("收据“%1”不是收款收据，不能退费。").arg(r.receiptNo)};
    // With two lines under one index, a slip line could not tell which it refunds.
    if (!stored.duplicated.isEmpty())
        return Refusal{
            QStringLiteral("收据“%1”有两行序号同为 %2，无法按行退费。").arg(r.receiptNo, stored.duplicated)};
    for (const RefundLineDraft& t : typed) {
        const LineState* s = nullptr;
        for (const LineState& candidate : stored.lines) {
            if (candidate.line.lineIndex == t.lineIndex)
                s = &candidate;
        }
        if (!s)
            return Refusal{QStringLiteral("收据“%1”没有第 %2 行。").arg(r.receiptNo).arg(t.lineIndex),
                           t.lineIndex};
        // The slip copies code, name, unit and price from the receipt line; quantity and amount
        // are filled below.
        SlipLine slip{t.lineIndex, s->line.code,  s->line.name, s->line.proUnit,
                      QString(),   s->line.price, Money()};
        if (!t.num.isEmpty()) {
            if (!s->soldUnits)
                return Refusal{QStringLiteral("第 %1 行没有可退的数量，请只填写退费金额。").arg(t.lineIndex),
                               t.lineIndex};
            // The dereference holds because checkTyped already refused quantities ExactUnits
            // cannot read at six decimals.
            const qint64 units = *ExactUnits(t.num, kQuantityDecimals);
            // left can be below zero when earlier slips gave back more than was sold; the message
            // then shows 0. Sold 3 with 1.5 refunded leaves 1500000 units, so typing 2 is refused.
            const qint64 left = *s->soldUnits - s->refundedUnits;
            if (units > left)
                return Refusal{
                    QStringLiteral("第 %1 行“%2”最多还能退数量 %3，不能退 %4。")
                        .arg(t.lineIndex)
                        .arg(s->line.name, quantityText(std::max<qint64>(left, 0)), ExactDecimalText(t.num)),
                    t.lineIndex};
            slip.num = ExactDecimalText(t.num);
        }
        // A typed amount wins over quantity × price; otherwise the amount is computed, e.g. 2 at a
        // price of 45.50 gives 91.00, and a missing or non-positive result is refused as a line
        // without a price.
        if (!t.amount.isEmpty()) {
            slip.amount = Money::fromFen(*ExactUnits(t.amount, 2));
        } else {
            const std::optional<Money> times = MultiplyAmount(t.num, s->line.price);
            if (!times || times->fen() <= 0)
                return Refusal{QStringLiteral("第 %1 行没有单价，请填写退费金额。").arg(t.lineIndex),
                               t.lineIndex};
            slip.amount = *times;
        }
        // The slip amount may not exceed the line's refundable(); the message shows that limit
        // clamped at zero.
        if (slip.amount > s->line.refundable())
            return Refusal{QStringLiteral("第 %1 行“%2”最多还能退 %3 元，不能退 %4 元。")
                               .arg(t.lineIndex)
                               .arg(s->line.name, std::max(s->line.refundable(), Money()).toText(),
                                    slip.amount.toText()),
                           t.lineIndex};
        *out << slip;
    }
    return std::nullopt;
}

// Used when the write failed and nothing was stored.
QString failedText(const QString& reason)
{
    return QStringLiteral("保存退费单失败，没有保存任何数据。\n\n") + reason;
}

// Used when the connection was lost at the commit and the lookup afterwards found no such slip.
QString lostNotStoredText(const QString& reason)
{
    return QStringLiteral(
               "保存退费单时与数据库的连接中断；重新连接后查明这张退费单没有保存，可以再保存一次。\n\n") +
           reason;
}

// Used when it cannot be decided whether the slip was stored; the number is given so the user can
// look for it.
QString unknownText(const QString& refundNo, const QString& reason)
{
    return QStringLiteral("保存退费单时与数据库的连接中断，无法确定退费单“%1”是否已经保存。\n\n"
                          "请在连接恢复后查看这张收据的退费记录：找到了就不要再退，以免重复退费；"
                          "没有找到再重新保存。\n\n")
               .arg(refundNo) +
           reason;
}

/// The slip's header and lines, under @p refundNo, inside the transaction.
bool insertSlip(QSqlDatabase db, const QString& refundNo, const RefundableReceipt& r,
                const RefundDraft& draft, const QList<SlipLine>& lines, const Money& total,
                const QString& creater, const QString& when, QString* error)
{
    // The header keeps trimmed method and reason, the total both as text and in capitals, and the
    // in-force Status.
    if (!Db::Execute(
            db,
            QStringLiteral("insert into tb_RefundMain (RefundNO, ReceiptNO, RefundDate, School, Grade, "
                           "StudentName, Paytype, Reason, Total, TotalBig, Creater, Status) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {refundNo, r.receiptNo, when, r.school, r.grade, r.studentName, draft.paytype.trimmed(),
             draft.reason.trimmed(), total.toText(), MoneyToChinese(total), creater, kSlipInForce},
            error))
        return false;
    // All lines go in one multi-row insert, numbered 1, 2, ... in typed order; an empty quantity
    // or price is stored as NULL.
    QStringList rows;
    SqlParams values;
    int index = 0;
    for (const SlipLine& line : lines) {
        rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        values << refundNo << ++index << r.receiptNo << line.lineIndex << line.code << line.name
               << line.proUnit << (line.num.isEmpty() ? QVariant() : QVariant(line.num))
               << (line.price.isEmpty() ? QVariant() : QVariant(line.price)) << line.amount.toText();
    }
    return Db::Execute(
        db,
        QStringLiteral("insert into tb_RefundDetail (RefundNO, %1, ReceiptNO, LineIndex, Code, Name, "
                       "ProUnit, Num, Price, SubTotal) values ")
                .arg(SqlDialect::IndexColumn()) +
            rows.join(QStringLiteral(", ")),
        values, error);
}

} // namespace

// Reads without locks on this thread's connection; nullopt for a missing receipt and for a failed
// query alike, with only the latter setting @p error.
std::optional<RefundableReceipt> Refundable(const QString& receiptNo, QString* error)
{
    ReceiptRefunds out;
    bool found = false;
    if (!readReceipt(Db::Connection(), receiptNo, &out, &found, error) || !found)
        return std::nullopt;
    return out.receipt;
}

SaveOutcome SaveRefund(const RefundDraft& draft, const TUser& actor, const Db::WritePatience& patience)
{
    SaveOutcome out;
    QList<RefundLineDraft> typed;
    // Refusals of what was typed come before any database work and are notices.
    if (const std::optional<Refusal> refused = checkTyped(draft, actor, &typed)) {
        out.error = refused->text;
        out.badLine = refused->line;
        out.notice = true;
        return out;
    }
    QString refundNo;
    QString when;
    Money total;
    std::optional<Refusal> refusal;
    const Db::WriteOutcome written = Db::RunWrite(
        [&](QSqlDatabase db, bool* transient, QString* error) {
            // Cleared at every start of the write so that a repeated run does not carry the
            // previous run's number or refusal.
            refundNo.clear();
            refusal.reset();
            // The receipt first: a void or another refund of it by another
            // desk waits for this one to end, and this one for theirs. Then
            // the refund numbering, as receipts take theirs.
            int locked = 0;
            if (!Db::Execute(db,
                             QStringLiteral("select ReceiptNO from tb_ReceiptMain where ReceiptNO = ?") +
                                 SqlDialect::ForUpdate(),
                             {draft.receiptNo}, error, &locked, transient) ||
                !Db::Execute(db, LockNumberingStatement(NumberSeries::Refunds), {}, error, nullptr,
                             transient))
                return false;
            ReceiptRefunds stored;
            bool found = false;
            // Read after both locks, so the sums include every slip another desk committed before.
            if (!readReceipt(db, draft.receiptNo, &stored, &found, error))
                return false;
            QList<SlipLine> lines;
            refusal =
                found
                    ? checkAgainst(stored, typed, &lines)
                    : Refusal{
                          QStringLiteral("收据“%1”不存在（可能已被删除），无法退费。").arg(draft.receiptNo)};
            // A refusal ends the write like a failure; the outcome switch below turns it back into
            // a notice with its line.
            if (refusal) {
                *error = refusal->text;
                return false;
            }
            total = Money();
            for (const SlipLine& line : lines)
                total += line.amount;
            NumberingScheme scheme;
            if (!ReadNumberingScheme(db, &scheme, error, NumberSeries::Refunds))
                return false;
            const QDateTime now = Clock::Now();
            when = DateTimeToText(now);
            // The number comes from the refund scheme and today's date; an empty result means the
            // scheme gives none.
            const QString next = ReceiptNoFormat(scheme).Compose(now.date());
            if (next.isEmpty()) {
                *error = QStringLiteral("退费单号为空，请在【收据编号】中设置退费单的单号。");
                return false;
            }
            const std::optional<QStringList> taken = Db::FirstRow(
                db, QStringLiteral("select RefundNO from tb_RefundMain where RefundNO = ?"), {next}, error);
            if (!taken)
                return false;
            // A taken number is refused rather than skipped; the counter advances only after the
            // slip is inserted.
            if (!taken->isEmpty()) {
                *error = QStringLiteral("退费单号“%1”已经存在，请在【收据编号】中修改退费单的起始数字。")
                             .arg(next);
                return false;
            }
            refundNo = next;
            // The receipt's log row names the slip, method and reason, with the slip total as its
            // amount.
            ReceiptLog::Details logged =
                ReceiptLog::Because(QStringLiteral("退费单 %1（%2）：%3")
                                        .arg(refundNo, draft.paytype.trimmed(), draft.reason.trimmed()));
            logged.when = now;
            logged.amount = total.toText();
            return insertSlip(db, refundNo, stored.receipt, draft, lines, total, actor.Realname, when,
                              error) &&
                   AdvanceReceiptNo(db, scheme, error, NumberSeries::Refunds) &&
                   ReceiptLog::AddRow(db, ReceiptLog::kRefunded, stored.receipt.receiptNo, actor.Realname,
                                      logged, error);
        },
        [&](QSqlDatabase db) -> std::optional<bool> {
            // Decides after a lost connection whether this slip was stored: no number yet means
            // not; a failed query means unknown; otherwise only a row with this number, this
            // actor, this time and this total counts, so a slip another desk stored under that
            // number does not.
            if (refundNo.isEmpty())
                return false;
            QString error;
            const std::optional<QStringList> found = Db::FirstRow(
                db, QStringLiteral("select Creater, RefundDate, Total from tb_RefundMain where RefundNO = ?"),
                {refundNo}, &error);
            if (!found)
                return std::nullopt;
            return !found->isEmpty() && found->at(0) == actor.Realname && found->at(1) == when &&
                   Money::parse(found->at(2)) == total;
        },
        patience);
    out.lookedUp = written.lookedUp;
    switch (written.result) {
    case Db::WriteOutcome::Done:
        out.ok = true;
        out.receiptNo = refundNo;
        return out;
    case Db::WriteOutcome::Failed:
        // A refusal from the stored receipt is a notice only when no lookup followed; after a
        // lookup the lost-connection text is shown.
        if (refusal && !written.lookedUp) {
            out.error = refusal->text;
            out.badLine = refusal->line;
            out.notice = true;
            return out;
        }
        out.error = written.lookedUp ? lostNotStoredText(written.error) : failedText(written.error);
        return out;
    // Another desk held a lock too long: nothing was stored, and the text from RunWrite is shown
    // as a notice.
    case Db::WriteOutcome::Busy:
        out.error = written.error;
        out.busy = true;
        out.notice = true;
        return out;
    case Db::WriteOutcome::Unknown:
        // The number is returned so the caller can point the user to it.
        out.error = unknownText(refundNo, written.error);
        out.receiptNo = refundNo;
        out.unknown = true;
        return out;
    }
    return out;
}

bool VoidRefund(const QString& refundNo, const QString& reason, const TUser& actor, QString* error)
{
    // Sets @p error when given and returns false.
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!HasRight(actor, Right::RefundReceipt))
        return fail(RefusalText(Right::RefundReceipt));
    if (reason.trimmed().isEmpty())
        return fail(QStringLiteral("请填写作废原因。"));
    QSqlDatabase db = Db::Connection();
    TransactionGuard tx(db);
    if (!tx.isActive())
        return fail(tx.errorText());
    QString err;
    const QDateTime now = Clock::Now();
    int changed = 0;
    // The update matches only a slip in force; changed counts the rows it changed.
    if (!Db::Execute(
            db,
            QStringLiteral("update tb_RefundMain set Status = ?, VoidReason = ?, VoidBy = ?, VoidTime = ? "
                           "where RefundNO = ? and Status = ?"),
            {StatusOfReceiptState(ReceiptState::Void), reason, actor.Realname, DateTimeToText(now), refundNo,
             kSlipInForce},
            &err, &changed))
        return fail(err);
    // Read after the update to tell a missing slip from one that was already void when nothing
    // changed.
    const std::optional<QStringList> slip = Db::FirstRow(
        db, QStringLiteral("select RefundNO, ReceiptNO, Total from tb_RefundMain where RefundNO = ?"),
        {refundNo}, &err);
    if (!slip)
        return fail(err);
    if (slip->isEmpty())
        return fail(QStringLiteral("退费单“%1”不存在。").arg(refundNo));
    if (changed < 1)
        return fail(QStringLiteral("退费单“%1”已经作废。").arg(slip->at(0)));
    ReceiptLog::Details logged =
        ReceiptLog::Because(QStringLiteral("退费单 %1：%2").arg(slip->at(0), reason.trimmed()));
    logged.when = now;
    logged.amount = AmountText(slip->at(2));
    if (!ReceiptLog::AddRow(db, ReceiptLog::kRefundVoided, slip->at(1), actor.Realname, logged, &err))
        return fail(err);
    return tx.commit() || fail(tx.errorText());
}

// Asked on the caller's connection so it can run inside the caller's transaction; nullopt when the
// query failed.
std::optional<bool> HasRefunds(QSqlDatabase db, const QString& receiptNo, QString* error)
{
    const std::optional<QStringList> row = Db::FirstRow(
        db, QStringLiteral("select RefundNO from tb_RefundMain where ReceiptNO = ? and Status = ? limit 1"),
        {receiptNo, kSlipInForce}, error);
    if (!row)
        return std::nullopt;
    return !row->isEmpty();
}

bool HasRefunds(const QString& receiptNo, QString* error)
{
    // A failed query counts as no refunds here, with the reason in @p error.
    return HasRefunds(Db::Connection(), receiptNo, error).value_or(false);
}

std::optional<QString> FirstReceiptWithRefunds(QSqlDatabase db, const QString& where, const SqlParams& params,
                                               QString* error)
{
    const std::optional<QStringList> row = Db::FirstRow(
        db,
        QStringLiteral(
            "select m.ReceiptNO from tb_ReceiptMain m where (%1) and exists "
            "(select 1 from tb_RefundMain r where r.ReceiptNO = m.ReceiptNO and r.Status = ?) limit 1")
            .arg(where),
        SqlParams(params) << kSlipInForce, error);
    if (!row)
        return std::nullopt;
    return row->isEmpty() ? QString() : row->first();
}

QString HasRefundsText(const QString& receiptNo)
{
    return QStringLiteral("收据“%1”已有退费，请先作废它的退费单。").arg(receiptNo);
}

} // namespace RefundStore
