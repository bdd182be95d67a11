#include "receipts/ReceiptStore.h"

#include "core/Clock.h"
#include "core/DateFormats.h"
#include "core/Money.h"
#include "data/Database.h"
#include "data/RecordColumns.h"
#include "data/SqlDialect.h"
#include "data/SqlHelpers.h"
#include "masterdata/StudentProduct.h"
#include "receipts/Numbering.h"
#include "receipts/ReceiptCheck.h"
#include "receipts/ReceiptLog.h"
#include "receipts/ReceiptNoFormat.h"
#include "receipts/ReceiptState.h"
#include "receipts/RefundStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace {

// ReceiptNO compares without letter case (its collation), through its unique index.
const QString kReceiptExists =
    QStringLiteral("select ReceiptNO from tb_ReceiptMain where ReceiptNO = ? limit 1");

QString failedText(const QString& reason)
{
    return QStringLiteral("保存收据失败，没有保存任何数据。\n\n") + reason;
}

QString lostNotStoredText(const QString& reason)
{
    return QStringLiteral("保存收据时与数据库的连接中断；重新连接后查明这张收据没有保存，可以再保存一次。\n\n") +
           reason;
}

QString unknownText(const QString& receiptNo, const QString& reason)
{
    return QStringLiteral("保存收据时与数据库的连接中断，无法确定收据“%1”是否已经保存。\n\n"
                          "请在连接恢复后到【收据记录】中查找这张收据：找到了就不要再保存，以免重复开票；"
                          "没有找到再重新保存。\n\n")
               .arg(receiptNo) +
           reason;
}

/// The amount texts @p a and @p b are the same money.
bool sameMoney(const QString& a, const QString& b)
{
    const std::optional<Money> x = Money::parse(a);
    const std::optional<Money> y = Money::parse(b);
    return x && y && x->fen() == y->fen();
}

/// The header fields @p columns of the receipt @p receiptNo as texts; an
/// empty list when there is no such receipt, nullopt when it could not be
/// read.
std::optional<QStringList> storedFields(QSqlDatabase db, const QString& receiptNo, const QString& columns)
{
    QSqlQuery query(db);
    QString error;
    if (!RunStatement(query, QStringLiteral("select %1 from tb_ReceiptMain where ReceiptNO = ?").arg(columns),
                      {receiptNo}, &error))
        return std::nullopt;
    QStringList out;
    if (query.next()) {
        for (int i = 0; i < query.record().count(); ++i)
            out << FieldText(query.value(i));
    }
    return out;
}

/// Whether a receipt has @p receiptNo; @p stored gets the number as stored.
bool receiptExists(QSqlDatabase db, const QString& receiptNo, bool* exists, QString* error,
                   QString* stored = nullptr)
{
    const std::optional<QStringList> row = Db::FirstRow(db, kReceiptExists, {receiptNo}, error);
    if (!row)
        return false;
    *exists = !row->isEmpty();
    if (*exists && stored)
        *stored = row->first();
    return true;
}

/// The number a new receipt is stored under, and whether it is the
/// scheme's next (the counter then moves on). Two receipts never share a
/// number, and a number the editor composed is not used once the scheme
/// has moved past it: a counter value another desk used (and maybe deleted
/// since), or yesterday's date part, gives way to the scheme's next.
/// @p scheme is the scheme as read in the transaction; @p renumbered gets
/// why the draft's number was not kept.
bool chooseReceiptNo(QSqlDatabase db, const ReceiptDraft& draft, const NumberingScheme& scheme,
                     QString* receiptNo, bool* advance, QString* renumbered, QString* error)
{
    const ReceiptNoFormat format(scheme);
    const QDate today = Clock::Today();
    const QString& shown = draft.main.ReceiptNO;
    bool taken = false;
    if (!shown.isEmpty() && (format.IsNext(shown, today) || !draft.composedNo)) {
        if (!receiptExists(db, shown, &taken, error))
            return false;
        if (!taken) {
            *receiptNo = shown;
            *advance = format.IsNext(shown, today);
            return true;
        }
    }
    *receiptNo = format.Compose(today);
    *advance = true;
    if (receiptNo->isEmpty()) {
        *error = QStringLiteral("收据单号为空，请在【收据编号】中设置单号。");
        return false;
    }
    if (!shown.isEmpty())
        *renumbered = taken ? QStringLiteral("%1 已被其他收据使用").arg(shown)
                            : QStringLiteral("%1 已不是当前的下一个单号").arg(shown);
    if (!receiptExists(db, *receiptNo, &taken, error))
        return false;
    if (taken) {
        *error = QStringLiteral("收据单号“%1”已经存在，请在【收据编号】中修改起始数字。").arg(*receiptNo);
        return false;
    }
    return true;
}

/// The header row as stored: the draft's texts with what the check computed.
TReceiptMain headerRow(const QString& receiptNo, const ReceiptDraft& draft, const CheckedReceipt& c)
{
    TReceiptMain row = draft.main;
    row.ReceiptNO = receiptNo;
    row.ReceiptDate = c.receiptDate;
    row.Total = c.totalText;
    row.TotalBig = c.totalBig;
    QString* boxes[] = {&row.TotalBig9, &row.TotalBig8, &row.TotalBig7, &row.TotalBig6, &row.TotalBig5,
                        &row.TotalBig4, &row.TotalBig3, &row.TotalBig2, &row.TotalBig1};
    for (int i = 0; i < 9; ++i)
        *boxes[i] = c.totalBoxes.value(i);
    return row;
}

/// The header columns a statement writes: the receipt's own, less @p skipped.
RecordColumns<TReceiptMain> headerColumns(const QStringList& skipped)
{
    RecordColumns<TReceiptMain> out;
    for (const auto& column : ReceiptMainColumns()) {
        if (!skipped.contains(column.name))
            out << column;
    }
    return out;
}

/// The values of a header statement: @p columns of @p row, then the
/// student's columns.
SqlParams headerValues(const RecordColumns<TReceiptMain>& columns, const TReceiptMain& row,
                       const TStudent& student)
{
    SqlParams values;
    for (const QString& value :
         RecordSql::Values(columns, row) + RecordSql::Values(StudentColumns(), student))
        values << value;
    return values;
}

bool insertHeader(QSqlDatabase db, const QString& receiptNo, const ReceiptDraft& draft,
                  const CheckedReceipt& c, const TUser& actor, QString* error)
{
    TReceiptMain row = headerRow(receiptNo, draft, c);
    row.Creater = actor.Realname;
    row.PrintTimes = QStringLiteral("0");
    const auto columns = headerColumns(
        {QStringLiteral("LastPrint"), QStringLiteral("LastEditor"), QStringLiteral("LastEditTime")});
    const QString sql = RecordSql::InsertInOrder(
        QStringLiteral("tb_ReceiptMain"), RecordSql::Names(columns) + RecordSql::Names(StudentColumns()));
    return Db::Execute(db, sql, headerValues(columns, row, draft.student), error);
}

// Creater, the print counter and the last print stay as they were.
bool updateHeader(QSqlDatabase db, const QString& receiptNo, const ReceiptDraft& draft,
                  const CheckedReceipt& c, const TUser& actor, const QString& editTime, QString* error)
{
    TReceiptMain row = headerRow(receiptNo, draft, c);
    row.LastEditor = actor.Realname;
    row.LastEditTime = editTime;
    const auto columns = headerColumns({QStringLiteral("ReceiptNO"), QStringLiteral("Creater"),
                                        QStringLiteral("PrintTimes"), QStringLiteral("LastPrint")});
    const QString sql = RecordSql::UpdateInOrder(
        QStringLiteral("tb_ReceiptMain"), RecordSql::Names(columns) + RecordSql::Names(StudentColumns()),
        QStringLiteral("ReceiptNO"));
    int changed = 0;
    if (!Db::Execute(db, sql, headerValues(columns, row, draft.student) << receiptNo, error, &changed))
        return false;
    if (changed != 1) {
        *error = QStringLiteral("收据“%1”已不存在。").arg(receiptNo);
        return false;
    }
    return true;
}

/// The columns of a stored line, declared once; the line's number and its
/// receipt are bound beside them.
using LineColumns = RecordColumns<CheckedLine>;
const LineColumns& lineColumns()
{
    static const LineColumns columns = {
        {QStringLiteral("Code"), &CheckedLine::Code},
        {QStringLiteral("Name"), &CheckedLine::Name},
        {QStringLiteral("ProUnit"), &CheckedLine::ProUnit},
        {QStringLiteral("Num"), &CheckedLine::Num},
        {QStringLiteral("Price"), &CheckedLine::Price},
        {QStringLiteral("SubTotal"), &CheckedLine::SubTotal},
        {QStringLiteral("Remark"), &CheckedLine::Remark},
    };
    return columns;
}

QStringList lineBoxNames()
{
    QStringList names;
    for (int i = 9; i >= 1; --i)
        names << QStringLiteral("SubTotal%1").arg(i);
    return names;
}

/// The stored lines are numbered 1, 2, … in grid order, without gaps; all
/// of them go in with one statement.
bool insertLines(QSqlDatabase db, const QString& receiptNo, const QList<CheckedLine>& lines, QString* error)
{
    if (lines.isEmpty())
        return true;
    const QStringList boxNames = lineBoxNames();
    const QStringList columnNames = RecordSql::Names(lineColumns());
    const qsizetype numColumn = columnNames.indexOf(QStringLiteral("Num"));
    const qsizetype priceColumn = columnNames.indexOf(QStringLiteral("Price"));
    const QString sql = RecordSql::InsertInOrder(
        QStringLiteral("tb_ReceiptDetail"),
        QStringList{QStringLiteral("index"), QStringLiteral("ReceiptNO")} + columnNames + boxNames,
        int(lines.size()));
    SqlParams values;
    int index = 0;
    for (const CheckedLine& line : lines) {
        values << ++index << receiptNo;
        const QStringList texts = RecordSql::Values(lineColumns(), line);
        for (int i = 0; i < texts.size(); ++i) {
            // A line kept as stored may lack a quantity (lines of earlier
            // versions): its number columns then hold nothing, not "".
            const bool number = i == numColumn || i == priceColumn;
            values << (number && texts[i].isEmpty() ? QVariant() : QVariant(texts[i]));
        }
        for (int i = 0; i < boxNames.size(); ++i)
            values << line.boxes.value(i);
    }
    if (Db::Execute(db, sql, values, error))
        return true;
    *error = QStringLiteral("明细：") + *error;
    return false;
}

// The store works on this thread's connection, inside the receipt's transaction.
bool addStudentWhenNew(const TStudent& student, QString* error)
{
    bool exists = false;
    if (!StudentExists(student, &exists, error))
        return false;
    return exists || InsertStudent(student, error);
}

} // namespace

namespace ReceiptStore {

namespace {

/// Writes the rows of a checked receipt inside the transaction; names the
/// receipt's number in @p receiptNo, or gives the reason in @p error.
using Writer =
    std::function<bool(QSqlDatabase db, const CheckedReceipt& checked, QString* receiptNo, QString* error)>;

/// Takes, as the transaction's first step, the lock that orders this save
/// with those of other desks; false with @p transient set when another
/// desk was in the way and the save may start again.
using Locker = std::function<bool(QSqlDatabase db, bool* transient, QString* error)>;

/// After a commit whose answer was lost: whether the receipt the save
/// named is stored as this save wrote it (nullopt: could not be read).
using Lookup = std::function<std::optional<bool>(QSqlDatabase db, const QString& receiptNo)>;

/// Checks the draft (with @p loaded, the lines of a correction as they were
/// stored; a receipt must have a line to store: an empty new one would only
/// use up a number, an empty correction would wipe a receipt), then runs
/// @p write in one transaction:
/// everything is stored, or nothing. A save that another desk's lock kept
/// from starting runs again (Db::RunWrite), as long as @p patience lasts;
/// one that failed after it started does not. A connection lost at the
/// commit may have stored it, and it must never be stored twice: the
/// receipt is looked up when the connection is back.
SaveOutcome store(const ReceiptDraft& draft, const QList<ReceiptLine>* loaded, const Locker& lock,
                  const Writer& write, const Lookup& lookup, const Db::WritePatience& patience)
{
    SaveOutcome out;
    CheckedReceipt checked;
    if (!CheckReceipt(draft, &checked, &out, loaded))
        return out;
    if (checked.lines.isEmpty()) {
        out.error = QStringLiteral("请至少填写一条收费明细");
        out.notice = true;
        return out;
    }
    QString receiptNo;
    const Db::WriteOutcome written = Db::RunWrite(
        [&](QSqlDatabase db, bool* transient, QString* error) {
            receiptNo.clear();
            return lock(db, transient, error) && write(db, checked, &receiptNo, error);
        },
        [&](QSqlDatabase db) { return receiptNo.isEmpty() ? std::optional<bool>(false) : lookup(db, receiptNo); },
        patience);
    out.lookedUp = written.lookedUp;
    switch (written.result) {
    case Db::WriteOutcome::Done:
        out.ok = true;
        out.receiptNo = receiptNo;
        return out;
    case Db::WriteOutcome::Failed:
        out.error = written.lookedUp ? lostNotStoredText(written.error) : failedText(written.error);
        return out;
    case Db::WriteOutcome::Busy:
        out.error = written.error;
        out.busy = true;
        out.notice = true;
        return out;
    case Db::WriteOutcome::Unknown:
        out.error = unknownText(receiptNo.isEmpty() ? draft.main.ReceiptNO : receiptNo, written.error);
        out.receiptNo = receiptNo;
        out.unknown = true;
        return out;
    }
    return out;
}

/// Runs @p sql as the lock of a save; a lock wait that ended in a deadlock
/// or time-out is transient.
bool runLock(QSqlDatabase db, const QString& sql, const SqlParams& params, bool* transient, QString* error)
{
    QSqlQuery query(db);
    if (!query.prepare(sql)) {
        *error = query.lastError().text();
        return false;
    }
    for (const QVariant& value : params)
        query.addBindValue(value);
    if (query.exec())
        return true;
    *error = query.lastError().text();
    *transient = Db::IsTransient(query.lastError());
    return false;
}

} // namespace

SaveOutcome SaveNewReceipt(const ReceiptDraft& draft, const TUser& actor, const Db::WritePatience& patience)
{
    // New receipts of all desks take their numbers one after the other: the
    // numbering row stays locked until the save ends. A new student goes in
    // before: the other desks need not wait for that.
    const Locker lockNumbering = [&draft](QSqlDatabase db, bool* transient, QString* error) {
        return addStudentWhenNew(draft.student, error) &&
               runLock(db, LockNumberingStatement(), {}, transient, error);
    };
    QString creater;
    QString total;
    QString date;
    // A receipt found under the number after a lost commit is this save's
    // when it has this save's creator, total and date.
    const Lookup stored = [&](QSqlDatabase db, const QString& receiptNo) -> std::optional<bool> {
        const auto found = storedFields(db, receiptNo, QStringLiteral("Creater, Total, ReceiptDate"));
        if (!found)
            return std::nullopt;
        return !found->isEmpty() && found->at(0) == creater && sameMoney(found->at(1), total) &&
               found->at(2) == date;
    };
    QString renumbered;
    SaveOutcome out = store(
        draft, nullptr, lockNumbering,
        [&](QSqlDatabase db, const CheckedReceipt& checked, QString* receiptNo, QString* error) {
            creater = actor.Realname;
            total = checked.totalText;
            date = checked.receiptDate;
            NumberingScheme scheme;
            bool advance = false;
            renumbered.clear();
            return ReadNumberingScheme(db, &scheme, error) &&
                   chooseReceiptNo(db, draft, scheme, receiptNo, &advance, &renumbered, error) &&
                   insertHeader(db, *receiptNo, draft, checked, actor, error) &&
                   insertLines(db, *receiptNo, checked.lines, error) &&
                   (!advance || AdvanceReceiptNo(db, scheme, error));
        },
        stored, patience);
    if (out.ok)
        out.renumbered = renumbered;
    return out;
}

SaveOutcome UpdateReceipt(const ReceiptDraft& draft, const TUser& actor, const Db::WritePatience& patience)
{
    // Two desks correcting one receipt: the second waits for the first to
    // end, then replaces its header and lines whole (the later save wins).
    const Locker lockReceipt = [&draft](QSqlDatabase db, bool* transient, QString* error) {
        return runLock(db, kReceiptExists + SqlDialect::ForUpdate(), {draft.main.ReceiptNO}, transient,
                       error);
    };
    QString editTime;
    // A correction found after a lost commit is this save's when the
    // receipt carries this save's editor and time.
    const Lookup stored = [&](QSqlDatabase db, const QString& receiptNo) -> std::optional<bool> {
        const auto found = storedFields(db, receiptNo, QStringLiteral("LastEditor, LastEditTime"));
        if (!found)
            return std::nullopt;
        return !found->isEmpty() && found->at(0) == actor.Realname && found->at(1) == editTime;
    };
    return store(
        draft, &draft.loadedLines, lockReceipt,
        [&](QSqlDatabase db, const CheckedReceipt& checked, QString* receiptNo, QString* error) {
            editTime = DateTimeToText(Clock::Now());
            bool exists = false;
            if (!receiptExists(db, draft.main.ReceiptNO, &exists, error, receiptNo))
                return false;
            if (!exists) {
                *error =
                    QStringLiteral("收据“%1”已不存在（可能已被删除），无法修改。").arg(draft.main.ReceiptNO);
                return false;
            }
            const std::optional<QStringList> state = Db::FirstRow(
                db, QStringLiteral("select Status, Total from tb_ReceiptMain where ReceiptNO = ?"),
                {*receiptNo}, error);
            if (!state)
                return false;
            // Only an issued receipt is corrected: a void one is kept as it
            // was voided.
            const std::optional<ReceiptState> stored = ReceiptStateFromStatus(state->value(0));
            if (stored != ReceiptState::Issued) {
                *error =
                    stored == ReceiptState::Void
                        ? QStringLiteral("收据“%1”已作废，不能修改。").arg(*receiptNo)
                        : QStringLiteral("收据“%1”的状态为“%2”，不能修改。").arg(*receiptNo, state->value(0));
                return false;
            }
            // Money paid back on its lines holds them as they are.
            const std::optional<bool> refunded = RefundStore::HasRefunds(db, *receiptNo, error);
            if (!refunded)
                return false;
            if (*refunded) {
                *error = RefundStore::HasRefundsText(*receiptNo);
                return false;
            }
            // The log keeps who changed it, when, and the money before and after.
            const QString reason = QStringLiteral("合计金额：修改前 %1，修改后 %2")
                                       .arg(AmountText(state->value(1)), checked.totalText);
            return Db::Execute(db, DeleteLinesStatement(), {*receiptNo}, error) &&
                   updateHeader(db, *receiptNo, draft, checked, actor, editTime, error) &&
                   insertLines(db, *receiptNo, checked.lines, error) &&
                   ReceiptLog::AddRow(db, ReceiptLog::kCorrected, *receiptNo, actor.Realname,
                                      ReceiptLog::Because(reason), error);
        },
        stored, patience);
}

QString DeleteLinesStatement()
{
    return QStringLiteral("delete from tb_ReceiptDetail where ReceiptNO = ?");
}

bool ReceiptNoExists(const QString& receiptNo, QString* error)
{
    return SqlHasRows(kReceiptExists, {receiptNo}, error);
}

} // namespace ReceiptStore
