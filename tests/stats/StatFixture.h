#pragma once

// A handful of receipts for the statistics tests, with the amounts kept
// here in fen so that the expected sums never go through the program's
// own arithmetic.

#include "core/DateFormats.h"
#include "core/Money.h"
#include "data/SqlHelpers.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTest>

namespace StatFixture {

struct Line
{
    const char* code;
    const char* name;
    int num;
    qint64 priceFen;
};

struct Receipt
{
    const char* no;
    const char* date;
    const char* paytype;
    const char* accountant;
    const char* recheck;
    const char* cashier;
    QList<Line> lines;
};

inline const QList<Receipt>& Receipts()
{
    static const QList<Receipt> receipts = {
        {"R1", "2018-03-01 00:00:00", "现金", "会计A", "复核A", "出纳A",
         {{"P1", "钢琴课", 2, 1000}, {"P2", "舞蹈课", 1, 10}}},
        {"R2", "2018-03-15 12:30:00", "微信", "会计B", "复核A", "出纳B",
         {{"P1", "钢琴课", 1, 1200}, {"P2", "舞蹈课", 3, 10}}},
        {"R3", "2018-03-31 23:59:59", "现金", "会计%", "复核B", "出纳A", {{"P2", "舞蹈课", 3, 10}}},
        {"R4", "2018-04-01 00:00:00", "现金", "O'Brien", "复核B", "出纳A", {}},
        {"R5", "2018-02-28 23:59:59", "", "会计A", "", "出纳A", {{"P3", "美术课", 1, 20}}},
        {"R6", "2018-03-20 08:00:00", "现金", "会计_", "复核A", "出纳A",
         {{"P3", "美术课", 7, 999999999}, {"P1", "钢琴课", 1, 1000}, {"P2", "舞蹈课", 1, 1}}},
        {"R7", "2017-12-31 10:00:00", "刷卡", "[会计]", "复核A", "出纳A", {{"P2", "舞蹈课", 10, 10}}},
    };
    return receipts;
}

inline qint64 LineFen(const Line& line)
{
    return line.priceFen * line.num;
}

inline qint64 ReceiptFen(const Receipt& r)
{
    qint64 fen = 0;
    for (const Line& line : r.lines)
        fen += LineFen(line);
    return fen;
}

inline const Receipt* Find(const QString& no)
{
    for (const Receipt& r : Receipts()) {
        if (no == QLatin1String(r.no))
            return &r;
    }
    return nullptr;
}

/// Writes the receipts into the program's database (amounts as two-decimal
/// text, as the editor saves them). Each receipt's lines are written last
/// line first, so that their order has to come from their position; R7's
/// lines carry its number in small letters ("r7"), which the database takes
/// as the same number; and one line belongs to no receipt at all.
inline bool Insert()
{
    if (!ExecSql(QStringLiteral("insert into tb_ReceiptDetail (\"index\", ReceiptNO, Code, Name, ProUnit, Num, "
                                "Price, SubTotal) values (1, 'R404', 'P1', '钢琴课', '节', 1, '10.00', '10.00')")))
        return false;
    for (const Receipt& r : Receipts()) {
        if (!ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Paytype, Accountant, "
                                    "Recheck, Cashier, Total, StudentName, Teacher) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {QString::fromUtf8(r.no), QString::fromUtf8(r.date), QString::fromUtf8(r.paytype),
                      QString::fromUtf8(r.accountant), QString::fromUtf8(r.recheck), QString::fromUtf8(r.cashier),
                      Money::fromFen(ReceiptFen(r)).toText(), QStringLiteral("学生") + QString::fromUtf8(r.no),
                      QStringLiteral("老师")}))
            return false;
        const QString lineNo = QString::fromUtf8(r.no) == QLatin1String("R7") ? QStringLiteral("r7")
                                                                               : QString::fromUtf8(r.no);
        for (qsizetype index = r.lines.size(); index >= 1; --index) {
            const Line& line = r.lines.at(index - 1);
            if (!ExecSql(QStringLiteral("insert into tb_ReceiptDetail (\"index\", ReceiptNO, Code, Name, ProUnit, "
                                        "Num, Price, SubTotal) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {int(index), lineNo, QString::fromUtf8(line.code),
                          QString::fromUtf8(line.name), QStringLiteral("节"), QString::number(line.num),
                          Money::fromFen(line.priceFen).toText(), Money::fromFen(LineFen(line)).toText()}))
                return false;
        }
    }
    return true;
}

} // namespace StatFixture
