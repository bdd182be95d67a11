/*
 * Reads and writes the pairs in tb_Translate. Each entry point first calls sink so that callers
 * may pass a null error. AddPair and SavePairs each check their input first, then run their
 * statements inside one TransactionGuard and commit last. Any early return never reaches the
 * commit.
 */
#include "custom/TranslateStore.h"

#include "data/Database.h"
#include "data/SqlDialect.h"
#include "data/SqlHelpers.h"

#include <QHash>
#include <QSqlQuery>

namespace TranslateStore {

namespace {

// A null error is pointed at the caller's local string, so later writes through error need no null
// check.
QString& sink(QString*& error, QString& ignored)
{
    if (!error)
        error = &ignored;
    return *error;
}

// The first pair (by index) that must not be stored, with the reason.
Outcome checkPairs(const QList<Pair>& pairs, int* badRow)
{
    // seen maps each old text to its first index, and the first bad pair decides the outcome. For
    // example, the old texts "a", "b", "a" give DuplicateOld with badRow 2. The texts "", "x" give
    // EmptyOldText with badRow 0.
    QHash<QString, int> seen;
    for (int i = 0; i < pairs.size(); ++i) {
        const QString& text = pairs.at(i).oldValue;
        Outcome outcome = Outcome::Done;
        if (text.isEmpty())
            outcome = Outcome::EmptyOldText;
        else if (seen.contains(text))
            outcome = Outcome::DuplicateOld;
        if (outcome != Outcome::Done) {
            if (badRow)
                *badRow = i;
            return outcome;
        }
        seen.insert(text, i);
    }
    return Outcome::Done;
}

} // namespace

std::optional<QList<Pair>> LoadPairs(QString* error, PairOrder order)
{
    QString ignored;
    sink(error, ignored);
    QSqlQuery query(Db::Connection());
    // The rows are read once, in order.
    query.setForwardOnly(true);
    QString sql = QStringLiteral("select ID, OldValue, NewValue from tb_Translate order by ");
    // ByOldText sorts by pinyin and then by ID for ties, while ByKey sorts by ID alone.
    if (order == PairOrder::ByOldText)
        sql += SqlDialect::PinyinOrder(QStringLiteral("OldValue")) + QStringLiteral(", ");
    sql += QStringLiteral("ID");
    if (!RunStatement(query, sql, {}, error))
        return std::nullopt;
    QList<Pair> pairs;
    while (query.next())
        pairs.append({FieldText(query.value(0)), FieldText(query.value(1)), FieldText(query.value(2))});
    return pairs;
}

Outcome AddPair(const QString& oldValue, const QString& newValue, QString* error)
{
    QString ignored;
    sink(error, ignored);
    // This is checked before any database work.
    if (oldValue.isEmpty())
        return Outcome::EmptyOldText;
    QSqlDatabase db = Db::Connection();
    TransactionGuard tx(db);
    if (!tx.isActive()) {
        *error = tx.errorText();
        return Outcome::Failed;
    }
    // Old texts compare exactly, as they are applied.
    QString reason;
    // The lookup and the insert run in the same transaction.
    const bool taken =
        RecordExists(QStringLiteral("tb_Translate"), QStringLiteral("OldValue"), oldValue, false, &reason);
    // A non-empty reason means the lookup itself failed, which is distinct from finding the text.
    if (!reason.isEmpty()) {
        *error = reason;
        return Outcome::Failed;
    }
    if (taken)
        return Outcome::DuplicateOld;
    QSqlQuery query(db);
    if (!RunStatement(query, QStringLiteral("insert into tb_Translate (OldValue, NewValue) values (?, ?)"),
                      {oldValue, newValue}, error))
        return Outcome::Failed;
    if (!tx.commit()) {
        *error = tx.errorText();
        return Outcome::Failed;
    }
    return Outcome::Done;
}

Outcome SavePairs(const QList<Pair>& pairs, int* badRow, QString* error)
{
    QString ignored;
    sink(error, ignored);
    // The whole list is checked before any write, so one bad row stores nothing.
    const Outcome checked = checkPairs(pairs, badRow);
    if (checked != Outcome::Done)
        return checked;
    QSqlDatabase db = Db::Connection();
    TransactionGuard tx(db);
    if (!tx.isActive()) {
        *error = tx.errorText();
        return Outcome::Failed;
    }
    QSqlQuery query(db);
    for (const Pair& pair : pairs) {
        // There is one update per pair, matched by its ID. A pair whose ID matches no row changes
        // nothing and raises no error.
        if (!RunStatement(query,
                          QStringLiteral("update tb_Translate set OldValue = ?, NewValue = ? where ID = ?"),
                          {pair.oldValue, pair.newValue, pair.id.toLongLong()}, error))
            return Outcome::Failed;
    }
    // The commit comes only after every update succeeded, which gives the all-or-none rule.
    if (!tx.commit()) {
        *error = tx.errorText();
        return Outcome::Failed;
    }
    return Outcome::Done;
}

} // namespace TranslateStore
