#pragma once

#include "grid/GridStore.h"

#include <QList>

#include <memory>
#include <vector>

/// The summaries a footer or a group row can show.
enum class SummaryKind
{
    None,
    Sum,
    Count,
    Min,
    Max,
    Average,
};

/// A summary over one store column.
struct GridSummarySpec
{
    int column = -1;
    SummaryKind kind = SummaryKind::Sum;
};

/// A computed summary: money sums stay exact in fen.
struct GridSummaryValue
{
    enum class Type
    {
        None,
        Fen,
        Integer,
        Number,
    };
    Type type = Type::None;
    qint64 integer = 0; ///< fen or whole number
    double number = 0;

    double toDouble() const;
};

/// A group row: the rows [first, end) of GridResult::rows, and for every
/// level but the last its child groups [childBegin, childEnd).
struct GridGroup
{
    quint32 first = 0;
    quint32 end = 0;
    qint32 parent = -1;
    quint32 childBegin = 0;
    quint32 childEnd = 0;
    quint16 level = 0;
    quint32 count() const { return end - first; }
};

/// What a view shows after find, sort and grouping: immutable, so a model
/// and an export can hold it while the view moves on.
struct GridResult
{
    std::shared_ptr<const GridStore> store;
    std::vector<quint32> rows;                    ///< store rows shown, in display order
    std::vector<GridGroup> groups;                ///< level 0 first, then level 1, ...
    std::vector<quint32> levelStart;              ///< first group of each level, plus the end
    QList<int> groupColumns;                      ///< store column of each level
    QList<GridSummarySpec> summaries;             ///< as asked for when computed
    std::vector<GridSummaryValue> groupSummaries; ///< groups × summaries
    std::vector<GridSummaryValue> totals;         ///< one per summary

    int groupLevels() const { return int(groupColumns.size()); }
    /// Rows (or groups) at the top level.
    int topCount() const;
    /// The last-level group holding display position @p position.
    int leafGroupOf(quint32 position) const;
    const GridSummaryValue& groupSummary(int group, int summary) const
    {
        return groupSummaries[size_t(group) * size_t(summaries.size()) + size_t(summary)];
    }
};
