/*
 * Implements RowBlock's storage: cells sit in a column-major vector, and copied texts go into
 * reusable 256 KiB chunks or separate large blocks, all kept until the next reset. Also holds two
 * helpers for readers, one trimming decimal text and one finding a column by name.
 */
#include "data/RowReader.h"

#include <cstring>

namespace Db {

namespace {

// Texts are kept in chunks of this size; a larger text gets a block of its own.
constexpr size_t kChunkBytes = 256 * 1024;

} // namespace

RowBlock::RowBlock() = default;
RowBlock::~RowBlock() = default;
RowBlock::RowBlock(RowBlock&&) noexcept = default;
RowBlock& RowBlock::operator=(RowBlock&&) noexcept = default;

void RowBlock::reset(int columns, int rows)
{
    m_columns = columns;
    m_capacity = rows;
    m_rows = 0;
    // Cells only grow, so a smaller reset keeps the larger vector.
    const size_t cells = size_t(columns) * size_t(rows);
    if (m_cells.size() < cells)
        m_cells.resize(cells);
    m_chunk = 0;
    m_chunkUsed = 0;
    // A zero size on the first fill makes keep() allocate chunk 0 without advancing past it; later
    // resets reuse the chunks from 0 on.
    m_chunkSize = m_chunks.empty() ? 0 : kChunkBytes;
    m_large.clear();
    m_source.reset();
}

const char* RowBlock::keep(const char* text, quint32 size)
{
    if (size == 0)
        return "";
    // A text over a quarter chunk (64 KiB) gets its own allocation, so starting a new chunk leaves
    // under 64 KiB unused in the old one.
    if (size > kChunkBytes / 4) {
        m_large.push_back(std::make_unique<char[]>(size));
        std::memcpy(m_large.back().get(), text, size);
        return m_large.back().get();
    }
    if (m_chunkUsed + size > m_chunkSize) {
        if (m_chunkSize > 0)
            ++m_chunk;
        if (m_chunk >= m_chunks.size())
            m_chunks.push_back(std::make_unique<char[]>(kChunkBytes));
        m_chunkSize = kChunkBytes;
        m_chunkUsed = 0;
    }
    char* out = m_chunks[m_chunk].get() + m_chunkUsed;
    std::memcpy(out, text, size);
    m_chunkUsed += size;
    return out;
}

RowReader::~RowReader() = default;

QByteArrayView ShortDecimal(const Cell& cell)
{
    const QByteArrayView view(cell.text, qsizetype(cell.size));
    qsizetype end = view.size();
    // Only a text with a point is trimmed: 12.50 becomes 12.5 and 12.00 becomes 12, while 1200
    // keeps its zeros.
    if (view.contains('.')) {
        while (end > 0 && view[end - 1] == '0')
            --end;
        if (end > 0 && view[end - 1] == '.')
            --end;
    }
    return view.first(end);
}

int ColumnNamed(const QStringList& names, const QString& field)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace Db
