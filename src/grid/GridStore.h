#pragma once

#include "grid/GridFormat.h"
#include "grid/PodArray.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// A column as a window designs it.
struct GridColumnSpec
{
    QString field;   ///< the query column it shows (letter case does not count)
    QString caption; ///< heading text
    int width = 120; ///< pixels
    bool visible = true;
    GridDataKind kind = GridDataKind::Text;
    QString displayFormat; ///< ",0.00" for amounts shown with separators
    /// Whether the find box also matches the pinyin initials of the texts
    /// ("zs" finds 张三). Unset: name columns (StudentName, Name) do.
    std::optional<bool> findInitials{};
    /// A date-time text ("yyyy-MM-dd HH:mm:ss"): the grid keeps the column
    /// at least as wide as such a text in its font.
    bool dateTime = false;
};

/// The column of @p columns bound to @p field (letter case does not count), or -1.
int ColumnOfField(const QList<GridColumnSpec>& columns, const QString& field);

/// Whether the find box matches the initials of @p column's texts.
bool FindsInitials(const GridColumnSpec& column);

/// The sort positions of a column's entries.
struct GridRanks
{
    std::vector<quint32> ranks;
    quint32 count = 0;
};

/// One column of loaded rows. Each row points at an entry; an entry holds a
/// value once (equal values share an entry while that saves memory), its
/// display text (UTF-8, '\0'-terminated, back to back so a search runs over
/// one block of memory) and, for numbers, the value. Entry 0 is the empty
/// (null) value.
class GridColumnData
{
public:
    GridColumnData(GridDataKind kind, const QString& displayFormat);

    GridDataKind kind() const { return m_kind; }
    bool isNumeric() const { return m_kind != GridDataKind::Text; }
    int rowCount() const { return m_rows; }
    int entryCount() const { return int(m_offsets.size()) - 1; }
    quint32 entry(int row) const
    {
        switch (m_width) {
        case 1:
            return m_entries8[size_t(row)];
        case 2:
            return m_entries16[size_t(row)];
        default:
            return m_entries32[size_t(row)];
        }
    }

    /// Calls @p f with the rows' entries as a vector of 8-, 16- or 32-bit
    /// numbers, for loops over every row that should not decide the width
    /// row by row.
    template <typename F> void withEntries(F&& f) const
    {
        switch (m_width) {
        case 1:
            f(m_entries8);
            break;
        case 2:
            f(m_entries16);
            break;
        default:
            f(m_entries32);
        }
    }

    /// The display text of an entry, without its terminator.
    QByteArrayView entryText(quint32 entry) const;
    QString text(int row) const { return QString::fromUtf8(entryText(entry(row))); }
    /// Fen for money, the value for integers; 0 for the empty entry.
    qint64 integerValue(quint32 entry) const;
    double numberValue(quint32 entry) const;
    /// The value as a plain number (money in yuan); 0 for the empty entry.
    double doubleValue(quint32 entry) const;

    /// The texts searched by the find box, and their offsets: lower-case,
    /// or as loaded when searchFoldsAscii() says so.
    QByteArrayView searchArena() const
    {
        const PodArray<char>& arena = m_lower.empty() ? m_text : m_lower;
        return QByteArrayView(arena.data(), qsizetype(arena.size()));
    }
    const PodArray<quint32>& searchOffsets() const { return m_lower.empty() ? m_offsets : m_lowerOffsets; }
    /// True when the searched texts hold ASCII capitals (and no other letters
    /// that lower-casing changes): a search takes them as small letters.
    bool searchFoldsAscii() const { return m_foldsAscii; }

    /// Keeps the lower-case pinyin initials of the texts for the find box
    /// (set before loading).
    void setKeepsInitials(bool keep) { m_keepsInitials = keep; }
    /// True when initials were kept: some text of the column has Chinese
    /// characters. Entries of other texts have empty initials there.
    bool hasInitials() const { return !m_initials.empty(); }
    QByteArrayView initialsArena() const
    {
        return QByteArrayView(m_initials.data(), qsizetype(m_initials.size()));
    }
    const PodArray<quint32>& initialsOffsets() const { return m_initialsOffsets; }

    /// Sort position of each entry; equal ranks mean equal texts. Computed on
    /// first use (interface thread only).
    const std::vector<quint32>& ranks() const;
    quint32 rankCount() const;
    bool hasRanks() const { return !m_ranks.empty(); }
    /// True when ranking compares texts in pinyin order (the slow kind:
    /// Chinese or other non-ASCII text).
    bool ranksByCollation() const;
    /// Computes the ranks without keeping them; safe on any thread. Gives
    /// up, returning no ranks, once @p cancel is set.
    GridRanks sortRanks(const std::atomic<bool>* cancel = nullptr) const;
    /// Keeps ranks computed elsewhere (interface thread only).
    void adoptRanks(GridRanks ranks) const;

    void appendNull();
    void appendText(const char* utf8, int size);
    void appendInteger(qint64 value);
    void appendNumber(double value);
    /// Ends loading: builds the lower-case texts and frees loading helpers.
    void finish();
    /// A row of gatherFrom() that takes no source row: the value is empty.
    static constexpr quint32 kNoRow = 0xFFFFFFFFu;
    /// Holds @p source's values of @p rows instead of its own, in that order
    /// (a row may come more than once, kNoRow gives an empty value): a
    /// finished column whose entries, texts, searched copies and ranks are
    /// the source's, so nothing is looked up, lower-cased or ranked again.
    /// The display format stays.
    void gatherFrom(const GridColumnData& source, const std::vector<quint32>& rows);

    size_t memoryBytes() const;

private:
    quint32 addEntry(QByteArrayView text, qint64 integer, double number);
    quint32 findOrAdd(QByteArrayView text, qint64 integer, double number);
    quint32 findOrAddValue(qint64 integer, double number);
    quint64 slotHash(quint32 entry) const;
    void checkSharing();
    void rehash();
    void buildLowerText();
    void buildLowerCopy();
    void buildInitials();

    GridDataKind m_kind;
    GridNumberFormat m_format;
    PodArray<char> m_text;
    PodArray<quint32> m_offsets;
    // A lower-case copy of the texts, made only when some letter beyond ASCII
    // changes; receipt numbers and identity card numbers are searched in place.
    PodArray<char> m_lower;
    PodArray<quint32> m_lowerOffsets;
    bool m_foldsAscii = false;
    bool m_asciiText = true; ///< every text is ASCII (known once loaded)
    bool m_keepsInitials = false;
    PodArray<char> m_initials;
    PodArray<quint32> m_initialsOffsets;
    PodArray<qint64> m_integers;
    PodArray<double> m_numbers;
    // Each row's entry, in as few bytes as the number of entries allows: a
    // column of a dozen schools takes one byte a row, not four.
    void pushEntry(quint32 entry);
    void widen(int width);
    int m_width = 1;
    int m_rows = 0;
    PodArray<quint8> m_entries8;
    PodArray<quint16> m_entries16;
    PodArray<quint32> m_entries32;

    // Loading only: an open-addressing table from text to entry, given up
    // when nearly every value is different.
    std::vector<quint32> m_slots;
    bool m_sharing = true;
    quint32 m_lastFound = 0; ///< the entry the last text was found in or added as

    mutable std::vector<quint32> m_ranks;
    mutable quint32 m_rankCount = 0;
};

/// The rows of one binding, column by column, in the order the query
/// returned them. Immutable once loaded; shared by the view, its model and
/// an export in progress.
class GridStore
{
public:
    explicit GridStore(const QList<GridColumnSpec>& columns);

    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    QString field(int column) const { return m_fields.at(column); }
    /// The column bound to @p field (letter case does not count), or -1.
    int columnOfField(const QString& field) const;
    const GridColumnData& column(int column) const { return *m_columns[size_t(column)]; }
    GridColumnData& column(int column) { return *m_columns[size_t(column)]; }

    /// Call after every column got one more value.
    void rowAppended() { ++m_rows; }
    void finish();
    /// Fills @p column with @p source's values of @p rows (see
    /// GridColumnData::gatherFrom), for a store made from loaded ones.
    void gatherColumn(int column, const GridColumnData& source, const std::vector<quint32>& rows);
    /// Ends a store made by gatherColumn() with @p rows rows; the columns
    /// that got nothing hold empty values.
    void finishGathered(int rows);
    /// Keeps the rows ordered by the bytes of @p column's texts (rows of
    /// equal texts in load order), so detail rows are found by their
    /// master's key without sorting on the interface thread.
    void buildLinkOrder(int column);
    /// Keeps @p order as the rows ordered by @p column's texts, worked out
    /// elsewhere (as buildLinkOrder() would give it).
    void adoptLinkOrder(int column, std::vector<quint32> order);
    int linkColumn() const { return m_linkColumn; }
    const std::vector<quint32>& linkOrder() const { return m_linkOrder; }
    size_t memoryBytes() const;

private:
    QStringList m_fields;
    std::vector<std::unique_ptr<GridColumnData>> m_columns;
    int m_rows = 0;
    int m_linkColumn = -1;
    std::vector<quint32> m_linkOrder;
};
