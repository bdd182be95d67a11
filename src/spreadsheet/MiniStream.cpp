/*
 * Returns the workbook stream only when it is kept in the mini stream, and gives nothing, without
 * a reason, for any other case or failure. It repeats the steps of the reader in
 * CompoundFileReader.cpp. It checks the header and gathers the FAT from the header and DIFAT
 * sectors, then reads the directory. For an entry named exactly Workbook or Book whose size is
 * under the cutoff, it reassembles the stream from the root entry's container through the mini
 * FAT. chain() bounds loops by counting steps rather than by recording visited sectors.
 */
#include "spreadsheet/MiniStream.h"

#include <QList>
#include <QString>
#include <QtEndian>

namespace Sheet::Cfb {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr int kMiniSectorSize = 64;
constexpr int kEntrySize = 128;

// Every read is checked against the file's end: the files come from anywhere.
class CompoundReader
{
public:
    explicit CompoundReader(const QByteArray& file) : m_file(file) {}

    std::optional<QByteArray> workbookInMiniStream();

private:
    // An out-of-range read returns end of chain, which stops a chain.
    quint32 u32(const QByteArray& b, qsizetype at) const
    {
        return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : kEndOfChain;
    }
    quint16 u16(const QByteArray& b, qsizetype at) const
    {
        return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
    }

    bool readFat();
    std::optional<QByteArray> chain(const QByteArray& source, const QList<quint32>& table, quint32 start,
                                    int unit, qsizetype base) const;
    static QList<quint32> entries(const QByteArray& bytes);

    const QByteArray& m_file;
    int m_sectorSize = 512;
    QList<quint32> m_fat;
};

QList<quint32> CompoundReader::entries(const QByteArray& bytes)
{
    QList<quint32> out(bytes.size() / 4);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = qFromLittleEndian<quint32>(bytes.constData() + i * 4);
    return out;
}

// Follows a chain of sectors (@p unit bytes each, the first at @p base) in
// @p source; refuses loops, chains that leave the table and cut-off data.
std::optional<QByteArray> CompoundReader::chain(const QByteArray& source, const QList<quint32>& table,
                                                quint32 start, int unit, qsizetype base) const
{
    QByteArray out;
    qsizetype steps = 0;
    // A chain with more steps than the table has entries must revisit a sector; with 128 entries,
    // step 129 fails. With no length limit, the whole chain is read.
    for (quint32 s = start; s != kEndOfChain; s = table[s]) {
        const qsizetype offset = base + qsizetype(s) * unit;
        if (s >= quint32(table.size()) || ++steps > table.size() || offset + unit > source.size())
            return std::nullopt;
        out.append(source.constData() + offset, unit);
    }
    return out;
}

bool CompoundReader::readFat()
{
    const quint32 fatCount = u32(m_file, 44);
    // A count of 0 leaves an empty FAT, so the directory chain below fails and nothing is
    // returned.
    if (fatCount > quint32(m_file.size() / m_sectorSize))
        return false;
    QList<quint32> fatSectors;
    for (int i = 0; i < 109 && quint32(fatSectors.size()) < fatCount; ++i)
        fatSectors << u32(m_file, 76 + i * 4);
    const int perDifat = m_sectorSize / 4 - 1;
    quint32 difat = u32(m_file, 68);
    // Follows at most 65536 DIFAT sectors.
    for (int guard = 0; quint32(fatSectors.size()) < fatCount && guard < 1 << 16; ++guard) {
        const qsizetype at = (qsizetype(difat) + 1) * m_sectorSize;
        // A link at or above end of chain is a marker, not a sector.
        if (difat >= kEndOfChain || at + m_sectorSize > m_file.size())
            return false;
        for (int i = 0; i < perDifat && quint32(fatSectors.size()) < fatCount; ++i)
            fatSectors << u32(m_file, at + i * 4);
        difat = u32(m_file, at + perDifat * 4);
    }
    QByteArray fat;
    for (quint32 s : std::as_const(fatSectors)) {
        const qsizetype at = (qsizetype(s) + 1) * m_sectorSize;
        if (at + m_sectorSize > m_file.size())
            return false;
        fat.append(m_file.constData() + at, m_sectorSize);
    }
    m_fat = entries(fat);
    return true;
}

std::optional<QByteArray> CompoundReader::workbookInMiniStream()
{
    const quint16 shift = u16(m_file, 30);
    if (!m_file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")) || (shift != 9 && shift != 12) ||
        u16(m_file, 32) != 6)
        return std::nullopt;
    m_sectorSize = 1 << shift;
    if (!readFat())
        return std::nullopt;
    const auto directory = chain(m_file, m_fat, u32(m_file, 48), m_sectorSize, m_sectorSize);
    if (!directory || directory->size() < kEntrySize)
        return std::nullopt;
    for (qsizetype at = kEntrySize; at + kEntrySize <= directory->size(); at += kEntrySize) {
        const int nameBytes = std::clamp<int>(u16(*directory, at + 64), 2, 64);
        const QString name = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(directory->constData() + at), nameBytes / 2 - 1);
        if (directory->at(at + 66) != 2 ||
            (name != QLatin1String("Workbook") && name != QLatin1String("Book")))
            continue;
        const quint32 size = u32(*directory, at + 120);
        // The cutoff comes from header offset 56.
        if (size >= u32(m_file, 56)) // at or above the cutoff: kept in regular sectors
            return std::nullopt;
        // Offset 116 of entry 0 is the root entry's start, which begins the container; the mini
        // FAT starts at header offset 60.
        const auto container = chain(m_file, m_fat, u32(*directory, 116), m_sectorSize, m_sectorSize);
        const auto miniFatBytes = chain(m_file, m_fat, u32(m_file, 60), m_sectorSize, m_sectorSize);
        if (!container || !miniFatBytes)
            return std::nullopt;
        const auto stream =
            chain(*container, entries(*miniFatBytes), u32(*directory, at + 116), kMiniSectorSize, 0);
        if (!stream || stream->size() < qsizetype(size))
            return std::nullopt;
        // Cuts the unused tail of the last 64-byte mini sector.
        return stream->left(size);
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> WorkbookInMiniStream(const QByteArray& file)
{
    return CompoundReader(file).workbookInMiniStream();
}

} // namespace Sheet::Cfb
