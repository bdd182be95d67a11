/*
 * Writes the compound-file wrapping around a single workbook stream, so a file is header(), then
 * exactly the stream's bytes, then trailer(). The constructor fixes the layout: the sectors the
 * stream needs, one directory sector, then enough FAT sectors and, past 109 FAT sectors, DIFAT
 * sectors. It repeats that count until it stops changing. header(), the FAT and the DIFAT derive
 * every sector number from those counts, with the directory, FAT and DIFAT placed after the stream
 * in that order. trailer() first pads the stream's bytes out to its last sector.
 */
#include "spreadsheet/CompoundFile.h"

#include "spreadsheet/Biff8Records.h"

#include <algorithm>

namespace Sheet::Cfb {

using Biff8::AppendU16;
using Biff8::AppendU32;
using Biff8::AppendU8;

namespace {

constexpr quint32 kSectorSize = 512;
constexpr quint32 kEntriesPerSector = kSectorSize / 4;
constexpr quint32 kHeaderDifatEntries = 109;
constexpr quint32 kMiniStreamCutoff = 4096;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;

// Rounds up and truncates the result to 32 bits, e.g. ceilDiv(4097, 512) = 9.
quint32 ceilDiv(quint64 a, quint64 b)
{
    return static_cast<quint32>((a + b - 1) / b);
}

// One 128-byte directory entry; an empty name makes an unused entry.
void appendEntry(QByteArray& out, const QString& name, quint8 type, quint32 child, quint32 start,
                 quint64 size)
{
    // Whatever AppendUtf16 writes for the name is zero-filled to the 64-byte name field; the
    // length field counts the terminator, so "Workbook" gives (8 + 1) * 2 = 18.
    QByteArray entry;
    if (!name.isEmpty())
        Biff8::AppendUtf16(entry, name);
    entry.append(64 - entry.size(), '\0');
    AppendU16(entry, name.isEmpty() ? 0 : static_cast<quint16>((name.size() + 1) * 2));
    AppendU8(entry, type);
    AppendU8(entry, name.isEmpty() ? 0 : 1); // black node of the red-black tree
    AppendU32(entry, kNoStream);             // left sibling
    AppendU32(entry, kNoStream);             // right sibling
    AppendU32(entry, child);
    entry.append(16 + 4 + 8 + 8, '\0'); // class id, state bits, times
    AppendU32(entry, start);
    // Only the low 32 bits of the size are stored.
    AppendU32(entry, static_cast<quint32>(size));
    AppendU32(entry, 0); // version 3 keeps sizes below 4 GB
    out.append(entry);
}

} // namespace

SingleStreamLayout::SingleStreamLayout(quint64 streamSize)
    : m_streamSize(streamSize), m_storedSize(std::max<quint64>(streamSize, kMiniStreamCutoff))
{
    // A 100-byte stream is stored as 4096 bytes, which is 8 sectors.
    m_streamSectors = ceilDiv(m_storedSize, kSectorSize);
    // The FAT also maps its own sectors and the DIFAT's: grow until it fits.
    for (;;) {
        // The 1 is the directory sector. For 8 stream sectors the first pass gives 9 sectors and 1
        // FAT sector, the second gives 10 sectors and still 1 FAT sector, and the loop stops.
        const quint64 sectors = quint64(m_streamSectors) + 1 + m_fatSectors + m_difatSectors;
        const quint32 fat = ceilDiv(sectors, kEntriesPerSector);
        // The header holds 109 FAT sector numbers, and each DIFAT sector holds 127 more plus a
        // link, so 110 FAT sectors need one DIFAT sector.
        const quint32 difat =
            fat > kHeaderDifatEntries ? ceilDiv(fat - kHeaderDifatEntries, kEntriesPerSector - 1) : 0;
        if (fat == m_fatSectors && difat == m_difatSectors)
            break;
        m_fatSectors = fat;
        m_difatSectors = difat;
    }
}

QByteArray SingleStreamLayout::header() const
{
    // Sector numbers count from 0 after the 512-byte header; the directory sector directly follows
    // the stream's sectors.
    const quint32 directory = m_streamSectors;
    const quint32 firstFat = directory + 1;
    const quint32 firstDifat = firstFat + m_fatSectors;
    QByteArray out = QByteArray::fromHex("D0CF11E0A1B11AE1");
    out.append(16, '\0'); // class id
    AppendU16(out, 0x003E);
    AppendU16(out, 3);      // major version
    AppendU16(out, 0xFFFE); // little-endian
    AppendU16(out, 9);      // 512-byte sectors
    AppendU16(out, 6);      // 64-byte mini sectors
    out.append(6, '\0');
    AppendU32(out, 0); // directory sector count: always 0 in version 3
    AppendU32(out, m_fatSectors);
    AppendU32(out, directory);
    AppendU32(out, 0); // transactions are not used
    AppendU32(out, kMiniStreamCutoff);
    AppendU32(out, kEndOfChain); // no mini FAT
    AppendU32(out, 0);
    // End of chain when no DIFAT sector exists.
    AppendU32(out, m_difatSectors ? firstDifat : kEndOfChain);
    AppendU32(out, m_difatSectors);
    // The first 109 FAT sectors are listed here, and the unused slots are marked free.
    for (quint32 i = 0; i < kHeaderDifatEntries; ++i)
        AppendU32(out, i < m_fatSectors ? firstFat + i : kFreeSector);
    return out;
}

QByteArray SingleStreamLayout::directorySector() const
{
    QByteArray out;
    // Child 1 points at the Workbook entry below. With no mini stream the root has no start sector
    // and a size of 0.
    appendEntry(out, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    // The stream starts at sector 0 and records storedSize(), at least the 4096-byte cutoff, so
    // readers take it from regular sectors.
    appendEntry(out, QStringLiteral("Workbook"), 2, kNoStream, 0, m_storedSize);
    // Two unused entries fill the 512-byte sector, which holds four 128-byte entries.
    appendEntry(out, QString(), 0, kNoStream, 0, 0);
    appendEntry(out, QString(), 0, kNoStream, 0, 0);
    return out;
}

QByteArray SingleStreamLayout::fatSectors() const
{
    QByteArray out;
    out.reserve(qsizetype(m_fatSectors) * kSectorSize);
    // Links the stream's sectors 0 → 1 → …; with 8 sectors, entries 0..6 hold 1..7 and entry 7
    // ends the chain.
    for (quint32 i = 0; i + 1 < m_streamSectors; ++i)
        AppendU32(out, i + 1);
    AppendU32(out, kEndOfChain); // last sector of the stream
    AppendU32(out, kEndOfChain); // the one directory sector
    for (quint32 i = 0; i < m_fatSectors; ++i)
        AppendU32(out, kFatSector);
    for (quint32 i = 0; i < m_difatSectors; ++i)
        AppendU32(out, kDifatSector);
    // Fills the rest of the last FAT sector with free entries.
    while (out.size() < qsizetype(m_fatSectors) * kSectorSize)
        AppendU32(out, kFreeSector);
    return out;
}

QByteArray SingleStreamLayout::difatSectors() const
{
    QByteArray out;
    const quint32 firstFat = m_streamSectors + 1;
    const quint32 firstDifat = firstFat + m_fatSectors;
    // The DIFAT continues where the header's 109 slots stopped.
    quint32 fat = kHeaderDifatEntries;
    for (quint32 s = 0; s < m_difatSectors; ++s) {
        // 127 FAT numbers per sector, with the last 4 bytes kept for the link to the next DIFAT
        // sector.
        for (quint32 i = 0; i + 1 < kEntriesPerSector; ++i, ++fat)
            AppendU32(out, fat < m_fatSectors ? firstFat + fat : kFreeSector);
        AppendU32(out, s + 1 < m_difatSectors ? firstDifat + s + 1 : kEndOfChain);
    }
    return out;
}

QByteArray SingleStreamLayout::trailer() const
{
    // Pads from the real stream size to the end of its last sector; for a 100-byte stream that is
    // 8 * 512 - 100 = 3996 zero bytes.
    QByteArray out(qsizetype(quint64(m_streamSectors) * kSectorSize - m_streamSize), '\0');
    out.append(directorySector());
    out.append(fatSectors());
    out.append(difatSectors());
    return out;
}

} // namespace Sheet::Cfb
