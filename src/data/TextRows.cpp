/*
 * Turns the rows of a query into arrays of QString, one block of rows at a time, and hands each
 * row to a callback. ReadTextRows finds the connection's Database, asks it for a RowReader and
 * converts every cell with cellText. Columns flagged in the repeating mask each get their own map
 * from UTF-8 bytes to an already built QString, so equal texts reuse one string. The values array
 * is reused from row to row, so each row's texts are overwritten once the callback returns.
 */
#include "data/TextRows.h"

#include "data/Database.h"
#include "data/RowReader.h"

#include <QSqlError>
#include <QVarLengthArray>

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Rows are read this many at a time.
constexpr int kBlockRows = 2048;

/// One string per distinct UTF-8 text of a column; lookups need no copy.
struct TextHash
{
    using is_transparent = void;
    // Together with is_transparent and std::equal_to<>, this lets shared->find take a string_view
    // straight from the cell, without first building a std::string.
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
using SharedTexts = std::unordered_map<std::string, QString, TextHash, std::equal_to<>>;

// Both SQL null and an empty text give a null QString. Only Text cells can reach the shared map.
QString cellText(const Db::Cell& cell, SharedTexts* shared)
{
    // Large enough for the longest "%.15g" output, such as "-1.23456789012345e+308".
    char buffer[40];
    switch (cell.kind) {
    case Db::CellKind::Null:
        return QString();
    case Db::CellKind::Integer:
        return QString::number(cell.integer);
    case Db::CellKind::Real: {
        // As SQLite writes a real as text.
        const int n = std::snprintf(buffer, sizeof buffer, "%.15g", cell.real);
        return QString::fromLatin1(buffer, n);
    }
    case Db::CellKind::Decimal:
        return QString::fromLatin1(Db::ShortDecimal(cell));
    case Db::CellKind::Text:
        break;
    }
    // Returning here keeps the empty text out of the shared map.
    if (cell.size == 0)
        return QString();
    // Without a map, every cell decodes its own copy.
    if (!shared)
        return QString::fromUtf8(cell.text, qsizetype(cell.size));
    const std::string_view key(cell.text, cell.size);
    const auto found = shared->find(key);
    if (found != shared->end())
        return found->second;
    // First time this text appears in the column: the map keeps its own copy of the bytes, because
    // the view points into the block's cells.
    return shared->emplace(std::string(key), QString::fromUtf8(cell.text, qsizetype(cell.size))).first->second;
}

} // namespace

bool ReadTextRows(const QSqlDatabase& connection, const QString& sql, const SqlParams& params, int columns,
                  const std::function<void(const QString* values)>& row, QString* error,
                  quint64 repeatingColumns)
{
    // A connection that belongs to no Database gets its last error, or a fixed message when that
    // error is empty.
    const Db::DatabasePtr database = Db::DatabaseOf(connection);
    if (!database) {
        *error = connection.lastError().text().isEmpty() ? QStringLiteral("无法打开数据库")
                                                         : connection.lastError().text();
        return false;
    }
    const std::unique_ptr<Db::RowReader> reader = database->read(connection, sql, params);
    // Columns the query does not return keep their default null strings for every row. For
    // example, with columns 5 and 3 result columns, values[3] and values[4] stay empty.
    const int available = qMin(columns, int(reader->columnNames().size()));
    QVarLengthArray<QString, 16> values(columns);
    // One map per requested column, including those that never share; an unused map stays empty.
    std::vector<SharedTexts> shared(static_cast<size_t>(columns));
    Db::RowBlock block;
    while (reader->next(block, kBlockRows)) {
        for (int r = 0; r < block.rowCount(); ++r) {
            for (int i = 0; i < available; ++i) {
                // The mask has only 64 bits, so columns from 64 on never share. The i < 64 test
                // also keeps the shift in range.
                const bool repeating = i < 64 && (repeatingColumns >> i) & 1;
                values[i] = cellText(block.cell(r, i), repeating ? &shared[size_t(i)] : nullptr);
            }
            row(values.constData());
        }
    }
    // This check runs only after the loop, so a failure partway through is reported after the
    // earlier rows have already reached the callback.
    if (!reader->ok()) {
        *error = reader->errorText();
        return false;
    }
    return true;
}
