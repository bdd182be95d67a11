#pragma once

#include <QList>
#include <QString>

#include <optional>

/// The pairs of interface texts in tb_Translate (old text, the text shown
/// instead). Silent: outcomes are returned, the window words them. Rows are
/// never deleted.
namespace TranslateStore {

struct Pair
{
    QString id;
    QString oldValue;
    QString newValue;
};

/// How LoadPairs orders the pairs.
enum class PairOrder
{
    ByOldText, ///< for the user to find a text (pinyin order)
    ByKey,     ///< the order the replacements are applied in
};

/// Every pair, in @p order.
std::optional<QList<Pair>> LoadPairs(QString* error, PairOrder order = PairOrder::ByOldText);

enum class Outcome
{
    Done,
    EmptyOldText, ///< an empty old text would rename every empty caption
    DuplicateOld, ///< another pair already replaces this old text
    Failed,       ///< the database failed; see the error text
};

/// Adds a pair, texts taken as typed (not trimmed).
Outcome AddPair(const QString& oldValue, const QString& newValue, QString* error);

/// Stores every pair of @p pairs by its ID, all or none. Refuses an empty old
/// text and an old text given twice; @p badRow then receives the index of
/// the offending pair in @p pairs.
Outcome SavePairs(const QList<Pair>& pairs, int* badRow, QString* error);

} // namespace TranslateStore
