#include "receipts/Numbering.h"

#include "core/Clock.h"
#include "data/Database.h"
#include "data/SqlDialect.h"
#include "data/SqlHelpers.h"
#include "receipts/ReceiptStore.h"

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

QString counterNotDigitsText()
{
    return QStringLiteral("起始数字只能由数字0-9组成，且不能为空");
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

QString NewReceiptNo(QString* error)
{
    NumberingScheme scheme;
    if (!ReadNumberingScheme(Db::Connection(), &scheme, error))
        return QString();
    return ReceiptNoFormat(scheme).Compose(Clock::Today());
}

QString ReadBeginNum(QString* error)
{
    NumberingScheme scheme;
    return ReadNumberingScheme(Db::Connection(), &scheme, error) ? scheme.beginNum : QString();
}

bool AdvanceReceiptNo(QSqlDatabase db, const NumberingScheme& scheme, QString* error)
{
    const std::optional<QString> next = ReceiptNoFormat::NextCounter(scheme.beginNum);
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

namespace {

/// Writes the columns of @p scheme that @p change names (all three for a
/// table without its row, which gets one) inside the caller's transaction.
bool writeScheme(QSqlDatabase db, const NumberingScheme& scheme, const NumberingChange& change, bool rowExists,
                 QString* error)
{
    QStringList sets;
    SqlParams params;
    if (change.preCustom || !rowExists) {
        sets << QStringLiteral("PreCustom = ?");
        params << scheme.preCustom;
    }
    if (change.preDate || !rowExists) {
        sets << QStringLiteral("PreDate = ?");
        params << (scheme.preDate ? 1 : 0);
    }
    if (change.beginNum || !rowExists) {
        sets << QStringLiteral("BeginNum = ?");
        params << scheme.beginNum;
    }
    if (sets.isEmpty())
        return true;
    QSqlQuery query(db);
    if (!RunStatement(query, QStringLiteral("update tb_ReceiptNO set ") + sets.join(QStringLiteral(", ")),
                      params, error))
        return false;
    if (query.numRowsAffected() > 0)
        return true;
    return RunStatement(query,
                        QStringLiteral("insert into tb_ReceiptNO (PreCustom, PreDate, BeginNum) values (?, ?, ?)"),
                        {scheme.preCustom, scheme.preDate ? 1 : 0, scheme.beginNum}, error);
}

NumberingChange everything(const NumberingScheme& scheme)
{
    return {scheme.preCustom, scheme.preDate, scheme.beginNum};
}

} // namespace

bool SaveNumberingScheme(const NumberingScheme& scheme, QString* error)
{
    QSqlDatabase db = Db::Connection();
    TransactionGuard tx(db);
    QString reason = tx.errorText();
    bool ok = tx.isActive() && writeScheme(db, scheme, everything(scheme), true, &reason);
    ok = ok && tx.commit();
    if (!ok && reason.isEmpty())
        reason = tx.errorText();
    if (!ok && error)
        *error = reason;
    return ok;
}

NumberingSaved ChangeNumberingScheme(const NumberingChange& change)
{
    NumberingSaved out;
    const auto refuse = [&out](const QString& why) {
        out.refused = true;
        out.error = why;
        return out;
    };
    if (change.beginNum && !ReceiptNoFormat::NextCounter(*change.beginNum))
        return refuse(counterNotDigitsText());
    QSqlDatabase db = Db::Connection();
    TransactionGuard tx(db);
    if (!tx.isActive()) {
        out.error = tx.errorText();
        return out;
    }
    QSqlQuery lock(db);
    if (!RunStatement(lock, LockNumberingStatement(), {}, &out.error))
        return out;
    // The scheme as it is now: another desk may have used counter values
    // since the dialog read it.
    NumberingScheme stored{QString(), false, QString()};
    const bool rowExists = lock.next();
    if (rowExists && !ReadNumberingScheme(db, &stored, &out.error))
        return out;
    NumberingScheme wanted = stored;
    wanted.preCustom = change.preCustom.value_or(stored.preCustom);
    wanted.preDate = change.preDate.value_or(stored.preDate);
    wanted.beginNum = change.beginNum.value_or(stored.beginNum);
    if (!ReceiptNoFormat::NextCounter(wanted.beginNum))
        return refuse(counterNotDigitsText());
    // A counter that repeats a stored number would stop every save.
    const QString next = ReceiptNoFormat(wanted).Compose(Clock::Today());
    QString error;
    if (ReceiptStore::ReceiptNoExists(next, &error))
        return refuse(QStringLiteral("收据单号“%1”已经存在：按这个设置开出的下一张收据会与已开的收据重复。\n"
                                     "请把起始数字改大。")
                          .arg(next));
    if (!error.isEmpty()) {
        out.error = error;
        return out;
    }
    if (!writeScheme(db, wanted, change, rowExists, &out.error))
        return out;
    if (!tx.commit()) {
        out.error = tx.errorText();
        return out;
    }
    out.ok = true;
    out.scheme = wanted;
    return out;
}
