#include "receipts/ReceiptStore.h"

#include "core/Money.h"
#include "data/SqlHelpers.h"

#include <QSqlQuery>

#include <utility>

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

void readHeader(const QSqlQuery& q, ReceiptDraft* draft)
{
    TReceiptMain& m = draft->main;
    const std::pair<QString*, const char*> columns[] = {{&m.id, "Id"},
                                                        {&m.ReceiptNO, "ReceiptNO"},
                                                        {&m.ReceiptDate, "ReceiptDate"},
                                                        {&m.Paytype, "Paytype"},
                                                        {&m.Accountant, "Accountant"},
                                                        {&m.Recheck, "Recheck"},
                                                        {&m.Cashier, "Cashier"},
                                                        {&m.Creater, "Creater"},
                                                        {&m.TotalBig, "TotalBig"},
                                                        {&m.TotalBig9, "TotalBig9"},
                                                        {&m.TotalBig8, "TotalBig8"},
                                                        {&m.TotalBig7, "TotalBig7"},
                                                        {&m.TotalBig6, "TotalBig6"},
                                                        {&m.TotalBig5, "TotalBig5"},
                                                        {&m.TotalBig4, "TotalBig4"},
                                                        {&m.TotalBig3, "TotalBig3"},
                                                        {&m.TotalBig2, "TotalBig2"},
                                                        {&m.TotalBig1, "TotalBig1"},
                                                        {&m.Remark, "Remark"},
                                                        {&m.PrintTimes, "PrintTimes"},
                                                        {&m.LastPrint, "LastPrint"},
                                                        {&m.LastEditor, "LastEditor"},
                                                        {&m.LastEditTime, "LastEditTime"}};
    for (const auto& [field, column] : columns)
        *field = text(q, QLatin1String(column));
    m.Total = amountText(q, QStringLiteral("Total"));
    TStudent& s = draft->student;
    const std::pair<QString*, const char*> student[] = {{&s.School, "School"},
                                                        {&s.Grade, "Grade"},
                                                        {&s.StudentName, "StudentName"},
                                                        {&s.StudentPhone, "StudentPhone"},
                                                        {&s.IDCard, "IDCard"},
                                                        {&s.Address, "Address"},
                                                        {&s.Major, "Major"},
                                                        {&s.Teacher, "Teacher"},
                                                        {&s.Classtime, "Classtime"},
                                                        {&s.Classroom, "Classroom"}};
    for (const auto& [field, column] : student)
        *field = text(q, QLatin1String(column));
}

ReceiptLine readLine(const QSqlQuery& q)
{
    ReceiptLine line;
    line.Code = text(q, QStringLiteral("Code"));
    line.Name = text(q, QStringLiteral("Name"));
    line.ProUnit = text(q, QStringLiteral("ProUnit"));
    line.Num = text(q, QStringLiteral("Num"));
    line.Price = amountText(q, QStringLiteral("Price"));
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
    if (!header.isActive() || !header.next())
        return std::nullopt;
    ReceiptDraft draft;
    readHeader(header, &draft);
    QSqlQuery lines =
        GetQuery(QStringLiteral("select * from tb_ReceiptDetail where ReceiptNO = ? order by Id"),
                 {draft.main.ReceiptNO}, error);
    if (!lines.isActive())
        return std::nullopt;
    while (lines.next())
        draft.lines.append(readLine(lines));
    return draft;
}

} // namespace ReceiptStore
