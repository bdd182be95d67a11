/*
 * Supplies the data for the grid tests: five receipts, a helper that inserts them into
 * tb_ReceiptMain in list order, the column specs a grid is built from, and the query listing them
 * newest first. The values are picked so searching, sorting and grouping give known results: a
 * lower-case number in r004, equal totals in R002 and R005, a negative total, and Latin names
 * beside Chinese ones.
 */
#pragma once

#include "data/SqlHelpers.h"
#include "grid/GridStore.h"

#include <QList>
#include <QString>

/// A few receipts with known values, and the columns the grid tests show.
namespace GridFixture {

struct Receipt
{
    // All fields are strings and are inserted as given, dates and totals included.
    QString no, date, total, school, grade, name;
};

inline QList<Receipt> receipts()
{
    // Inserted in this order, so "order by Id desc" lists them reversed.
    return {
        {QStringLiteral("R001"), QStringLiteral("2018-01-05 09:00:00"), QStringLiteral("100.00"),
         QStringLiteral("一中"), QStringLiteral("一班"), QStringLiteral("张三")},
        {QStringLiteral("R002"), QStringLiteral("2018-01-06 10:00:00"), QStringLiteral("20.50"),
         QStringLiteral("二中"), QStringLiteral("一班"), QStringLiteral("李四")},
        {QStringLiteral("R003"), QStringLiteral("2018-01-07 11:00:00"), QStringLiteral("1234.56"),
         QStringLiteral("一中"), QStringLiteral("二班"), QStringLiteral("Wang Wu")},
        {QStringLiteral("r004"), QStringLiteral("2018-02-01 12:00:00"), QStringLiteral("-3.00"),
         QStringLiteral("一中"), QStringLiteral("一班"), QStringLiteral("wang liu")},
        {QStringLiteral("R005"), QStringLiteral("2018-02-02 13:00:00"), QStringLiteral("20.50"),
         QStringLiteral("二中"), QStringLiteral("二班"), QStringLiteral("赵七")},
    };
}

// Stops at the first failed insert and returns false; rows already inserted stay in the table.
inline bool insertReceipts()
{
    for (const Receipt& r : receipts()) {
        if (!ExecSql(
                QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Total, School, Grade, "
                               "StudentName) values (?, ?, ?, ?, ?, ?)"),
                {r.no, r.date, r.total, r.school, r.grade, r.name}))
            return false;
    }
    return true;
}

inline QList<GridColumnSpec> columns()
{
    // Total is a money column with format ",0.00", so 1234.56 shows as 1,234.56; StudentName is
    // the only spec with false, and the tests find it hidden and unsearched.
    return {
        {QStringLiteral("ReceiptNO"), QStringLiteral("收据编号"), 120, true, GridDataKind::Text, {}},
        {QStringLiteral("ReceiptDate"), QStringLiteral("开据日期"), 120, true, GridDataKind::Text, {}},
        {QStringLiteral("Total"), QStringLiteral("合计金额"), 120, true, GridDataKind::Money,
         QStringLiteral(",0.00")},
        {QStringLiteral("School"), QStringLiteral("学校信息"), 120, true, GridDataKind::Text, {}},
        {QStringLiteral("Grade"), QStringLiteral("班级信息"), 120, true, GridDataKind::Text, {}},
        {QStringLiteral("StudentName"), QStringLiteral("学生姓名"), 120, false, GridDataKind::Text, {}},
    };
}

inline QString selectAll()
{
    // Id descending lists R005 first and R001 last.
    return QStringLiteral("select * from tb_ReceiptMain order by Id desc");
}

} // namespace GridFixture
