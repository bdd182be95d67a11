/*
 * Turns a shared column store into a sorted, filtered and grouped view with summaries, for one
 * grid. compute() drives the work: it reruns computeOrder only after setStore or a change of sort
 * keys, and computeMatches only after setStore or a change of find text or columns. Between calls
 * the order, row marks and per-entry marks stay cached. computeOrder sorts rows by packed ranks.
 * computeMatches searches each find column's text block on two threads and merges entry marks into
 * row marks, narrowing the last result when the new text contains the old. buildGroups and
 * computeSummaries then derive groups and totals from the kept rows.
 */
#include "grid/GridEngine.h"

#include "core/AsciiCase.h"
#include "core/Pinyin.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <atomic>
#include <cstring>
#include <limits>
#include <numeric>
#include <string_view>
#include <thread>

namespace {

const char* findBytes(const char* haystack, size_t size, QByteArrayView needle)
{
#ifdef __GLIBC__
    // On glibc, memmem returns the first occurrence or null. Elsewhere string_view::find does the
    // same search.
    return static_cast<const char*>(memmem(haystack, size, needle.data(), size_t(needle.size())));
#else
    const std::string_view hay(haystack, size);
    const size_t at = hay.find(std::string_view(needle.data(), size_t(needle.size())));
    return at == std::string_view::npos ? nullptr : haystack + at;
#endif
}

// Whether @p text, its ASCII capitals taken as small letters, starts with
// the (lower-case) @p needle.
bool foldedStartsWith(const char* text, QByteArrayView needle)
{
    // Reads needle.size() bytes of text without a bound check, so the caller must guarantee that
    // many bytes exist.
    for (qsizetype i = 0; i < needle.size(); ++i) {
        if (AsciiLower(text[i]) != needle[i])
            return false;
    }
    return true;
}

// The first place in [haystack, haystack + size) holding the lower-case
// needle, ASCII capitals of the haystack matching their small letters.
const char* findFolded(const char* haystack, size_t size, QByteArrayView needle)
{
    const size_t n = size_t(needle.size());
    // The bound i + n <= size keeps foldedStartsWith inside the haystack. Comparing the first byte
    // before calling it rejects most positions cheaply.
    for (size_t i = 0; i + n <= size; ++i) {
        if (AsciiLower(haystack[i]) == needle.front() && foldedStartsWith(haystack + i, needle))
            return haystack + i;
    }
    return nullptr;
}

const char* findNeedle(const char* haystack, size_t size, QByteArrayView needle, bool fold)
{
    return fold ? findFolded(haystack, size, needle) : findBytes(haystack, size, needle);
}

// Marks every entry of [firstEntry, endEntry) whose text contains the needle, in one
// pass over that stretch of the column's text block. Entries end in '\0',
// which no needle holds, so a match never spans two entries. After a match
// the scan jumps to the next entry: a frequent needle costs one check per
// entry, not one per match. With @p fold, the block's ASCII capitals match
// the needle's small letters.
void scanArena(QByteArrayView arena, const PodArray<quint32>& offsets, QByteArrayView needle,
               std::vector<quint8>& entryMatch, bool fold, size_t firstEntry, size_t endEntry)
{
    const char* base = arena.data();
    // offsets[e] is where entry e starts and offsets[e + 1] is one past its '\0', so
    // offsets[endEntry] ends this stretch.
    const size_t size = size_t(offsets[endEntry]);
    const size_t n = size_t(needle.size());
    size_t e = firstEntry;
    // Matches arrive in rising order, so e only moves forward. For example, with offsets {0, 4, 9,
    // 15} and a hit at 6, e stops at 1, entry 1 is marked, and the scan resumes at 9, the start of
    // the next entry.
    auto mark = [&](size_t at) {
        while (offsets[e + 1] <= at)
            ++e;
        // The initials of the same entries may be searched on the other thread.
        std::atomic_ref<quint8>(entryMatch[e]).store(1, std::memory_order_relaxed);
        return size_t(offsets[e + 1]);
    };
    size_t i = offsets[firstEntry];
#if defined(__SSE2__)
    // Sixteen positions at a time: candidates where the needle's first and
    // last bytes both fit, each then checked in full.
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    // The needle is lower case. Without folding the "upper" vectors equal the plain ones, and the
    // ORs below change nothing.
    const __m128i firstUpper = _mm_set1_epi8(fold ? AsciiUpper(needle.front()) : needle.front());
    const __m128i lastUpper = _mm_set1_epi8(fold ? AsciiUpper(needle.back()) : needle.back());
    // Both 16-byte loads, at i and at i + n - 1, must end within the stretch. For n = 3 and size
    // 100 this allows i up to 82, and the scalar loop finishes the rest.
    while (i + n - 1 + 16 <= size) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i + n - 1));
        const __m128i firstFits = _mm_or_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(a, firstUpper));
        const __m128i lastFits = _mm_or_si128(_mm_cmpeq_epi8(b, last), _mm_cmpeq_epi8(b, lastUpper));
        // Bit k is set when position i + k holds a fitting first byte and position i + k + n - 1 a
        // fitting last byte.
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(firstFits, lastFits)));
        size_t next = i + 16;
        while (mask) {
            const size_t at = i + size_t(__builtin_ctz(mask));
            // For needles of one or two bytes, the first and last bytes already cover the whole
            // needle. Longer ones compare the n - 2 middle bytes.
            const bool whole = n <= 2 || (fold ? foldedStartsWith(base + at + 1, needle.sliced(1, n - 2))
                                               : std::memcmp(base + at + 1, needle.data() + 1, n - 2) == 0);
            if (whole) {
                // mark returns the next entry's start, which is always past at, so the loop always
                // advances. It may rescan some of these 16 positions, which belong to later
                // entries.
                next = mark(at);
                break;
            }
            // Drops the lowest candidate bit to try the next one.
            mask &= mask - 1;
        }
        i = next;
    }
#endif
    // Covers the tail the vector loop could not load, and the whole stretch when SSE2 is absent.
    while (i < size) {
        const char* hit = findNeedle(base + i, size - i, needle, fold);
        if (!hit)
            break;
        i = mark(size_t(hit - base));
    }
}

// A stretch of a column's searched texts big enough to be worth a thread's
// while, small enough that two threads finish together.
constexpr quint32 kScanPartBytes = 4 * 1024 * 1024;

// Runs @p parts on this thread and one more, each taking the next part
// until none is left.
void runScanParts(const std::vector<GridEngine::ScanPart>& parts, QByteArrayView needle)
{
    // Each next++ hands out a distinct part index, so no part is scanned twice. Each thread stops
    // when the index passes the end.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k = next++; k < parts.size(); k = next++) {
            const GridEngine::ScanPart& p = parts[k];
            scanArena(p.arena, *p.offsets, needle, *p.match, p.fold, p.first, p.end);
        }
    };
    // Zero or one part gains nothing from a second thread.
    if (parts.size() < 2) {
        work();
        return;
    }
    // work captures by reference, so the helper is joined before the counter and the parts go out
    // of scope.
    std::thread helper(work);
    work();
    helper.join();
}

// The smallest b with 2^b >= count, so ranks 0..count-1 fit in b bits. For example, 1 gives 0, 4
// gives 2 and 5 gives 3.
int bitsFor(quint64 count)
{
    int bits = 0;
    while (count > (quint64(1) << bits))
        ++bits;
    return bits;
}

// count counts every row of non-zero weight. valueCount counts only rows with a non-zero entry in
// a numeric column, and only those feed the sums, minimums and maximums. Number columns accumulate
// in doubles, other numeric kinds in 64-bit integers.
struct Accumulator
{
    qint64 count = 0;
    qint64 valueCount = 0;
    qint64 isum = 0;
    qint64 imin = std::numeric_limits<qint64>::max();
    qint64 imax = std::numeric_limits<qint64>::min();
    double dsum = 0;
    double dmin = std::numeric_limits<double>::infinity();
    double dmax = -std::numeric_limits<double>::infinity();

    /// A row's value, times its @p weight (1, -1; 0 leaves it out).
    void add(const GridColumnData& column, quint32 entry, int weight)
    {
        if (weight == 0)
            return;
        ++count;
        if (entry == 0 || !column.isNumeric())
            return;
        ++valueCount;
        if (column.kind() == GridDataKind::Number) {
            const double v = column.numberValue(entry) * weight;
            dsum += v;
            dmin = std::min(dmin, v);
            dmax = std::max(dmax, v);
        } else {
            const qint64 v = column.integerValue(entry) * weight;
            isum += v;
            imin = std::min(imin, v);
            imax = std::max(imax, v);
        }
    }

    // Count is answered for any column kind. Text columns and None give an empty value. Sum of no
    // values is 0, while Min, Max and Average need at least one value. Money stays in fen, and its
    // average is converted: 1050 fen over 2 values gives 5.25 as a Number.
    GridSummaryValue value(SummaryKind kind, GridDataKind columnKind) const
    {
        using T = GridSummaryValue::Type;
        GridSummaryValue out;
        if (kind == SummaryKind::Count)
            return {T::Integer, count, 0};
        if (columnKind == GridDataKind::Text || kind == SummaryKind::None)
            return out;
        const T whole = columnKind == GridDataKind::Money ? T::Fen : T::Integer;
        const bool isDouble = columnKind == GridDataKind::Number;
        if (kind == SummaryKind::Sum)
            return isDouble ? GridSummaryValue{T::Number, 0, dsum} : GridSummaryValue{whole, isum, 0};
        if (valueCount == 0)
            return out;
        switch (kind) {
        case SummaryKind::Min:
            return isDouble ? GridSummaryValue{T::Number, 0, dmin} : GridSummaryValue{whole, imin, 0};
        case SummaryKind::Max:
            return isDouble ? GridSummaryValue{T::Number, 0, dmax} : GridSummaryValue{whole, imax, 0};
        case SummaryKind::Average: {
            const double total = isDouble ? dsum : double(isum) / (whole == T::Fen ? 100.0 : 1.0);
            return {T::Number, 0, total / double(valueCount)};
        }
        default:
            return out;
        }
    }
};

} // namespace

// Fen holds hundredths, so 1234 reads as 12.34. None reads as 0.
double GridSummaryValue::toDouble() const
{
    switch (type) {
    case Type::Fen:
        return double(integer) / 100.0;
    case Type::Integer:
        return double(integer);
    case Type::Number:
        return number;
    case Type::None:
        break;
    }
    return 0.0;
}

int GridResult::topCount() const
{
    // Without grouping the top level is the rows themselves. Otherwise it is the level-0 groups,
    // the first span of levelStart.
    return groupColumns.isEmpty() ? int(rows.size()) : int(levelStart[1] - levelStart[0]);
}

// position indexes result rows, not store rows. Leaf groups are sorted by their first position, so
// the group just before the first one starting after position holds it. With leaf groups starting
// at 0, 3 and 7, position 5 gives the group starting at 3.
int GridResult::leafGroupOf(quint32 position) const
{
    if (groupColumns.isEmpty())
        return -1;
    const auto begin = groups.begin() + levelStart[size_t(groupLevels() - 1)];
    const auto end = groups.begin() + levelStart[size_t(groupLevels())];
    auto it =
        std::upper_bound(begin, end, position, [](quint32 p, const GridGroup& g) { return p < g.first; });
    return int(std::prev(it) - groups.begin());
}

void GridEngine::setStore(std::shared_ptr<const GridStore> store)
{
    // A new store invalidates every cache, including removal marks. Clearing m_matchedNeedle
    // prevents narrowing against the old store's matches.
    m_store = std::move(store);
    m_removed.clear();
    m_orderValid = false;
    m_matchValid = false;
    m_matchedNeedle.clear();
    m_entryMatch.clear();
}

void GridEngine::removeRow(quint32 row)
{
    // Rows out of range, or any row when there is no store, are ignored.
    if (!m_store || row >= quint32(m_store->rowCount()))
        return;
    // The mask is created lazily, so an empty m_removed means no row is removed. Removed rows stay
    // in m_order and are only skipped in compute().
    if (m_removed.empty())
        m_removed.assign(size_t(m_store->rowCount()), 0);
    m_removed[row] = 1;
}

void GridEngine::setFind(const QString& text, const QList<int>& columns)
{
    QByteArray needle = text.toLower().toUtf8();
    // Entries are '\0'-terminated in the text block. A needle holding '\0' could match across two
    // entries, so it is stripped.
    needle.replace('\0', QByteArray());
    // The same needle and columns keep the cached matches valid.
    if (needle == m_needle && columns == m_findColumns)
        return;
    m_needle = needle;
    // Decides whether columns that have initials texts are also searched there.
    m_needleIsInitials = IsInitialsText(QString::fromUtf8(needle));
    m_findColumns = columns;
    m_matchValid = false;
}

void GridEngine::setOrder(const QList<GridOrderKey>& keys, int groupLevels)
{
    if (keys == m_keys && groupLevels == m_groupLevels)
        return;
    // Grouping takes the first groupLevels keys of an order already sorted by all keys. A change
    // of levels alone therefore keeps the order, and buildGroups reruns on every compute.
    const bool sameKeys = keys == m_keys;
    m_keys = keys;
    m_groupLevels = groupLevels;
    if (!sameKeys)
        m_orderValid = false;
}

void GridEngine::setSummaries(const QList<GridSummarySpec>& summaries)
{
    // Summaries are not cached; each compute() recalculates them.
    m_summaries = summaries;
}

std::shared_ptr<const GridResult> GridEngine::compute()
{
    auto result = std::make_shared<GridResult>();
    result->store = m_store;
    result->summaries = m_summaries;
    // Without a store the result has no rows, a single levelStart entry and one empty total per
    // summary.
    if (!m_store) {
        result->levelStart = {0};
        result->totals.resize(size_t(m_summaries.size()));
        return result;
    }
    if (!m_orderValid)
        computeOrder();
    if (!m_matchValid)
        computeMatches();
    // With nothing filtered, every row is kept. Otherwise the final count is unknown.
    result->rows.reserve(m_rowMatch.empty() && m_removed.empty() ? m_order.size() : 1024);
    // Walking m_order keeps the filtered rows in sorted order, which buildGroups depends on.
    for (quint32 row : m_order) {
        if ((m_rowMatch.empty() || m_rowMatch[row]) && (m_removed.empty() || !m_removed[row]))
            result->rows.push_back(row);
    }
    // Capped by the key count, since only sort keys can group.
    for (int level = 0; level < m_groupLevels && level < m_keys.size(); ++level)
        result->groupColumns << m_keys.at(level).column;
    buildGroups(*result);
    // Runs after buildGroups, because group summaries index result.groups.
    computeSummaries(*result);
    return result;
}

// Sorting compares ranks, not texts: when the keys and the row number fit in
// 64 bits they are packed and sorted as plain integers, which also keeps
// rows of equal keys in the order the query returned them.
void GridEngine::computeOrder()
{
    m_orderValid = true;
    const quint32 rows = quint32(m_store->rowCount());
    m_order.resize(rows);
    // Without keys, rows keep the order the store holds them in.
    std::iota(m_order.begin(), m_order.end(), 0u);
    if (m_keys.isEmpty())
        return;
    struct Key
    {
        const GridColumnData* data;
        const std::vector<quint32>* ranks;
        quint32 count;
        bool descending;
        int bits;
    };
    std::vector<Key> keys;
    int totalBits = bitsFor(rows);
    for (const GridOrderKey& k : m_keys) {
        const GridColumnData& data = m_store->column(k.column);
        // bits is 0 for a column with a single rank, so it adds nothing to the packed key.
        keys.push_back({&data, &data.ranks(), data.rankCount(), k.descending, bitsFor(data.rankCount())});
        totalBits += keys.back().bits;
    }
    auto rankOf = [](const Key& k, quint32 row) {
        const quint32 r = (*k.ranks)[k.data->entry(int(row))];
        // A descending key flips its rank: with 5 ranks, rank 1 becomes 3.
        return k.descending ? k.count - 1 - r : r;
    };
    // For example, with keys of 3 and 10 ranks (2 and 4 bits) over 1000 rows (10 bits), 16 bits
    // suffice. Row 7 with ranks 2 and 5 packs to ((2 << 4) | 5) << 10 | 7 = 37895.
    if (totalBits <= 64) {
        const int rowBits = bitsFor(rows);
        std::vector<quint64> packed(rows);
        for (quint32 row = 0; row < rows; ++row) {
            quint64 v = 0;
            for (const Key& k : keys)
                v = k.bits ? (v << k.bits) | rankOf(k, row) : v;
            // With one row or none, rowBits is 0 and no row number is packed. The order is then
            // the identity order set above.
            packed[row] = rowBits ? (v << rowBits) | row : v;
        }
        std::sort(packed.begin(), packed.end());
        // Guards against shifting by 64, which C++ leaves undefined.
        const quint64 mask = rowBits >= 64 ? ~quint64(0) : (quint64(1) << rowBits) - 1;
        for (quint32 i = 0; i < rows; ++i)
            m_order[i] = quint32(packed[i] & mask);
        return;
    }
    // Ranks are fetched once per key and row, not at each comparison. Ties fall back to the row
    // number, like the packed path.
    std::vector<std::vector<quint32>> rowRanks(keys.size(), std::vector<quint32>(rows));
    for (size_t k = 0; k < keys.size(); ++k) {
        for (quint32 row = 0; row < rows; ++row)
            rowRanks[k][row] = rankOf(keys[k], row);
    }
    std::sort(m_order.begin(), m_order.end(), [&](quint32 a, quint32 b) {
        for (const auto& ranks : rowRanks) {
            if (ranks[a] != ranks[b])
                return ranks[a] < ranks[b];
        }
        return a < b;
    });
}

void GridEngine::computeMatches()
{
    m_matchValid = true;
    // An empty m_rowMatch tells compute() that every row matches.
    if (m_needle.isEmpty()) {
        m_rowMatch.clear();
        m_entryMatch.clear();
        m_matchedNeedle.clear();
        return;
    }
    // A longer text can only match what the shorter one matched.
    const bool narrowing = !m_matchedNeedle.isEmpty() && m_matchedColumns == m_findColumns &&
                           m_needle.contains(m_matchedNeedle) && !m_rowMatch.empty();
    const size_t rows = size_t(m_store->rowCount());
    // Rows still to be decided: those the shorter text matched, or all.
    const size_t candidates =
        narrowing ? size_t(std::count(m_rowMatch.begin(), m_rowMatch.end(), quint8(1))) : rows;
    const int columns = int(m_findColumns.size());
    std::vector<std::vector<quint8>> entryMatch(static_cast<size_t>(columns));
    std::vector<quint8> rowMatch(rows, 0);
    size_t matched = 0;
    auto plan = [&](int i, std::vector<ScanPart>& parts) {
        // The earlier entry marks become the starting set that planColumn narrows. A column
        // skipped earlier has empty marks and is searched in full.
        if (narrowing)
            entryMatch[size_t(i)] = std::move(m_entryMatch[size_t(i)]);
        planColumn(m_findColumns.at(i), narrowing, entryMatch[size_t(i)], parts);
    };
    auto merge = [&](int i) {
        const std::vector<quint8>& em = entryMatch[size_t(i)];
        // A column with no matching entry cannot add rows.
        if (std::find(em.begin(), em.end(), quint8(1)) == em.end())
            return;
        // Without branches: about half the rows match, which no branch
        // predictor guesses.
        m_store->column(m_findColumns.at(i)).withEntries([&](const auto& entries) {
            if (narrowing) {
                for (size_t row = 0; row < rows; ++row)
                    rowMatch[row] |= em[entries[row]] & m_rowMatch[row];
            } else {
                for (size_t row = 0; row < rows; ++row)
                    rowMatch[row] |= em[entries[row]];
            }
        });
        matched = size_t(std::count(rowMatch.begin(), rowMatch.end(), quint8(1)));
    };
    // The first column alone: it often matches every candidate row (every
    // receipt number holds "SJ"), and then the others are left unsearched
    // (their entry marks stay empty and are searched in full should a later
    // text need them). The others together, their texts shared out in
    // stretches between two threads.
    for (const auto& [from, to] : {std::pair{0, std::min(columns, 1)}, std::pair{1, columns}}) {
        // Skipped when the range is empty or every candidate row already matches.
        if (from >= to || matched >= candidates)
            continue;
        std::vector<ScanPart> parts;
        for (int i = from; i < to; ++i)
            plan(i, parts);
        // All parts are scanned before any merge reads the entry marks.
        runScanParts(parts, m_needle);
        for (int i = from; i < to && matched < candidates; ++i)
            merge(i);
    }
    // Kept for the next compute, both as its result and as the base for narrowing.
    m_rowMatch.swap(rowMatch);
    m_entryMatch.swap(entryMatch);
    m_matchedNeedle = m_needle;
    m_matchedColumns = m_findColumns;
}

// Marks the entries of one column whose lower-case text contains the
// needle. When narrowing down a few earlier matches only those are looked
// at, here and now; a search of the column's whole text block is added to
// @p parts, in stretches that two threads share out.
void GridEngine::planColumn(int column, bool narrowing, std::vector<quint8>& entryMatch,
                            std::vector<ScanPart>& parts) const
{
    const GridColumnData& data = m_store->column(column);
    const QByteArrayView arena = data.searchArena();
    const PodArray<quint32>& offsets = data.searchOffsets();
    const bool initials = m_needleIsInitials && data.hasInitials();
    const size_t entries = size_t(data.entryCount());
    const bool fold = data.searchFoldsAscii();
    auto holds = [this, fold](QByteArrayView texts, const PodArray<quint32>& at, size_t e) {
        // The length excludes the entry's terminating '\0'.
        const size_t len = at[e + 1] - at[e] - 1;
        return findNeedle(texts.data() + at[e], len, m_needle, fold) != nullptr;
    };
    // Narrowing needs the earlier marks to cover every entry of the column.
    if (narrowing && entryMatch.size() == entries) {
        const size_t candidates = size_t(std::count(entryMatch.begin(), entryMatch.end(), quint8(1)));
        // Checking entries one by one pays off below one eighth. With 10000 entries, 1200
        // candidates (9600) are checked here, while 1300 (10400) go back to a full scan.
        if (candidates * 8 < entries) {
            for (size_t e = 0; e < entries; ++e) {
                if (entryMatch[e]) {
                    entryMatch[e] = holds(arena, offsets, e) ||
                                    (initials && holds(data.initialsArena(), data.initialsOffsets(), e));
                }
            }
            return;
        }
    }
    // A full scan starts from no marks, since the parts only ever set marks.
    entryMatch.assign(entries, 0);
    // Each part takes the entries that end within kScanPartBytes of its start, but always at least
    // one. With entry starts {0, 3M, 5M, 6M} for 3 entries, the parts are [0,1) and [1,3).
    auto addParts = [&](QByteArrayView texts, const PodArray<quint32>& at, bool folded) {
        for (size_t first = 0; first < entries;) {
            const quint32 target = at[first] + kScanPartBytes;
            const quint32* upTo = std::upper_bound(at.data() + first + 1, at.data() + entries + 1, target);
            const size_t end = std::min(entries, std::max(first + 1, size_t(upTo - at.data()) - 1));
            // A part points at the offsets and the marks, so both must stay in place until
            // runScanParts returns.
            parts.push_back({texts, &at, &entryMatch, quint32(first), quint32(end), folded});
            first = end;
        }
    };
    addParts(arena, offsets, fold);
    // Typed letters also find a name by its pinyin initials ("zs": 张三).
    if (initials)
        addParts(data.initialsArena(), data.initialsOffsets(), false);
}

void GridEngine::buildGroups(GridResult& result) const
{
    const int levels = result.groupLevels();
    // levelStart always begins with 0, so without grouping it holds just {0}.
    result.levelStart.assign(1, 0);
    if (levels == 0)
        return;
    std::vector<const GridColumnData*> data;
    std::vector<const std::vector<quint32>*> ranks;
    for (int column : std::as_const(result.groupColumns)) {
        data.push_back(&m_store->column(column));
        ranks.push_back(&data.back()->ranks());
    }
    auto rankAt = [&](int level, quint32 row) {
        return (*ranks[size_t(level)])[data[size_t(level)]->entry(int(row))];
    };
    std::vector<std::vector<GridGroup>> byLevel(static_cast<size_t>(levels));
    const std::vector<quint32>& rows = result.rows;
    for (quint32 p = 0; p < quint32(rows.size()); ++p) {
        // changed is the first level whose rank differs from the previous row. A group opens at
        // that level and at every deeper one. The first row opens all levels, and an unchanged row
        // opens none.
        int changed = p == 0 ? 0 : levels;
        for (int level = 0; p > 0 && level < levels; ++level) {
            if (rankAt(level, rows[p]) != rankAt(level, rows[p - 1])) {
                changed = level;
                break;
            }
        }
        for (int level = changed; level < levels; ++level) {
            auto& groups = byLevel[size_t(level)];
            // Opening a group closes the previous one at this level.
            if (!groups.empty())
                groups.back().end = p;
            GridGroup g;
            g.first = p;
            g.level = quint16(level);
            if (level + 1 < levels)
                g.childBegin = g.childEnd = quint32(byLevel[size_t(level + 1)].size());
            if (level > 0) {
                // Parents and children are indexed within their own level here, and turned into
                // global indices below.
                g.parent = qint32(byLevel[size_t(level - 1)].size() - 1);
                ++byLevel[size_t(level - 1)].back().childEnd;
            }
            groups.push_back(g);
        }
    }
    for (auto& groups : byLevel) {
        if (!groups.empty())
            groups.back().end = quint32(rows.size());
    }
    for (int level = 0; level < levels; ++level)
        result.levelStart.push_back(result.levelStart.back() + quint32(byLevel[size_t(level)].size()));
    result.groups.reserve(result.levelStart.back());
    for (int level = 0; level < levels; ++level) {
        for (GridGroup g : byLevel[size_t(level)]) {
            // Adds the start of the neighbouring level, making parent and child indices point into
            // result.groups.
            if (g.parent >= 0)
                g.parent += qint32(result.levelStart[size_t(level - 1)]);
            if (level + 1 < levels) {
                g.childBegin += result.levelStart[size_t(level + 1)];
                g.childEnd += result.levelStart[size_t(level + 1)];
            }
            result.groups.push_back(g);
        }
    }
}

void GridEngine::setRowWeight(int column, GridRowWeight weight)
{
    m_weightColumn = column;
    // The weight function is asked about the texts of this column, and its answer scales each row
    // in the summaries.
    m_weight = std::move(weight);
}

void GridEngine::setUncountedColumn(int column)
{
    // Rows with an empty text in that column weigh 1. All others weigh 0 and are left out of every
    // summary, Count included.
    setRowWeight(column, [](QByteArrayView text) { return text.isEmpty() ? 1 : 0; });
}

void GridEngine::computeSummaries(GridResult& result) const
{
    const size_t count = size_t(result.summaries.size());
    // The weight of each distinct text of the weighing column, asked once.
    const GridColumnData* weighed = m_weight && m_weightColumn >= 0 && m_weightColumn < m_store->columnCount()
                                        ? &m_store->column(m_weightColumn)
                                        : nullptr;
    std::vector<qint8> entryWeights;
    if (weighed) {
        entryWeights.resize(size_t(weighed->entryCount()));
        for (quint32 e = 0; e < quint32(entryWeights.size()); ++e)
            entryWeights[e] = qint8(std::clamp(m_weight(weighed->entryText(e)), -1, 1));
    }
    const auto weightOf = [weighed, &entryWeights](quint32 row) {
        return weighed ? int(entryWeights[weighed->entry(int(row))]) : 1;
    };
    result.totals.assign(count, {});
    result.groupSummaries.assign(result.groups.size() * count, {});
    for (size_t s = 0; s < count; ++s) {
        const GridSummarySpec& spec = result.summaries.at(qsizetype(s));
        // A summary on a missing column keeps empty totals and group summaries.
        if (spec.column < 0 || spec.column >= m_store->columnCount())
            continue;
        const GridColumnData& data = m_store->column(spec.column);
        Accumulator total;
        for (quint32 row : result.rows)
            total.add(data, data.entry(int(row)), weightOf(row));
        result.totals[s] = total.value(spec.kind, data.kind());
        for (size_t g = 0; g < result.groups.size(); ++g) {
            Accumulator acc;
            for (quint32 p = result.groups[g].first; p < result.groups[g].end; ++p) {
                const quint32 row = result.rows[p];
                acc.add(data, data.entry(int(row)), weightOf(row));
            }
            // Laid out group by group: with 3 summaries, group 2's summary 1 is at index 7.
            result.groupSummaries[g * count + s] = acc.value(spec.kind, data.kind());
        }
    }
}
