#pragma once

#include "grid/GridResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

/// One sort or grouping key over a store column.
struct GridOrderKey
{
    int column = -1;
    bool descending = false;
    friend bool operator==(const GridOrderKey&, const GridOrderKey&) = default;
};

/// What a row weighs in summaries, from its text in one column (UTF-8; ""
/// for an empty value): 1 counts as it is, -1 with its numbers negated, 0
/// not at all (the row still shows). Asked once for each distinct text.
using GridRowWeight = std::function<int(QByteArrayView text)>;

/// Runs find → sort → group → sums over a store without any widget. Each
/// step keeps its result until its input changes: a find keystroke filters
/// the kept sort order (a sorted list filtered stays sorted), a sort keeps
/// the kept matches, and a find text that extends the last one searches only
/// what matched before.
class GridEngine
{
public:
    void setStore(std::shared_ptr<const GridStore> store);
    std::shared_ptr<const GridStore> store() const { return m_store; }

    /// Hides store rows for good (deleted in the database, list not reloaded).
    void removeRow(quint32 row);

    /// Rows whose display text contains @p text (letter case does not count)
    /// in one of @p columns, or whose pinyin initials do in a column that
    /// keeps them when @p text is letters and digits; an empty text shows
    /// every row.
    void setFind(const QString& text, const QList<int>& columns);
    /// Group keys first (@p groupLevels of them), then sort keys.
    void setOrder(const QList<GridOrderKey>& keys, int groupLevels);
    void setSummaries(const QList<GridSummarySpec>& summaries);
    /// Each row counts in the summaries, of the footer and of its groups,
    /// as @p weight says of its text in store column @p column (-1: every
    /// row counts as it is).
    void setRowWeight(int column, GridRowWeight weight);
    /// Rows with a value in store column @p column (-1: none) count in no
    /// summary, of the footer or of a group.
    void setUncountedColumn(int column);

    std::shared_ptr<const GridResult> compute();

    /// A stretch of a column's searched texts, entries [first, end), to be
    /// searched by one thread.
    struct ScanPart
    {
        QByteArrayView arena;
        const PodArray<quint32>* offsets = nullptr;
        std::vector<quint8>* match = nullptr;
        quint32 first = 0;
        quint32 end = 0;
        bool fold = false;
    };

private:
    void computeOrder();
    void computeMatches();
    void planColumn(int column, bool narrowing, std::vector<quint8>& entryMatch,
                    std::vector<ScanPart>& parts) const;
    void buildGroups(GridResult& result) const;
    void computeSummaries(GridResult& result) const;

    std::shared_ptr<const GridStore> m_store;
    std::vector<quint8> m_removed;

    QList<GridOrderKey> m_keys;
    int m_groupLevels = 0;
    bool m_orderValid = false;
    std::vector<quint32> m_order;

    QByteArray m_needle;
    bool m_needleIsInitials = false;
    QList<int> m_findColumns;
    bool m_matchValid = false;
    QByteArray m_matchedNeedle; ///< the needle m_rowMatch belongs to
    QList<int> m_matchedColumns;
    std::vector<quint8> m_rowMatch;                ///< empty: every row matches
    std::vector<std::vector<quint8>> m_entryMatch; ///< per find column

    QList<GridSummarySpec> m_summaries;
    int m_weightColumn = -1;
    GridRowWeight m_weight;
};
