#include "receipts/ReceiptStore.h"

#include "core/DateFormats.h"
#include "data/Database.h"
#include "data/SqlDialect.h"
#include "data/SqlHelpers.h"
#include "masterdata/StudentProduct.h"
#include "receipts/Numbering.h"
#include "receipts/ReceiptCheck.h"

#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace {

// ReceiptNO compares without letter case (its collation), through its unique index.
const QString kReceiptExists =
    QStringLiteral("select ReceiptNO from tb_ReceiptMain where ReceiptNO = ? limit 1");

QString failedText(const QString& reason)
{
    return QStringLiteral("保存收据失败，没有保存任何数据。\n\n") + reason;
}

SqlParams studentValues(const TStudent& s)
{
    return {s.School,  s.Grade, s.StudentName, s.StudentPhone, s.IDCard,
            s.Address, s.Major, s.Teacher,     s.Classtime,    s.Classroom};
}

/// Whether a receipt has @p receiptNo; @p stored gets the number as stored.
bool receiptExists(QSqlDatabase db, const QString& receiptNo, bool* exists, QString* error,
                   QString* stored = nullptr)
{
    QSqlQuery query(db);
    if (!RunStatement(query, kReceiptExists, {receiptNo}, error))
        return false;
    *exists = query.next();
    if (*exists && stored)
        *stored = FieldText(query.value(0));
    return true;
}

/// The number a new receipt is stored under: the one shown, or a newly
/// composed one when that is taken. Two receipts never share a number.
bool chooseReceiptNo(QSqlDatabase db, const QString& shown, QString* receiptNo, QString* error)
{
    bool taken = false;
    if (!shown.isEmpty() && !receiptExists(db, shown, &taken, error))
        return false;
    if (!shown.isEmpty() && !taken) {
        *receiptNo = shown;
        return true;
    }
    NumberingScheme scheme;
    if (!ReadNumberingScheme(db, &scheme, error))
        return false;
    *receiptNo = ComposeReceiptNo(scheme, QDate::currentDate());
    if (receiptNo->isEmpty()) {
        *error = QStringLiteral("收据单号为空，请在【收据编号】中设置单号。");
        return false;
    }
    if (!receiptExists(db, *receiptNo, &taken, error))
        return false;
    if (taken) {
        *error = QStringLiteral("收据单号“%1”已经存在，请在【收据编号】中修改起始数字。").arg(*receiptNo);
        return false;
    }
    return true;
}

bool insertHeader(QSqlDatabase db, const QString& receiptNo, const ReceiptDraft& draft,
                  const CheckedReceipt& c, QString* error)
{
    const TReceiptMain& m = draft.main;
    SqlParams params = {receiptNo, c.receiptDate,        m.Paytype,   m.Accountant, m.Recheck,
                        m.Cashier, CurrentUser.Realname, c.totalText, c.totalBig};
    for (const QString& box : c.totalBoxes)
        params << box;
    params << m.Remark << 0;
    params << studentValues(draft.student);
    const QString sql = QStringLiteral(
        "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Paytype, Accountant, Recheck, Cashier, Creater, "
        "Total, TotalBig, TotalBig9, TotalBig8, TotalBig7, TotalBig6, TotalBig5, TotalBig4, TotalBig3, "
        "TotalBig2, TotalBig1, Remark, PrintTimes, School, Grade, StudentName, StudentPhone, IDCard, "
        "Address, Major, Teacher, Classtime, Classroom) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    QSqlQuery query(db);
    return RunStatement(query, sql, params, error);
}

bool updateHeader(QSqlDatabase db, const QString& receiptNo, const ReceiptDraft& draft,
                  const CheckedReceipt& c, QString* error)
{
    const TReceiptMain& m = draft.main;
    SqlParams params = {c.receiptDate};
    params << studentValues(draft.student);
    params << m.Paytype << m.Accountant << m.Recheck << m.Cashier << c.totalText << c.totalBig;
    for (const QString& box : c.totalBoxes)
        params << box;
    params << m.Remark << CurrentUser.Realname << DateTimeToText(QDateTime::currentDateTime()) << receiptNo;
    const QString sql = QStringLiteral(
        "update tb_ReceiptMain set ReceiptDate = ?, School = ?, Grade = ?, StudentName = ?, "
        "StudentPhone = ?, IDCard = ?, Address = ?, Major = ?, Teacher = ?, Classtime = ?, Classroom = ?, "
        "Paytype = ?, Accountant = ?, Recheck = ?, Cashier = ?, Total = ?, TotalBig = ?, TotalBig9 = ?, "
        "TotalBig8 = ?, TotalBig7 = ?, TotalBig6 = ?, TotalBig5 = ?, TotalBig4 = ?, TotalBig3 = ?, "
        "TotalBig2 = ?, TotalBig1 = ?, Remark = ?, LastEditor = ?, LastEditTime = ? where ReceiptNO = ?");
    QSqlQuery query(db);
    if (!RunStatement(query, sql, params, error))
        return false;
    if (query.numRowsAffected() != 1) {
        *error = QStringLiteral("收据“%1”已不存在。").arg(receiptNo);
        return false;
    }
    return true;
}

/// The stored lines are numbered 1, 2, … in grid order, without gaps.
bool insertLines(QSqlDatabase db, const QString& receiptNo, const QList<CheckedLine>& lines, QString* error)
{
    QSqlQuery query(db);
    const QString sql =
        QStringLiteral("insert into tb_ReceiptDetail (") + SqlDialect::IndexColumn() +
        QStringLiteral(", ReceiptNO, Code, Name, ProUnit, Num, Price, SubTotal, SubTotal9, "
                       "SubTotal8, SubTotal7, SubTotal6, SubTotal5, SubTotal4, SubTotal3, "
                       "SubTotal2, SubTotal1, Remark) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?)");
    if (!query.prepare(sql)) {
        *error = query.lastError().text();
        return false;
    }
    int index = 0;
    for (const CheckedLine& line : lines) {
        SqlParams params = {++index,      receiptNo, line.Code,  line.Name,
                            line.ProUnit, line.Num,  line.Price, line.SubTotal};
        params << QVariantList(line.boxes.cbegin(), line.boxes.cend()) << line.Remark;
        for (int i = 0; i < params.size(); ++i)
            query.bindValue(i, BindableValue(params[i]));
        if (!query.exec()) {
            *error = QStringLiteral("第%1条明细：").arg(index) + query.lastError().text();
            return false;
        }
    }
    return true;
}

bool addStudentWhenNew(QSqlDatabase db, const TStudent& student, QString* error)
{
    bool exists = false;
    if (!StudentExists(db, student, &exists, error))
        return false;
    return exists || InsertStudent(db, student, error);
}

SaveOutcome failed(const QString& reason)
{
    SaveOutcome out;
    out.error = failedText(reason);
    return out;
}

} // namespace

namespace ReceiptStore {

namespace {

/// Writes the rows of a checked receipt inside the transaction; names the
/// receipt's number in @p receiptNo, or gives the reason in @p error.
using Writer =
    std::function<bool(QSqlDatabase db, const CheckedReceipt& checked, QString* receiptNo, QString* error)>;

/// Checks the draft, then runs @p write in one transaction: everything is
/// stored, or nothing.
SaveOutcome store(const ReceiptDraft& draft, const Writer& write)
{
    SaveOutcome out;
    CheckedReceipt checked;
    if (!CheckReceipt(draft, &checked, &out))
        return out;
    QSqlDatabase db = Db::Connection();
    TransactionGuard tx(db);
    if (!tx.isActive())
        return failed(tx.errorText());
    QString receiptNo;
    QString error;
    if (!write(db, checked, &receiptNo, &error))
        return failed(error);
    if (!tx.commit())
        return failed(tx.errorText());
    CurrentReceipt.ReceiptNO = receiptNo;
    out.ok = true;
    out.receiptNo = receiptNo;
    return out;
}

} // namespace

SaveOutcome SaveNewReceipt(const ReceiptDraft& draft)
{
    return store(
        draft, [&draft](QSqlDatabase db, const CheckedReceipt& checked, QString* receiptNo, QString* error) {
            return chooseReceiptNo(db, draft.main.ReceiptNO, receiptNo, error) &&
                   insertHeader(db, *receiptNo, draft, checked, error) &&
                   insertLines(db, *receiptNo, checked.lines, error) &&
                   addStudentWhenNew(db, draft.student, error) && AdvanceReceiptNo(db, error);
        });
}

SaveOutcome UpdateReceipt(const ReceiptDraft& draft)
{
    return store(draft, [&draft](QSqlDatabase db, const CheckedReceipt& checked, QString* receiptNo,
                                 QString* error) {
        bool exists = false;
        if (!receiptExists(db, draft.main.ReceiptNO, &exists, error, receiptNo))
            return false;
        if (!exists) {
            *error = QStringLiteral("收据“%1”已不存在（可能已被删除），无法修改。").arg(draft.main.ReceiptNO);
            return false;
        }
        QSqlQuery remove(db);
        return RunStatement(remove, QStringLiteral("delete from tb_ReceiptDetail where ReceiptNO = ?"),
                            {*receiptNo}, error) &&
               updateHeader(db, *receiptNo, draft, checked, error) &&
               insertLines(db, *receiptNo, checked.lines, error);
    });
}

bool ReceiptNoExists(const QString& receiptNo)
{
    return SqlHasRows(kReceiptExists, {receiptNo});
}

} // namespace ReceiptStore
