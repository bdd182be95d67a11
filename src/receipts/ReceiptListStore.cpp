/*
 * Builds the receipt list's query and quick date ranges, and deletes receipts with a log entry.
 * The three delete functions differ only in their log action, WHERE text and statements. All of
 * them go through deleteLogged, which checks the right, opens a transaction, refuses receipts with
 * refund slips in force, writes the log rows, runs the statements and commits. QuickRange and
 * ListStatement give the list its optional date filter; ReceiptMainColumns supplies both the grid
 * columns and the select list.
 */
#include "receipts/ReceiptListStore.h"

#include "core/DateFormats.h"
#include "core/Failure.h"
#include "data/Database.h"
#include "data/Roles.h"
#include "data/SqlDialect.h"
#include "receipts/ReceiptLog.h"
#include "receipts/ReceiptStore.h"
#include "receipts/RefundStore.h"

#include <QSqlQuery>

namespace ReceiptListStore {

namespace {

/// Logs the receipts @p where finds as deleted (@p action), then runs
/// @p statements, all in one transaction: a deletion is logged or not made.
/// @p firstRows gets the rows the first statement touched; when it touched
/// none nothing is kept (no log row either).
bool deleteLogged(const QString& action, const QString& where, const SqlParams& params, const TUser& actor,
                  const QString& reason, const QList<Statement>& statements, int* firstRows, QString* error)
{
    // Cleared so a success leaves no earlier text behind.
    if (error)
        error->clear();
    if (!HasRight(actor, Right::DeleteReceipts))
        return Fail(error, RefusalText(Right::DeleteReceipts));
    QSqlDatabase db = Db::Connection();
    // Every early return below leaves the transaction uncommitted for the guard.
    TransactionGuard tx(db);
    if (!tx.isActive())
        return Fail(error, tx.errorText());
    // Refund slips in force keep their receipt, lines and all, until they
    // are voided.
    const std::optional<QString> refunded = RefundStore::FirstReceiptWithRefunds(db, where, params, error);
    // nullopt means the lookup failed with error set; an empty text means no receipt has refunds.
    if (!refunded)
        return false;
    if (!refunded->isEmpty())
        return Fail(error, RefundStore::HasRefundsText(*refunded));
    // Written before the statements, while the receipts the WHERE text selects are still there.
    if (!ReceiptLog::AddRows(db, action, where, params, actor.Realname, ReceiptLog::Because(reason), error))
        return false;
    {
        QSqlQuery q(db);
        for (int i = 0; i < statements.size(); ++i) {
            if (!RunStatement(q, statements.at(i).sql, statements.at(i).params, error))
                return false;
            if (i == 0 && firstRows)
                *firstRows = q.numRowsAffected();
        }
    }
    if (firstRows && *firstRows == 0)
        return true; // the guard rolls the log row back
    // A failed commit is reported with the guard's text.
    return tx.commit() || Fail(error, tx.errorText());
}

} // namespace

std::optional<DateRange> QuickRange(int tag, const QDate& today)
{
    QDate first;
    QDate last;
    switch (tag) {
    // Tag 1 is today, 2 last month, 3 this month; any other tag gives no range.
    case 1:
        first = last = today;
        break;
    case 2:
        first = QDate(today.year(), today.month(), 1).addMonths(-1);
        // last is first + daysInMonth − 1, so a 31-day month spans days 1 to 31.
        last = first.addDays(first.daysInMonth() - 1);
        break;
    case 3:
        first = QDate(today.year(), today.month(), 1);
        last = first.addDays(first.daysInMonth() - 1);
        break;
    default:
        return std::nullopt;
    }
    // Whole days: start of the first day to end of the last, parsed back from the dialect's text.
    return DateRange{TextToDateTime(SqlDialect::DayStart(first)), TextToDateTime(SqlDialect::DayEnd(last))};
}

Statement ListStatement(const std::optional<DateRange>& range)
{
    // The list shows 24 of the header's 54 columns; naming them spares
    // reading the rest (a third of the time at a million receipts).
    QStringList fields;
    // The select list comes from the grid columns, so a column added there is also read.
    for (const GridColumnSpec& column : ReceiptMainColumns())
        fields << column.field;
    Statement s;
    s.sql = QStringLiteral(" select ") + fields.join(QStringLiteral(", ")) +
            QStringLiteral("\n from   tb_ReceiptMain\n");
    if (range) {
        // Date-times are "yyyy-MM-dd HH:mm:ss" text, which compares in time order.
        s.sql += QStringLiteral(" where ReceiptDate between ? and ?\n");
        // between includes both ends.
        s.params << DateTimeToText(range->begin) << DateTimeToText(range->end);
    }
    // Highest Id first.
    s.sql += QStringLiteral(" order by  Id desc");
    return s;
}

QList<GridColumnSpec> ReceiptMainColumns()
{
    const QString money = QStringLiteral(",0.00");
    const auto text = [](const char* caption, const char* field, int width) {
        return GridColumnSpec{
            QString::fromLatin1(field), QString::fromUtf8(caption), width, true, GridDataKind::Text, {}};
    };
    const auto dateTime = [&text](const char* caption, const char* field, int width) {
        GridColumnSpec spec = text(caption, field, width);
        spec.dateTime = true;
        return spec;
    };
    return {
        text("收据编号", "ReceiptNO", 120),
        text("状态", "Status", 60),
        dateTime("开据日期", "ReceiptDate", 120),
        {QStringLiteral("Total"), QStringLiteral("合计金额"), 120, true, GridDataKind::Money, money},
        text("学校信息", "School", 120),
        text("班级信息", "Grade", 120),
        text("学生姓名", "StudentName", 120),
        text("学生电话", "StudentPhone", 120),
        text("身份证号", "IDCard", 150),
        text("现在住址", "Address", 200),
        text("上课内容", "Major", 120),
        text("上课老师", "Teacher", 120),
        text("上课时间", "Classtime", 120),
        text("上课地点", "Classroom", 120),
        text("付款方式", "PayType", 120),
        text("会计", "Accountant", 120),
        text("复核", "Recheck", 120),
        text("出纳", "Cashier", 120),
        text("制单人", "Creater", 120),
        text("收据备注", "Remark", 120),
        {QStringLiteral("PrintTimes"), QStringLiteral("打印次数"), 120, true, GridDataKind::Integer, {}},
        dateTime("最后打印", "LastPrint", 120),
        text("最后修改人", "LastEditor", 120),
        dateTime("最后修改时间", "LastEditTime", 200),
    };
}

bool DeleteReceipt(const QString& receiptNo, const TUser& actor, const QString& reason, bool* found,
                   QString* error)
{
    int headers = 0;
    const bool ok =
        deleteLogged(ReceiptLog::kDeleted, QStringLiteral("ReceiptNO = ?"), {receiptNo}, actor, reason,
                     {{QStringLiteral(" delete from tb_ReceiptMain\n where  ReceiptNO = ?"), {receiptNo}},
                      {ReceiptStore::DeleteLinesStatement(), {receiptNo}}},
                     &headers, error);
    // When no header matched, ok is still true, but nothing was committed, not even the log row.
    if (found)
        *found = headers > 0;
    return ok;
}

bool DeleteReceiptDetail(const QString& receiptNo, const TUser& actor, const QString& reason, QString* error)
{
    int lines = 0;
    if (!deleteLogged(ReceiptLog::kLinesDeleted, QStringLiteral("ReceiptNO = ?"), {receiptNo}, actor, reason,
                      {{ReceiptStore::DeleteLinesStatement(), {receiptNo}}}, &lines, error))
        return false;
    // If no lines were deleted the result is false, reported through Fail with an empty message,
    // and the log row is not kept.
    return lines > 0 || Fail(error, QString());
}

bool DeleteAllReceipts(const TUser& actor, const QString& reason, QString* error)
{
    // No row counter is passed, so this commits even when the tables were empty; "1 = 1" logs
    // every receipt.
    return deleteLogged(ReceiptLog::kDeleted, QStringLiteral("1 = 1"), {}, actor, reason,
                        {{QStringLiteral(" delete from tb_ReceiptMain "), {}},
                         {QStringLiteral(" delete from tb_ReceiptDetail "), {}}},
                        nullptr, error);
}

} // namespace ReceiptListStore
