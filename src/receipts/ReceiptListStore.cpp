#include "receipts/ReceiptListStore.h"

#include "core/DateFormats.h"
#include "data/Database.h"
#include "data/SqlDialect.h"

#include <QSqlQuery>

namespace ReceiptListStore {

namespace {

// A receipt's header and lines go together or not at all.
bool runTogether(const QList<Statement>& statements, int* firstRows, QString* error)
{
    QSqlDatabase db = Db::Connection();
    TransactionGuard tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = tx.errorText();
        return false;
    }
    {
        QSqlQuery q(db);
        for (int i = 0; i < statements.size(); ++i) {
            if (!RunStatement(q, statements.at(i).sql, statements.at(i).params, error))
                return false;
            if (i == 0 && firstRows)
                *firstRows = q.numRowsAffected();
        }
    }
    if (!tx.commit()) {
        if (error)
            *error = tx.errorText();
        return false;
    }
    return true;
}

} // namespace

std::optional<DateRange> QuickRange(int tag, const QDate& today)
{
    QDate first;
    QDate last;
    switch (tag) {
    case 1:
        first = last = today;
        break;
    case 2:
        first = QDate(today.year(), today.month(), 1).addMonths(-1);
        last = first.addDays(first.daysInMonth() - 1);
        break;
    case 3:
        first = QDate(today.year(), today.month(), 1);
        last = first.addDays(first.daysInMonth() - 1);
        break;
    default:
        return std::nullopt;
    }
    return DateRange{TextToDateTime(SqlDialect::DayStart(first)), TextToDateTime(SqlDialect::DayEnd(last))};
}

Statement ListStatement(const std::optional<DateRange>& range)
{
    // The list shows 23 of the header's 50 columns; naming them spares
    // reading the rest (a third of the time at a million receipts).
    QStringList fields;
    for (const GridColumnSpec& column : ReceiptMainColumns())
        fields << column.field;
    Statement s;
    s.sql = QStringLiteral(" select ") + fields.join(QStringLiteral(", ")) +
            QStringLiteral("\n from   tb_ReceiptMain\n");
    if (range) {
        // Date-times are "yyyy-MM-dd HH:mm:ss" text, which compares in time order.
        s.sql += QStringLiteral(" where ReceiptDate between ? and ?\n");
        s.params << DateTimeToText(range->begin) << DateTimeToText(range->end);
    }
    s.sql += QStringLiteral(" order by  Id desc");
    return s;
}

QList<GridColumnSpec> ReceiptMainColumns()
{
    const struct
    {
        const char* caption;
        const char* field;
        int width;
    } columns[] = {
        {"收据编号", "ReceiptNO", 120},
        {"开据日期", "ReceiptDate", 120},
        {"合计金额", "Total", 120},
        {"学校信息", "School", 120},
        {"班级信息", "Grade", 120},
        {"学生姓名", "StudentName", 120},
        {"学生电话", "StudentPhone", 120},
        {"身份证号", "IDCard", 150},
        {"现在住址", "Address", 200},
        {"上课内容", "Major", 120},
        {"上课老师", "Teacher", 120},
        {"上课时间", "Classtime", 120},
        {"上课地点", "Classroom", 120},
        {"付款方式", "PayType", 120},
        {"会计", "Accountant", 120},
        {"复核", "Recheck", 120},
        {"出纳", "Cashier", 120},
        {"制单人", "Creater", 120},
        {"收据备注", "Remark", 120},
        {"打印次数", "PrintTimes", 120},
        {"最后打印", "LastPrint", 120},
        {"最后修改人", "LastEditor", 120},
        {"最后修改时间", "LastEditTime", 200},
    };
    QList<GridColumnSpec> out;
    for (const auto& c : columns) {
        GridColumnSpec spec;
        spec.caption = QString::fromUtf8(c.caption);
        spec.field = QString::fromLatin1(c.field);
        spec.width = c.width;
        out << spec;
    }
    out[2].kind = GridDataKind::Money;
    out[2].displayFormat = QStringLiteral(",0.00");
    out[19].kind = GridDataKind::Integer;
    return out;
}

bool DeleteReceipt(const QString& receiptNo, bool* found, QString* error)
{
    int headers = 0;
    const bool ok =
        runTogether({{QStringLiteral(" delete from tb_ReceiptMain\n where  ReceiptNO = ?"), {receiptNo}},
                     {QStringLiteral(" delete from tb_ReceiptDetail\n where  ReceiptNO = ?"), {receiptNo}}},
                    &headers, error);
    if (found)
        *found = headers > 0;
    return ok;
}

bool DeleteReceiptDetail(const QString& receiptNo)
{
    return ExecSql(QStringLiteral(" delete from tb_ReceiptDetail\n where  ReceiptNO = ?"), {receiptNo});
}

bool DeleteAllReceipts(QString* error)
{
    return runTogether({{QStringLiteral(" delete from tb_ReceiptMain "), {}},
                        {QStringLiteral(" delete from tb_ReceiptDetail "), {}}},
                       nullptr, error);
}

} // namespace ReceiptListStore
