/*
 * Reads, advances and rewrites the numbering schemes kept in tb_ReceiptNO and tb_RefundNO, one
 * table for each NumberSeries. Reading takes the row with the lowest Id, while advancing the
 * counter and saving write every row, because their updates have no where clause.
 * ChangeNumberingScheme runs in one transaction: it locks the rows, reads the stored scheme again,
 * lays only the changed parts over it, and refuses a counter that is not digits or whose next
 * number already exists. It then writes just the changed columns, or inserts a row when the table
 * has none. Saving and changing always target tb_ReceiptNO.
 */
#include "receipts/Numbering.h"

#include "core/Clock.h"
#include "data/Database.h"
#include "data/SqlDialect.h"
#include "data/SqlHelpers.h"
#include "receipts/ReceiptStore.h"

#include <QSqlQuery>

namespace {

QString schemeTable(NumberSeries series)
{
    return series == NumberSeries::Refunds ? QStringLiteral("tb_RefundNO") : QStringLiteral("tb_ReceiptNO");
}

QString selectScheme(NumberSeries series)
{
    // The table is meant to hold one row; when it holds more, the one with the lowest Id counts.
    return QStringLiteral("select PreCustom, PreDate, BeginNum from %1 order by Id limit 1")
        .arg(schemeTable(series));
}

/// "收据" or "退费单": what the series numbers.
QString documentName(NumberSeries series)
{
    return series == NumberSeries::Refunds ? QStringLiteral("退费单") : QStringLiteral("收据");
}

QString missingRowText(NumberSeries series = NumberSeries::Receipts)
{
    return QStringLiteral("%1编号设置不存在（%2 中没有记录），无法生成%1单号。\n"
                          "请在【收据编号】中保存一次编号设置。")
        .arg(documentName(series), schemeTable(series));
}

QString notDigitsText(const QString& counter, NumberSeries series)
{
    return QStringLiteral("%1单号的起始数字“%2”不是纯数字，无法生成下一个%1单号。\n"
                          "请在【收据编号】中改为数字。")
        .arg(documentName(series), counter);
}

NumberingScheme schemeFromRow(const QSqlQuery& query)
{
    NumberingScheme scheme;
    scheme.preCustom = FieldText(query.value(0));
    const QVariant flag = query.value(1);
    // A null or zero PreDate means no date part; any other value turns it on.
    scheme.preDate = !flag.isNull() && flag.toLongLong() != 0;
    scheme.beginNum = FieldText(query.value(2));
    return scheme;
}

QString counterNotDigitsText()
{
    return QStringLiteral("起始数字只能由数字0-9组成，且不能为空");
}

} // namespace

bool ReadNumberingScheme(QSqlDatabase db, NumberingScheme* scheme, QString* error, NumberSeries series)
{
    QSqlQuery query(db);
    if (!RunStatement(query, selectScheme(series), {}, error))
        return false;
    // An empty table is an error here, with a text that names the table and tells where to save a
    // setting.
    if (!query.next()) {
        if (error)
            *error = missingRowText(series);
        return false;
    }
    if (scheme)
        *scheme = schemeFromRow(query);
    return true;
}

QString LockNumberingStatement(NumberSeries series)
{
    // The dialect supplies the locking clause, which is SqlDialect::ForUpdate's to decide per
    // database.
    return QStringLiteral("select Id from ") + schemeTable(series) + SqlDialect::ForUpdate();
}

QString NewReceiptNo(QString* error)
{
    NumberingScheme scheme;
    if (!ReadNumberingScheme(Db::Connection(), &scheme, error))
        return QString();
    // Composes the number from the stored counter as it is; only AdvanceReceiptNo moves the
    // counter.
    return ReceiptNoFormat(scheme).Compose(Clock::Today());
}

QString ReadBeginNum(QString* error)
{
    NumberingScheme scheme;
    return ReadNumberingScheme(Db::Connection(), &scheme, error) ? scheme.beginNum : QString();
}

bool AdvanceReceiptNo(QSqlDatabase db, const NumberingScheme& scheme, QString* error, NumberSeries series)
{
    // NextCounter yields nothing for a counter that is not all digits, and nothing is written
    // then.
    const std::optional<QString> next = ReceiptNoFormat::NextCounter(scheme.beginNum);
    if (!next) {
        if (error)
            *error = notDigitsText(scheme.beginNum, series);
        return false;
    }
    int changed = 0;
    // The update has no where clause, so every row gets the new counter.
    if (!Db::Execute(db, QStringLiteral("update %1 set BeginNum = ?").arg(schemeTable(series)), {*next},
                     error, &changed))
        return false;
    // Zero rows changed means the table has no row; that is reported like a missing scheme, not as
    // success.
    if (changed < 1) {
        if (error)
            *error = missingRowText(series);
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
    // Each changed column adds its own set clause and parameter, in the same order, so the
    // placeholders match.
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
    // A change that names no column and finds a row needs no statement.
    if (sets.isEmpty())
        return true;
    QSqlQuery query(db);
    if (!RunStatement(query, QStringLiteral("update tb_ReceiptNO set ") + sets.join(QStringLiteral(", ")),
                      params, error))
        return false;
    // An update that touched no row means the table was empty, so the scheme is inserted with all
    // three values.
    if (query.numRowsAffected() > 0)
        return true;
    return RunStatement(query,
                        QStringLiteral("insert into tb_ReceiptNO (PreCustom, PreDate, BeginNum) values (?, ?, ?)"),
                        {scheme.preCustom, scheme.preDate ? 1 : 0, scheme.beginNum}, error);
}

NumberingChange everything(const NumberingScheme& scheme)
{
    // Every part is set, so SaveNumberingScheme writes all three columns.
    return {scheme.preCustom, scheme.preDate, scheme.beginNum};
}

} // namespace

bool SaveNumberingScheme(const NumberingScheme& scheme, QString* error)
{
    QSqlDatabase db = Db::Connection();
    TransactionGuard tx(db);
    // reason starts as the transaction's error text, which is what is reported when the
    // transaction failed to start.
    QString reason = tx.errorText();
    bool ok = tx.isActive() && writeScheme(db, scheme, everything(scheme), true, &reason);
    ok = ok && tx.commit();
    // A failed commit leaves reason empty, so the transaction's own error text is used.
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
    // Checked before any transaction is opened, so a bad typed counter is refused without touching
    // the database.
    if (change.beginNum && !ReceiptNoFormat::NextCounter(*change.beginNum))
        return refuse(counterNotDigitsText());
    QSqlDatabase db = Db::Connection();
    TransactionGuard tx(db);
    if (!tx.isActive()) {
        out.error = tx.errorText();
        return out;
    }
    QSqlQuery lock(db);
    // The rows are locked before the scheme is read, so no other desk can advance the counter
    // between this read and the write.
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
    // Checked again after the merge, because an unchanged stored counter may itself not be digits.
    if (!ReceiptNoFormat::NextCounter(wanted.beginNum))
        return refuse(counterNotDigitsText());
    // A counter that repeats a stored number would stop every save.
    const QString next = ReceiptNoFormat(wanted).Compose(Clock::Today());
    QString error;
    if (ReceiptStore::ReceiptNoExists(next, &error))
        return refuse(QStringLiteral("收据单号“%1”已经存在：按这个设置开出的下一张收据会与已开的收据重复。\n"
                                     "请把起始数字改大。")
                          .arg(next));
    // ReceiptNoExists returns false both for an unused number and for a failed lookup; an error
    // text tells the two apart.
    if (!error.isEmpty()) {
        out.error = error;
        return out;
    }
    // Writes only the columns named in change, or all three when the table had no row.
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
