#include "receipts/ReceiptListStore.h"

#include "core/DateFormats.h"
#include "data/Database.h"
#include "data/SqlDialect.h"
#include "receipts/ReceiptStore.h"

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

bool DeleteReceipt(const QString& receiptNo, bool* found, QString* error)
{
    int headers = 0;
    const bool ok =
        runTogether({{QStringLiteral(" delete from tb_ReceiptMain\n where  ReceiptNO = ?"), {receiptNo}},
                     {ReceiptStore::DeleteLinesStatement(), {receiptNo}}},
                    &headers, error);
    if (found)
        *found = headers > 0;
    return ok;
}

bool DeleteReceiptDetail(const QString& receiptNo, QString* error)
{
    return ExecSql(ReceiptStore::DeleteLinesStatement(), {receiptNo}, error);
}

bool DeleteAllReceipts(QString* error)
{
    return runTogether({{QStringLiteral(" delete from tb_ReceiptMain "), {}},
                        {QStringLiteral(" delete from tb_ReceiptDetail "), {}}},
                       nullptr, error);
}

} // namespace ReceiptListStore
