#pragma once

#include "receipts/Numbering.h"
#include "receipts/ReceiptStore.h"

/// A ten-line receipt as the editor hands it over, numbered as the editor
/// shows it, for a new student @p student + @p n each time.
inline ReceiptDraft tenLineDraft(const QString& student, int n)
{
    ReceiptDraft d;
    d.main.ReceiptNO = NewReceiptNo();
    d.main.ReceiptDate = QStringLiteral("2018-01-25 14:03:09");
    d.main.Paytype = QStringLiteral("现金");
    d.main.Accountant = QStringLiteral("会计");
    d.main.Total = QStringLiteral("0");
    d.student.School = QStringLiteral("基准学校");
    d.student.Grade = QStringLiteral("基准班级");
    d.student.StudentName = student + QString::number(n);
    for (int i = 1; i <= 10; ++i) {
        d.lines.append({QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')),
                        QStringLiteral("项目%1").arg(i), QStringLiteral("次"), QString::number(i),
                        QStringLiteral("%1.25").arg(i * 7), QString(), QString()});
    }
    return d;
}
