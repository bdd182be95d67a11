/*
 * Writes and reads the receipt log. AddRows builds one insert…select that copies number, date,
 * student and total from every matching tb_ReceiptMain row. The log's own values are bound first
 * and the caller's where parameters last, and AddRow narrows the condition to one number.
 * ReceiptStatement selects exactly the fields of Columns(), so the query and the grid share one
 * column list.
 */
#include "receipts/ReceiptLog.h"

#include "core/Clock.h"
#include "core/DateFormats.h"

#include <QDateTime>
#include <QSqlQuery>

namespace ReceiptLog {

bool AddRows(QSqlDatabase db, const QString& action, const QString& where, const SqlParams& params,
             const QString& who, const Details& details, QString* error)
{
    // %1 is the caller's condition and %2 is either the header's Total column or a placeholder for
    // the given amount; with amount "50" the row keeps 50 whatever the header's total is.
    const QString sql =
        QStringLiteral(
            "insert into tb_ReceiptLog (LogTime, Who, Action, Reason, Template, Printer, Copies, ReceiptNO, "
            "ReceiptDate, StudentName, Total)\n"
            " select ?, ?, ?, ?, ?, ?, ?, ReceiptNO, ReceiptDate, StudentName, %2\n"
            " from   tb_ReceiptMain\n"
            " where  %1")
            .arg(where, details.amount.isEmpty() ? QStringLiteral("Total") : QStringLiteral("?"));
    const QDateTime when = details.when.isValid() ? details.when : Clock::Now();
    // The seven values fill the seven leading '?' of the select list, in order.
    SqlParams values = {DateTimeToText(when), who,           action, details.reason, details.templateName,
                        details.printer,      details.copies};
    // The amount follows them because its '?' stands after StudentName, and the where parameters
    // come last because the condition ends the statement.
    if (!details.amount.isEmpty())
        values << details.amount;
    values += params;
    QSqlQuery query(db);
    return RunStatement(query, sql, values, error);
}

bool AddRow(QSqlDatabase db, const QString& action, const QString& receiptNo, const QString& who,
            const Details& details, QString* error)
{
    return AddRows(db, action, QStringLiteral("ReceiptNO = ?"), {receiptNo}, who, details, error);
}

Statement ReceiptStatement(const QString& receiptNo)
{
    QStringList fields;
    for (const GridColumnSpec& column : Columns())
        fields << column.field;
    // Rows come oldest first because Id is assumed to grow with each insert.
    return {QStringLiteral(" select ") + fields.join(QStringLiteral(", ")) +
                QStringLiteral("\n from   tb_ReceiptLog\n where  ReceiptNO = ?\n order  by Id"),
            {receiptNo}};
}

QList<GridColumnSpec> Columns()
{
    const auto text = [](const char* field, const char* caption, int width) {
        GridColumnSpec spec;
        spec.field = QString::fromLatin1(field);
        spec.caption = QString::fromUtf8(caption);
        spec.width = width;
        return spec;
    };
    // Only LogTime and Copies get more than a field, caption and width: one is shown as a
    // date-time and the other as an integer. The other six are plain text.
    GridColumnSpec when = text("LogTime", "时间", 150);
    when.dateTime = true;
    GridColumnSpec copies = text("Copies", "份数", 60);
    copies.kind = GridDataKind::Integer;
    return {when,
            text("Action", "操作", 80),
            text("Who", "操作人", 100),
            text("Template", "模板", 120),
            text("Printer", "打印机或文件", 220),
            copies,
            text("Reason", "原因", 300),
            text("ReceiptNO", "收据编号", 120)};
}

} // namespace ReceiptLog
