#include "receipts/Numbering.h"

#include "data/Database.h"
#include "data/SqlDialect.h"
#include "data/SqlHelpers.h"

#include <QSqlQuery>

namespace {

const QString kSelectScheme =
    QStringLiteral("select PreCustom, PreDate, BeginNum from tb_ReceiptNO order by Id limit 1");

QString missingRowText()
{
    return QStringLiteral("收据编号设置不存在（tb_ReceiptNO 中没有记录），无法生成收据单号。\n"
                          "请在【收据编号】中保存一次编号设置。");
}

QString notDigitsText(const QString& counter)
{
    return QStringLiteral("收据单号的起始数字“%1”不是纯数字，无法生成下一个收据单号。\n"
                          "请在【收据编号】中改为数字。")
        .arg(counter);
}

NumberingScheme schemeFromRow(const QSqlQuery& query)
{
    NumberingScheme scheme;
    scheme.preCustom = FieldText(query.value(0));
    const QVariant flag = query.value(1);
    scheme.preDate = !flag.isNull() && flag.toLongLong() != 0;
    scheme.beginNum = FieldText(query.value(2));
    return scheme;
}

bool isDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

bool ReadNumberingScheme(QSqlDatabase db, NumberingScheme* scheme, QString* error)
{
    QSqlQuery query(db);
    if (!RunStatement(query, kSelectScheme, {}, error))
        return false;
    if (!query.next()) {
        if (error)
            *error = missingRowText();
        return false;
    }
    if (scheme)
        *scheme = schemeFromRow(query);
    return true;
}

QString LockNumberingStatement()
{
    return QStringLiteral("select Id from tb_ReceiptNO") + SqlDialect::ForUpdate();
}

QString ComposeReceiptNo(const NumberingScheme& scheme, const QDate& date)
{
    const QString datePart = scheme.preDate ? date.toString(QStringLiteral("yyMMdd")) : QString();
    return scheme.preCustom + datePart + scheme.beginNum;
}

QString NewReceiptNo(QString* error)
{
    NumberingScheme scheme;
    if (!ReadNumberingScheme(Db::Connection(), &scheme, error))
        return QString();
    return ComposeReceiptNo(scheme, QDate::currentDate());
}

QString ReadBeginNum(QString* error)
{
    NumberingScheme scheme;
    return ReadNumberingScheme(Db::Connection(), &scheme, error) ? scheme.beginNum : QString();
}

std::optional<QString> NextCounter(const QString& counter)
{
    if (!isDigits(counter))
        return std::nullopt;
    // Decimal addition on the text itself: any length, leading zeros kept.
    QString next = counter;
    for (qsizetype i = next.size() - 1; i >= 0; --i) {
        if (next[i] != QLatin1Char('9')) {
            next[i] = QChar(next[i].unicode() + 1);
            return next;
        }
        next[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + next;
}

bool AdvanceReceiptNo(QSqlDatabase db, const NumberingScheme& scheme, QString* error)
{
    const std::optional<QString> next = NextCounter(scheme.beginNum);
    if (!next) {
        if (error)
            *error = notDigitsText(scheme.beginNum);
        return false;
    }
    int changed = 0;
    if (!Db::Execute(db, QStringLiteral("update tb_ReceiptNO set BeginNum = ?"), {*next}, error, &changed))
        return false;
    if (changed < 1) {
        if (error)
            *error = missingRowText();
        return false;
    }
    return true;
}

bool SaveNumberingScheme(const NumberingScheme& scheme, QString* error)
{
    QSqlDatabase db = Db::Connection();
    TransactionGuard tx(db);
    QString reason = tx.errorText();
    bool ok = tx.isActive();
    if (ok) {
        // Every row carries the scheme; a table without its row gets one.
        const SqlParams params = {scheme.preCustom, scheme.preDate ? 1 : 0, scheme.beginNum};
        QSqlQuery query(db);
        ok = RunStatement(query,
                          QStringLiteral("update tb_ReceiptNO set PreCustom = ?, PreDate = ?, BeginNum = ?"),
                          params, &reason);
        if (ok && query.numRowsAffected() < 1)
            ok = RunStatement(
                query,
                QStringLiteral("insert into tb_ReceiptNO (PreCustom, PreDate, BeginNum) values (?, ?, ?)"),
                params, &reason);
        ok = ok && tx.commit();
        if (!ok && reason.isEmpty())
            reason = tx.errorText();
    }
    if (!ok && error)
        *error = reason;
    return ok;
}
