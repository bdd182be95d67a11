/*
 * Pulls the workbook stream out of a compound file held in memory. ReadWorkbookStream runs
 * CompoundReader::workbook(), which goes through the steps in order: readHeader sets the sector
 * size, readFat gathers the FAT from the header and the DIFAT chain, and chain() reads the
 * directory. The first stream entry named Workbook or Book, in any case, is then read by stream(),
 * either from regular sectors or from the mini stream. A failing step leaves a message in reason
 * and stops the rest. The reader holds a reference to the file bytes, so those bytes must outlive
 * it.
 */
#include "spreadsheet/CompoundFileReader.h"

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace Sheet::Cfb {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr int kMiniSectorSize = 64;
constexpr int kEntrySize = 128;
constexpr int kHeaderFatEntries = 109;

// A read past the end yields end of chain, so an out-of-file link ends a chain instead of reading
// beyond the array.
quint32 u32(const QByteArray& b, qsizetype at)
{
    return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : kEndOfChain;
}

quint16 u16(const QByteArray& b, qsizetype at)
{
    return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

// Trailing bytes short of a whole entry are dropped.
QList<quint32> entries(const QByteArray& bytes)
{
    QList<quint32> out(bytes.size() / 4);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = qFromLittleEndian<quint32>(bytes.constData() + i * 4);
    return out;
}

// Every read is checked against the file's end: the files come from anywhere.
class CompoundReader
{
public:
    explicit CompoundReader(const QByteArray& file) : m_file(file) {}

    std::optional<QByteArray> workbook(QString* reason);

private:
    bool readHeader(QString* reason);
    bool readFat(QString* reason);
    std::optional<QByteArray> chain(const QByteArray& source, const QList<quint32>& table, quint32 start,
                                    int unit, qsizetype base, qsizetype wanted, QString* reason) const;
    std::optional<QByteArray> stream(const QByteArray& directory, qsizetype entry, QString* reason);

    const QByteArray& m_file;
    int m_sectorSize = 512;
    QList<quint32> m_fat;
};

bool CompoundReader::readHeader(QString* reason)
{
    // The sector size is 2^shift: 9 gives 512 bytes and 12 gives 4096. The mini sector shift at
    // offset 32 must be 6, which is 64 bytes.
    const quint16 shift = u16(m_file, 30);
    if (m_file.size() < 512 || !m_file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) {
        *reason = QStringLiteral("这不是 Excel 97-2003 工作簿（.xls）");
        return false;
    }
    if ((shift != 9 && shift != 12) || u16(m_file, 32) != 6) {
        *reason = QStringLiteral("文件已损坏：文件头中的扇区大小无效");
        return false;
    }
    m_sectorSize = 1 << shift;
    return true;
}

// The FAT sectors are listed in the header (the first 109) and in a chain of
// DIFAT sectors, each ending with the number of the next one.
bool CompoundReader::readFat(QString* reason)
{
    // Counts the header as a sector too. Sector s begins at (s + 1) * sectorSize.
    const qsizetype sectorsInFile = m_file.size() / m_sectorSize;
    const quint32 fatCount = u32(m_file, 44);
    *reason = QStringLiteral("文件已损坏：扇区分配表（FAT）无效");
    if (fatCount == 0 || fatCount > quint32(sectorsInFile))
        return false;
    QList<quint32> fatSectors;
    for (int i = 0; i < kHeaderFatEntries && quint32(fatSectors.size()) < fatCount; ++i)
        fatSectors << u32(m_file, 76 + i * 4);
    // With 512-byte sectors that is 127 FAT numbers per DIFAT sector, and the last slot holds the
    // next link.
    const int perDifat = m_sectorSize / 4 - 1;
    // Marks the DIFAT sectors already visited, so a link back into the chain is refused instead of
    // looping.
    std::vector<bool> seen(sectorsInFile);
    // Runs only while the header's 109 entries fall short of the FAT count; for example, 110 FAT
    // sectors need one DIFAT sector.
    for (quint32 difat = u32(m_file, 68); quint32(fatSectors.size()) < fatCount;) {
        const qsizetype at = (qsizetype(difat) + 1) * m_sectorSize;
        if (difat >= quint32(sectorsInFile) || seen[difat] || at + m_sectorSize > m_file.size())
            return false;
        seen[difat] = true;
        for (int i = 0; i < perDifat && quint32(fatSectors.size()) < fatCount; ++i)
            fatSectors << u32(m_file, at + i * 4);
        difat = u32(m_file, at + perDifat * 4);
    }
    QByteArray fat;
    fat.reserve(qsizetype(fatCount) * m_sectorSize);
    for (quint32 s : std::as_const(fatSectors)) {
        const qsizetype at = (qsizetype(s) + 1) * m_sectorSize;
        if (s >= quint32(sectorsInFile) || at + m_sectorSize > m_file.size())
            return false;
        fat.append(m_file.constData() + at, m_sectorSize);
    }
    // The FAT becomes one flat table of next-sector numbers, indexed by sector.
    m_fat = entries(fat);
    reason->clear();
    return true;
}

// Follows a chain of sectors (@p unit bytes each, the first at @p base) in
// @p source until @p wanted bytes are read or the chain ends; refuses chains
// that visit a sector twice, leave the table or run past the source's end.
std::optional<QByteArray> CompoundReader::chain(const QByteArray& source, const QList<quint32>& table,
                                                quint32 start, int unit, qsizetype base, qsizetype wanted,
                                                QString* reason) const
{
    QByteArray out;
    // The range check in the loop body runs before table[s] is read in the loop step.
    std::vector<bool> seen(table.size());
    // Stops once wanted bytes are in hand, so the result can exceed wanted by less than one unit;
    // stream() truncates it.
    for (quint32 s = start; s != kEndOfChain && out.size() < wanted; s = table[s]) {
        const qsizetype offset = base + qsizetype(s) * unit;
        if (s >= quint32(table.size()) || seen[s] || offset + unit > source.size()) {
            *reason = s < quint32(table.size()) && seen[s]
                          ? QStringLiteral("文件已损坏：扇区链中有循环")
                          : QStringLiteral("文件已损坏：扇区链超出了文件末尾");
            return std::nullopt;
        }
        seen[s] = true;
        out.append(source.constData() + offset, unit);
    }
    return out;
}

std::optional<QByteArray> CompoundReader::stream(const QByteArray& directory, qsizetype entry,
                                                 QString* reason)
{
    // Offsets 120 and 116 of an entry hold its size (low 32 bits) and its first sector.
    const qsizetype size = u32(directory, entry + 120);
    if (size > m_file.size()) {
        *reason = QStringLiteral("文件已损坏：工作簿数据比文件本身还大");
        return std::nullopt;
    }
    const quint32 start = u32(directory, entry + 116);
    std::optional<QByteArray> bytes;
    // The cutoff comes from header offset 56. Streams at or above it use regular sectors, with
    // base = sectorSize to skip the header.
    if (size >= qsizetype(u32(m_file, 56))) {
        bytes = chain(m_file, m_fat, start, m_sectorSize, m_sectorSize, size, reason);
    } else {
        // Small streams live in 64-byte pieces inside the root entry's stream,
        // chained by the mini FAT.
        const auto container = chain(m_file, m_fat, u32(directory, 116), m_sectorSize, m_sectorSize,
                                     m_file.size(), reason);
        const auto miniFat =
            container ? chain(m_file, m_fat, u32(m_file, 60), m_sectorSize, m_sectorSize, m_file.size(),
                              reason)
                      : std::nullopt;
        if (miniFat)
            bytes = chain(*container, entries(*miniFat), start, kMiniSectorSize, 0, size, reason);
    }
    if (!bytes)
        return std::nullopt;
    // A chain that ends before the recorded size is reported, not padded.
    if (bytes->size() < size) {
        *reason = QStringLiteral("文件已损坏：工作簿数据不完整");
        return std::nullopt;
    }
    bytes->truncate(size);
    return bytes;
}

std::optional<QByteArray> CompoundReader::workbook(QString* reason)
{
    if (!readHeader(reason) || !readFat(reason))
        return std::nullopt;
    const auto directory = chain(m_file, m_fat, u32(m_file, 48), m_sectorSize, m_sectorSize,
                                 m_file.size(), reason);
    if (!directory)
        return std::nullopt;
    // Entry 0 must be the root, type 5 at offset 66.
    if (directory->size() < kEntrySize || directory->at(66) != 5) {
        *reason = QStringLiteral("文件已损坏：目录无效");
        return std::nullopt;
    }
    // Starts at entry 1, skipping the root.
    for (qsizetype at = kEntrySize; at + kEntrySize <= directory->size(); at += kEntrySize) {
        // The name length includes the terminator and is clamped to 2..64 bytes; 18 bytes gives 8
        // characters.
        const int nameBytes = std::clamp<int>(u16(*directory, at + 64), 2, 64);
        QString name;
        for (int i = 0; i < nameBytes - 2; i += 2)
            name += QChar(u16(*directory, at + i));
        // Only stream entries (type 2) qualify, and the first matching name wins.
        if (directory->at(at + 66) != 2 ||
            (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) != 0 &&
             name.compare(QLatin1String("Book"), Qt::CaseInsensitive) != 0))
            continue;
        return stream(*directory, at, reason);
    }
    *reason = QStringLiteral("文件中没有工作簿数据");
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> ReadWorkbookStream(const QByteArray& file, QString* reason)
{
    return CompoundReader(file).workbook(reason);
}

} // namespace Sheet::Cfb
