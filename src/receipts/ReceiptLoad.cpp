/*
 * Loads one stored receipt into a ReceiptDraft: first the header row found by its number, then
 * that receipt's lines in Id order. readHeader fills the header and the student through their
 * declared column lists, while readLine maps each detail row field by field. Amounts are rewritten
 * as two-decimal text, and a copy of the loaded lines is kept in loadedLines beside the lines the
 * editor may change.
 */
#include "receipts/ReceiptStore.h"

#include "core/Money.h"
#include "data/RecordColumns.h"
#include "data/SqlHelpers.h"

#include <QSqlQuery>

namespace {

QString text(const QSqlQuery& query, const QString& column)
{
    return FieldText(query.value(column));
}

/// Amount columns come back as numbers ("45", "37.5"); the editor shows them
/// with two decimals.
QString amountText(const QSqlQuery& query, const QString& column)
{
    return AmountText(text(query, column));
}

// The header and the student by their declared columns; the total with
// two decimals.
void readHeader(const QSqlQuery& q, ReceiptDraft* draft)
{
    draft->main.id = text(q, QStringLiteral("Id"));
    RecordSql::Read(q, ReceiptMainColumns(), &draft->main);
    // Overwrites whatever the column read put into Total with the two-decimal text, so this line
    // must stay after RecordSql::Read.
    draft->main.Total = amountText(q, QStringLiteral("Total"));
    RecordSql::Read(q, StudentColumns(), &draft->student);
}

ReceiptLine readLine(const QSqlQuery& q)
{
    ReceiptLine line;
    line.Code = text(q, QStringLiteral("Code"));
    line.Name = text(q, QStringLiteral("Name"));
    line.ProUnit = text(q, QStringLiteral("ProUnit"));
    line.Num = text(q, QStringLiteral("Num"));
    line.Price = ExactDecimalText(text(q, QStringLiteral("Price")));
    line.SubTotal = amountText(q, QStringLiteral("SubTotal"));
    line.Remark = text(q, QStringLiteral("Remark"));
    return line;
}

} // namespace

namespace ReceiptStore {

std::optional<ReceiptDraft> LoadReceipt(const QString& receiptNo, QString* error)
{
    QSqlQuery header =
        GetQuery(QStringLiteral("select * from tb_ReceiptMain where ReceiptNO = ?"), {receiptNo}, error);
    // A failed statement and a number with no header both end here with nullopt.
    if (!header.isActive() || !header.next())
        return std::nullopt;
    ReceiptDraft draft;
    readHeader(header, &draft);
    QSqlQuery lines =
        GetQuery(QStringLiteral("select * from tb_ReceiptDetail where ReceiptNO = ? order by Id"),
                 {draft.main.ReceiptNO}, error);
    // A failed lines query drops the whole draft, so a header is never returned without its lines.
    if (!lines.isActive())
        return std::nullopt;
    while (lines.next())
        draft.lines.append(readLine(lines));
    draft.loadedLines = draft.lines;
    return draft;
}

} // namespace ReceiptStore
