#include "grid/GridStore.h"

#include "core/AsciiCase.h"
#include "core/Pinyin.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <numeric>
#include <thread>

namespace {

// Eight bytes at a time: a column's texts are hashed once per row loaded.
quint64 hashBytes(QByteArrayView bytes, qint64 integer)
{
    quint64 h = 0x9e3779b97f4a7c15ULL ^ quint64(integer) ^ (quint64(bytes.size()) << 48);
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    for (; left >= 8; p += 8, left -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0xbf58476d1ce4e5b9ULL;
        h ^= h >> 31;
    }
    if (left > 0) {
        quint64 word = 0;
        std::memcpy(&word, p, size_t(left));
        h = (h ^ word) * 0x94d049bb133111ebULL;
        h ^= h >> 29;
    }
    h *= 0xff51afd7ed558ccdULL;
    return h ^ (h >> 32);
}

quint64 mixValue(quint64 x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// True when lower-casing may change the text: ASCII capitals, or any letter
// outside the caseless CJK, kana and symbol blocks (those go through QString).
bool mayHaveCase(QByteArrayView text)
{
    const auto* p = reinterpret_cast<const uchar*>(text.data());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const uchar c = p[i];
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                return true;
            continue;
        }
        if ((c & 0xF0) != 0xE0 || i + 2 >= size)
            return true;
        const uint cp = (uint(c & 0x0F) << 12) | (uint(p[i + 1] & 0x3F) << 6) | uint(p[i + 2] & 0x3F);
        const bool caseless = (cp >= 0x2E80 && cp < 0xFF21) || (cp > 0xFF3A && cp < 0xFFF0);
        if (!caseless)
            return true;
        i += 2;
    }
    return false;
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (quint8(c) >= 0x80)
            return false;
    }
    return true;
}

QByteArray asciiLower(QByteArrayView text)
{
    QByteArray out(text.data(), text.size());
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

QByteArray lowerUtf8(QByteArrayView text)
{
    return isAscii(text) ? asciiLower(text) : QString::fromUtf8(text).toLower().toUtf8();
}

// strcmp with ASCII capitals taken as small letters.
int foldedCompare(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const quint8 x = quint8(AsciiLower(*a));
        const quint8 y = quint8(AsciiLower(*b));
        if (x != y || x == 0)
            return int(x) - int(y);
    }
}

// Sharing entries stops paying off once most values differ; checked at
// these row counts.
constexpr int kShareCheck1 = 8192;
constexpr int kShareCheck2 = 65536;

// The pinyin order of a column's texts, from ICU's sort keys: the order of
// Qt's QCollator for Chinese (China) ignoring case, which the database's
// own name lists use.
class PinyinCollator
{
public:
    /// Whole keys, as the order is; with @p primaryOnly the keys of the
    /// letters alone (their first bytes order the texts as far as they go).
    explicit PinyinCollator(bool primaryOnly)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_collator = ucol_open("zh_CN", &status);
        if (U_FAILURE(status)) {
            ucol_close(m_collator);
            m_collator = nullptr; // byte order then
            return;
        }
        ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(m_collator, UCOL_STRENGTH, primaryOnly ? UCOL_PRIMARY : UCOL_SECONDARY, &status);
    }
    ~PinyinCollator() { ucol_close(m_collator); }
    PinyinCollator(const PinyinCollator&) = delete;
    PinyinCollator& operator=(const PinyinCollator&) = delete;

    /// Appends the key of @p text to @p keys, ending in a zero byte (keys
    /// compare as unsigned bytes, as strcmp does).
    void appendKey(QByteArrayView text, PodArray<char>& keys) const
    {
        const size_t at = keys.size();
        if (!m_collator) {
            keys.append(text.data(), size_t(text.size()));
            keys.push_back('\0');
            return;
        }
        const QString chars16 = QString::fromUtf8(text);
        const auto* chars = reinterpret_cast<const UChar*>(chars16.utf16());
        size_t room = size_t(chars16.size()) * 4 + 16;
        for (;;) {
            keys.resize(at + room);
            const int32_t needed =
                ucol_getSortKey(m_collator, chars, int32_t(chars16.size()),
                                reinterpret_cast<uint8_t*>(keys.data() + at), int32_t(room));
            if (needed > 0 && size_t(needed) <= room) {
                keys.resize(at + size_t(needed));
                return;
            }
            if (needed <= 0) { // no key: the text sorts as empty
                keys.resize(at + 1);
                keys[at] = '\0';
                return;
            }
            room = size_t(needed);
        }
    }

private:
    UCollator* m_collator = nullptr;
};

// The whole collation keys of some entries, back to back in one block.
class PinyinSortKeys
{
public:
    PinyinSortKeys(const GridColumnData& column, const PinyinCollator& collator, const quint32* entries,
                   size_t count)
    {
        m_offsets.reserve(count + 1);
        m_offsets.push_back(0);
        for (size_t i = 0; i < count; ++i) {
            collator.appendKey(column.entryText(entries[i]), m_keys);
            m_offsets.push_back(quint32(m_keys.size()));
        }
    }

    /// Compares the keys of the @p a-th and @p b-th entry given.
    int compare(size_t a, size_t b) const
    {
        return std::strcmp(m_keys.data() + m_offsets[a], m_keys.data() + m_offsets[b]);
    }

private:
    PodArray<char> m_keys;
    PodArray<quint32> m_offsets;
};

// How many bytes of each text's key of letters order the texts in a first
// pass; only texts that agree that far get their whole keys, a few at a
// time. A million addresses so take about 16 MB beside the column, where
// their whole keys took some 70 MB.
constexpr size_t kKeyPrefix = 16;

// Sorts @p order (every entry of @p column) in pinyin order, the empty
// entry first and texts of the same key by their bytes; false when
// @p cancel stopped it (a bind that replaces the rows). The first bytes of
// the keys of letters order the texts as far as they differ there: the
// whole key compares the letters of all the text before anything else.
bool sortByPinyin(const GridColumnData& column, std::vector<quint32>& order, const std::atomic<bool>* cancel)
{
    auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    struct Cancelled
    {
    };
    const size_t entries = order.size();
    std::vector<std::array<char, kKeyPrefix>> prefix(entries);
    {
        const PinyinCollator letters(true);
        PodArray<char> key;
        for (size_t e = 0; e < entries; ++e) {
            if (e % 4096 == 0 && cancelled())
                return false;
            key.clear();
            letters.appendKey(column.entryText(quint32(e)), key);
            prefix[e].fill('\0');
            std::memcpy(prefix[e].data(), key.data(), std::min(kKeyPrefix, key.size()));
        }
    }
    auto samePrefix = [&prefix](quint32 a, quint32 b) {
        return std::memcmp(prefix[a].data(), prefix[b].data(), kKeyPrefix) == 0;
    };
    auto byBytes = [&column](quint32 a, quint32 b) {
        return column.entryText(a).compare(column.entryText(b)) < 0;
    };
    // Seconds at a million addresses: a cancel unwinds safely from a comparison.
    quint32 comparisons = 0;
    try {
        std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            if (++comparisons % 65536 == 0 && cancelled())
                throw Cancelled();
            if ((a == 0) != (b == 0))
                return a == 0;
            return std::memcmp(prefix[a].data(), prefix[b].data(), kKeyPrefix) < 0;
        });
    } catch (const Cancelled&) {
        return false;
    }
    // Texts that agree in those bytes: ordered by their whole keys, run by run.
    const PinyinCollator whole(false);
    std::vector<quint32> run;
    for (size_t i = 0; i < entries;) {
        size_t j = i + 1;
        while (order[i] != 0 && j < entries && samePrefix(order[i], order[j]))
            ++j;
        if (j - i > 1) {
            if (cancelled())
                return false;
            const PinyinSortKeys keys(column, whole, order.data() + i, j - i);
            run.resize(j - i);
            std::iota(run.begin(), run.end(), 0u);
            std::sort(run.begin(), run.end(), [&](quint32 a, quint32 b) {
                const int c = keys.compare(a, b);
                return c != 0 ? c < 0 : byBytes(order[i + a], order[i + b]);
            });
            for (quint32& k : run)
                k = order[i + k];
            std::copy(run.begin(), run.end(), order.begin() + qsizetype(i));
        }
        i = j;
    }
    return true;
}

} // namespace

GridColumnData::GridColumnData(GridDataKind kind, const QString& displayFormat)
    : m_kind(kind), m_format(GridNumberFormat::parse(displayFormat))
{
    addEntry(QByteArrayView(), 0, 0.0); // entry 0: empty
    m_slots.assign(1024, 0);
}

QByteArrayView GridColumnData::entryText(quint32 entry) const
{
    const quint32 begin = m_offsets[entry];
    return QByteArrayView(m_text.data() + begin, qsizetype(m_offsets[entry + 1] - begin - 1));
}

qint64 GridColumnData::integerValue(quint32 entry) const
{
    return m_integers.empty() ? 0 : m_integers[entry];
}

double GridColumnData::numberValue(quint32 entry) const
{
    return m_numbers.empty() ? 0.0 : m_numbers[entry];
}

double GridColumnData::doubleValue(quint32 entry) const
{
    switch (m_kind) {
    case GridDataKind::Money:
        return double(integerValue(entry)) / 100.0;
    case GridDataKind::Integer:
        return double(integerValue(entry));
    case GridDataKind::Number:
        return numberValue(entry);
    case GridDataKind::Text:
        break;
    }
    return 0.0;
}

void GridColumnData::pushEntry(quint32 entry)
{
    if (m_width == 1 && entry > 0xff)
        widen(entry > 0xffff ? 4 : 2);
    else if (m_width == 2 && entry > 0xffff)
        widen(4);
    switch (m_width) {
    case 1:
        m_entries8.push_back(quint8(entry));
        break;
    case 2:
        m_entries16.push_back(quint16(entry));
        break;
    default:
        m_entries32.push_back(entry);
    }
    ++m_rows;
}

void GridColumnData::widen(int width)
{
    auto copyInto = [this](auto& wider) {
        wider.reserve(size_t(m_rows) * 2 + 16);
        for (int row = 0; row < m_rows; ++row)
            wider.push_back(entry(row));
    };
    if (width == 2)
        copyInto(m_entries16);
    else
        copyInto(m_entries32);
    PodArray<quint8>().swap(m_entries8);
    if (width == 4)
        PodArray<quint16>().swap(m_entries16);
    m_width = width;
}

quint32 GridColumnData::addEntry(QByteArrayView text, qint64 integer, double number)
{
    if (m_offsets.empty())
        m_offsets.push_back(0);
    m_text.append(text.data(), size_t(text.size()));
    m_text.push_back('\0');
    m_offsets.push_back(quint32(m_text.size()));
    if (m_kind == GridDataKind::Integer || m_kind == GridDataKind::Money)
        m_integers.push_back(integer);
    else if (m_kind == GridDataKind::Number)
        m_numbers.push_back(number);
    return quint32(m_offsets.size() - 2);
}

quint32 GridColumnData::findOrAdd(QByteArrayView text, qint64 integer, double number)
{
    if (!m_sharing)
        return addEntry(text, integer, number);
    // Rows often repeat the row before (a receipt's lines its number): that
    // entry's text is at hand, where the table's may be far off in memory.
    if (m_lastFound != 0 && entryText(m_lastFound) == text && integerValue(m_lastFound) == integer &&
        numberValue(m_lastFound) == number)
        return m_lastFound;
    const size_t mask = m_slots.size() - 1;
    size_t slot = size_t(hashBytes(text, integer)) & mask;
    while (quint32 stored = m_slots[slot]) {
        const quint32 e = stored - 1;
        if (entryText(e) == text && integerValue(e) == integer && numberValue(e) == number)
            return m_lastFound = e;
        slot = (slot + 1) & mask;
    }
    const quint32 e = addEntry(text, integer, number);
    m_lastFound = e;
    m_slots[slot] = e + 1;
    if (size_t(entryCount()) * 2 > m_slots.size())
        rehash();
    return e;
}

quint64 GridColumnData::slotHash(quint32 entry) const
{
    if (m_kind == GridDataKind::Text)
        return hashBytes(entryText(entry), 0);
    quint64 bits = quint64(integerValue(entry));
    if (m_kind == GridDataKind::Number) {
        const double n = numberValue(entry);
        std::memcpy(&bits, &n, sizeof bits);
    }
    return mixValue(bits);
}

void GridColumnData::rehash()
{
    std::vector<quint32> table(m_slots.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (quint32 e = 1; e < quint32(entryCount()); ++e) {
        size_t slot = size_t(slotHash(e)) & mask;
        while (table[slot])
            slot = (slot + 1) & mask;
        table[slot] = e + 1;
    }
    m_slots.swap(table);
}

void GridColumnData::appendNull()
{
    pushEntry(0);
}

void GridColumnData::appendText(const char* utf8, int size)
{
    if (size <= 0) {
        appendNull();
        return;
    }
    pushEntry(findOrAdd(QByteArrayView(utf8, size), 0, 0.0));
    checkSharing();
}

// Sharing entries stops paying off once most values differ.
void GridColumnData::checkSharing()
{
    const int rows = rowCount();
    if (m_sharing && (rows == kShareCheck1 || rows == kShareCheck2) && entryCount() > rows * 3 / 4) {
        m_sharing = false;
        std::vector<quint32>().swap(m_slots);
    }
}

// Numbers are looked up by value and formatted only when new.
quint32 GridColumnData::findOrAddValue(qint64 integer, double number)
{
    quint64 bits = quint64(integer);
    if (m_kind == GridDataKind::Number)
        std::memcpy(&bits, &number, sizeof bits);
    auto format = [&] {
        return m_kind == GridDataKind::Money    ? FormatFen(integer, m_format)
               : m_kind == GridDataKind::Number ? FormatNumber(number, m_format)
                                                : FormatInteger(integer, m_format);
    };
    if (!m_sharing)
        return addEntry(format(), integer, number);
    const size_t mask = m_slots.size() - 1;
    size_t slot = size_t(mixValue(bits)) & mask;
    while (quint32 stored = m_slots[slot]) {
        const quint32 e = stored - 1;
        quint64 other = quint64(integerValue(e));
        if (m_kind == GridDataKind::Number) {
            const double n = numberValue(e);
            std::memcpy(&other, &n, sizeof other);
        }
        if (e != 0 && other == bits)
            return e;
        slot = (slot + 1) & mask;
    }
    const quint32 e = addEntry(format(), integer, number);
    m_slots[slot] = e + 1;
    if (size_t(entryCount()) * 2 > m_slots.size())
        rehash();
    return e;
}

void GridColumnData::appendInteger(qint64 value)
{
    pushEntry(findOrAddValue(value, 0.0));
    checkSharing();
}

void GridColumnData::appendNumber(double value)
{
    pushEntry(findOrAddValue(0, value));
    checkSharing();
}

void GridColumnData::finish()
{
    std::vector<quint32>().swap(m_slots);
    m_sharing = false;
    m_entries8.shrink_to_fit();
    m_entries16.shrink_to_fit();
    m_entries32.shrink_to_fit();
    m_offsets.shrink_to_fit();
    m_integers.shrink_to_fit();
    m_numbers.shrink_to_fit();
    m_text.shrink_to_fit();
    m_asciiText = isAscii(QByteArrayView(m_text.data(), qsizetype(m_text.size())));
    buildLowerText();
    if (m_keepsInitials && m_kind == GridDataKind::Text)
        buildInitials();
}

void GridColumnData::gatherFrom(const GridColumnData& source, const std::vector<quint32>& rows)
{
    auto copy = [](auto& to, const auto& from) { to.assign(from.data(), from.size()); };
    m_kind = source.m_kind;
    copy(m_text, source.m_text);
    copy(m_offsets, source.m_offsets);
    copy(m_lower, source.m_lower);
    copy(m_lowerOffsets, source.m_lowerOffsets);
    copy(m_initials, source.m_initials);
    copy(m_initialsOffsets, source.m_initialsOffsets);
    copy(m_integers, source.m_integers);
    copy(m_numbers, source.m_numbers);
    m_foldsAscii = source.m_foldsAscii;
    m_asciiText = source.m_asciiText;
    m_keepsInitials = source.m_keepsInitials;
    m_ranks = source.m_ranks;
    m_rankCount = source.m_rankCount;
    std::vector<quint32>().swap(m_slots);
    m_sharing = false;
    PodArray<quint8>().swap(m_entries8);
    PodArray<quint16>().swap(m_entries16);
    PodArray<quint32>().swap(m_entries32);
    m_width = source.m_width;
    m_rows = int(rows.size());
    auto gather = [&rows](auto& to, const auto& from) {
        to.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            to[i] = rows[i] == kNoRow ? 0 : from[rows[i]];
    };
    switch (m_width) {
    case 1:
        gather(m_entries8, source.m_entries8);
        break;
    case 2:
        gather(m_entries16, source.m_entries16);
        break;
    default:
        gather(m_entries32, source.m_entries32);
    }
}

// Only texts with characters beyond ASCII get initials of their own; the
// initials of any other text are the text itself, which the find box
// searches anyway.
void GridColumnData::buildInitials()
{
    if (m_asciiText)
        return;
    const int entries = entryCount();
    m_initialsOffsets.reserve(size_t(entries) + 1);
    m_initialsOffsets.push_back(0);
    for (int e = 0; e < entries; ++e) {
        const QByteArrayView text = entryText(quint32(e));
        if (!isAscii(text)) {
            const QByteArray initials = GetPinyinInitials(QString::fromUtf8(text)).toLower().toUtf8();
            m_initials.append(initials.constData(), size_t(initials.size()));
        }
        m_initials.push_back('\0');
        m_initialsOffsets.push_back(quint32(m_initials.size()));
    }
    m_initials.shrink_to_fit();
}

// Lower-case copies exist only for columns where some letter beyond ASCII
// changes; dates, numbers, Chinese names and texts whose only capitals are
// ASCII ones (receipt numbers) are searched in place.
void GridColumnData::buildLowerText()
{
    m_foldsAscii = false;
    const int entries = entryCount();
    for (int e = 0; e < entries; ++e) {
        const QByteArrayView text = entryText(quint32(e));
        if (!mayHaveCase(text))
            continue;
        if (!isAscii(text) && lowerUtf8(text) != asciiLower(text)) {
            buildLowerCopy();
            return;
        }
        m_foldsAscii = true;
    }
}

void GridColumnData::buildLowerCopy()
{
    m_foldsAscii = false;
    const int entries = entryCount();
    for (int e = 0; e < entries; ++e) {
        const QByteArrayView text = entryText(quint32(e));
        if (!mayHaveCase(text)) {
            if (!m_lower.empty()) {
                m_lower.append(text.data(), size_t(text.size()));
                m_lower.push_back('\0');
                m_lowerOffsets.push_back(quint32(m_lower.size()));
            }
            continue;
        }
        const QByteArray lower = lowerUtf8(text);
        if (m_lower.empty()) {
            if (lower == text)
                continue;
            m_lower.assign(m_text.data(), m_offsets[size_t(e)]);
            m_lowerOffsets.assign(m_offsets.data(), size_t(e) + 1);
        }
        m_lower.append(lower.constData(), size_t(lower.size()));
        m_lower.push_back('\0');
        m_lowerOffsets.push_back(quint32(m_lower.size()));
    }
    m_lower.shrink_to_fit();
}

bool GridColumnData::ranksByCollation() const
{
    return m_kind == GridDataKind::Text && !m_asciiText;
}

const std::vector<quint32>& GridColumnData::ranks() const
{
    if (m_ranks.empty())
        adoptRanks(sortRanks());
    return m_ranks;
}

void GridColumnData::adoptRanks(GridRanks ranks) const
{
    m_ranks = std::move(ranks.ranks);
    m_rankCount = ranks.count;
}

quint32 GridColumnData::rankCount() const
{
    ranks();
    return m_rankCount;
}

GridRanks GridColumnData::sortRanks(const std::atomic<bool>* cancel) const
{
    const int entries = entryCount();
    std::vector<quint32> order(static_cast<size_t>(entries));
    std::iota(order.begin(), order.end(), 0u);
    auto sameText = [this](quint32 a, quint32 b) { return entryText(a) == entryText(b); };
    auto byBytes = [this](quint32 a, quint32 b) { return entryText(a).compare(entryText(b)) < 0; };
    // In every kind of column the empty entry comes first.
    if (m_kind == GridDataKind::Integer || m_kind == GridDataKind::Money) {
        std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            if ((a == 0) != (b == 0))
                return a == 0;
            return m_integers[a] != m_integers[b] ? m_integers[a] < m_integers[b] : byBytes(a, b);
        });
    } else if (m_kind == GridDataKind::Number) {
        std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            if ((a == 0) != (b == 0))
                return a == 0;
            return m_numbers[a] != m_numbers[b] ? m_numbers[a] < m_numbers[b] : byBytes(a, b);
        });
    } else if (!ranksByCollation()) {
        const QByteArrayView lower = searchArena();
        const PodArray<quint32>& lowerOffsets = searchOffsets();
        auto lowerText = [&](quint32 e) { return QByteArrayView(lower.constData() + lowerOffsets[e]); };
        std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            if ((a == 0) != (b == 0))
                return a == 0;
            const int c = m_foldsAscii ? foldedCompare(lowerText(a).data(), lowerText(b).data())
                                       : std::strcmp(lowerText(a).data(), lowerText(b).data());
            return c != 0 ? c < 0 : byBytes(a, b);
        });
    } else {
        // Chinese texts sort in pinyin order, as the database's name lists do.
        if (!sortByPinyin(*this, order, cancel))
            return {};
    }
    GridRanks out;
    out.ranks.assign(size_t(entries), 0);
    quint32 rank = 0;
    for (int i = 0; i < entries; ++i) {
        if (i > 0 && !sameText(order[size_t(i - 1)], order[size_t(i)]))
            ++rank;
        out.ranks[order[size_t(i)]] = rank;
    }
    out.count = entries > 0 ? rank + 1 : 0;
    return out;
}

size_t GridColumnData::memoryBytes() const
{
    return m_text.capacity() + m_lower.capacity() + m_offsets.capacity() * 4 + m_lowerOffsets.capacity() * 4 +
           m_initials.capacity() + m_initialsOffsets.capacity() * 4 +
           m_integers.capacity() * 8 + m_numbers.capacity() * 8 + m_entries8.capacity() +
           m_entries16.capacity() * 2 + m_entries32.capacity() * 4 + m_ranks.capacity() * 4;
}

int ColumnOfField(const QList<GridColumnSpec>& columns, const QString& field)
{
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

bool FindsInitials(const GridColumnSpec& column)
{
    if (column.findInitials)
        return *column.findInitials;
    return column.kind == GridDataKind::Text &&
           (column.field.compare(QLatin1String("StudentName"), Qt::CaseInsensitive) == 0 ||
            column.field.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0);
}

GridStore::GridStore(const QList<GridColumnSpec>& columns)
{
    for (const GridColumnSpec& spec : columns) {
        m_fields << spec.field;
        m_columns.push_back(std::make_unique<GridColumnData>(spec.kind, spec.displayFormat));
        m_columns.back()->setKeepsInitials(FindsInitials(spec));
    }
}

int GridStore::columnOfField(const QString& field) const
{
    for (int c = 0; c < m_fields.size(); ++c) {
        if (m_fields.at(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// Columns finish independently, on as many threads as there are cores.
void GridStore::finish()
{
    std::atomic<size_t> next{0};
    auto work = [this, &next] {
        for (size_t c = next++; c < m_columns.size(); c = next++)
            m_columns[c]->finish();
    };
    const unsigned helpers = std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()), 4u) - 1;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
}

void GridStore::gatherColumn(int column, const GridColumnData& source, const std::vector<quint32>& rows)
{
    m_columns[size_t(column)]->gatherFrom(source, rows);
}

void GridStore::finishGathered(int rows)
{
    for (auto& column : m_columns) {
        if (column->rowCount() == rows)
            continue;
        for (int row = column->rowCount(); row < rows; ++row)
            column->appendNull();
        column->finish();
    }
    m_rows = rows;
}

size_t GridStore::memoryBytes() const
{
    size_t total = 0;
    for (const auto& column : m_columns)
        total += column->memoryBytes();
    return total;
}

void GridStore::adoptLinkOrder(int column, std::vector<quint32> order)
{
    m_linkOrder = std::move(order);
    m_linkColumn = column;
}

// Entries sorted by their bytes, then the rows counted into place by their
// entry's position: stable, and linear in the rows.
void GridStore::buildLinkOrder(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    const GridColumnData& data = *m_columns[size_t(column)];
    const int entries = data.entryCount();
    // Sorted by the first sixteen bytes held as two numbers, which settle
    // nearly every comparison of receipt numbers without reading the texts.
    struct Keyed
    {
        quint64 head;
        quint64 tail;
        quint32 entry;
    };
    std::vector<Keyed> keyed(static_cast<size_t>(entries));
    for (int e = 0; e < entries; ++e) {
        const QByteArrayView text = data.entryText(quint32(e));
        unsigned char bytes[16] = {};
        std::memcpy(bytes, text.data(), size_t(std::min<qsizetype>(text.size(), 16)));
        quint64 head = 0, tail = 0;
        for (int i = 0; i < 8; ++i) {
            head = head << 8 | bytes[i];
            tail = tail << 8 | bytes[8 + i];
        }
        keyed[size_t(e)] = {head, tail, quint32(e)};
    }
    std::sort(keyed.begin(), keyed.end(), [&data](const Keyed& a, const Keyed& b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.tail != b.tail)
            return a.tail < b.tail;
        const int c = data.entryText(a.entry).compare(data.entryText(b.entry));
        return c != 0 ? c < 0 : a.entry < b.entry;
    });
    std::vector<quint32> byText(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i)
        byText[size_t(i)] = keyed[size_t(i)].entry;
    std::vector<Keyed>().swap(keyed);
    // Equal texts in different entries (once sharing stopped) share a slot.
    std::vector<quint32> slot(static_cast<size_t>(entries));
    quint32 distinct = 0;
    for (int i = 0; i < entries; ++i) {
        if (i > 0 && data.entryText(byText[size_t(i - 1)]) != data.entryText(byText[size_t(i)]))
            ++distinct;
        slot[byText[size_t(i)]] = distinct;
    }
    std::vector<quint32> start(size_t(distinct) + 2, 0);
    for (int row = 0; row < m_rows; ++row)
        ++start[slot[data.entry(row)] + 1];
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    m_linkOrder.assign(size_t(m_rows), 0);
    for (int row = 0; row < m_rows; ++row)
        m_linkOrder[start[slot[data.entry(row)]]++] = quint32(row);
    m_linkColumn = column;
}
