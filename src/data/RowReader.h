#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

/// Many rows read fast: the database object (Database.h) runs a statement
/// straight through its own library (SQLite's C interface, libpq) and hands
/// the rows over in blocks of cells, without a QVariant per value (QtSql's
/// way costs more than the query itself on a list of a million rows). Every
/// reader of large results (the grids' store, long lists) reads through
/// this one, so they all see the same values: SQL null stays null, an empty
/// text stays an empty text.
namespace Db {

enum class CellKind : quint8
{
    Null,
    Integer,
    Real,
    Text,
    Decimal, ///< an exact number as text, with the column's scale ("12.50")
};

/// One value of a row. Texts (Text, Decimal) are UTF-8, not terminated,
/// valid as long as the block they came in.
struct Cell
{
    union
    {
        qint64 integer;
        double real;
    };
    const char* text;
    quint32 size;
    CellKind kind;
};

/// Rows of a result, kept column by column: a reader of a column goes
/// through it in one sweep. Cleared and filled again, a block keeps its
/// memory.
class RowBlock
{
public:
    RowBlock();
    ~RowBlock();
    RowBlock(RowBlock&&) noexcept;
    RowBlock& operator=(RowBlock&&) noexcept;

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    const Cell& cell(int row, int column) const { return m_cells[size_t(column) * size_t(m_capacity) + size_t(row)]; }

    // For readers

    /// Empties the block for @p rows rows of @p columns columns.
    void reset(int columns, int rows);
    /// The cell of a row being filled (row < the capacity given to reset()).
    Cell& at(int row, int column) { return m_cells[size_t(column) * size_t(m_capacity) + size_t(row)]; }
    void setRowCount(int rows) { m_rows = rows; }
    /// A copy of @p size bytes that lives as long as the block's contents.
    const char* keep(const char* text, quint32 size);
    /// Ties @p owner (the result the cells point into) to the block's contents.
    void holdSource(std::shared_ptr<const void> owner) { m_source = std::move(owner); }

private:
    std::vector<Cell> m_cells;
    int m_columns = 0;
    int m_capacity = 0;
    int m_rows = 0;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    size_t m_chunkUsed = 0;
    size_t m_chunkSize = 0;
    size_t m_chunk = 0; ///< the chunk being filled
    std::vector<std::unique_ptr<char[]>> m_large; ///< texts larger than a chunk
    std::shared_ptr<const void> m_source;
};

/// A statement's rows, read block by block. Made by Database::read(); the
/// statement has run (or failed) when it is made.
class RowReader
{
public:
    virtual ~RowReader();

    bool ok() const { return m_error.isEmpty(); }
    QString errorText() const { return m_error; }
    /// The result's column names, as the database gives them.
    const QStringList& columnNames() const { return m_columns; }
    /// Fills @p block with the next rows, at most @p maxRows; false when no
    /// row was left or reading failed (errorText() then says why).
    virtual bool next(RowBlock& block, int maxRows) = 0;

protected:
    QString m_error;
    QStringList m_columns;
};

/// The text of a Decimal cell as SQLite gives the same value: "12" for
/// 12.00, "12.5" for 12.50 (a prefix of the cell's text).
QByteArrayView ShortDecimal(const Cell& cell);

/// The column of @p names that is @p field (letter case not counting), or -1.
int ColumnNamed(const QStringList& names, const QString& field);

} // namespace Db
