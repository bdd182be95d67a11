/*
 * Reads ZIP packages held in memory. ReadDirectory scans backwards for the end-of-directory record
 * and parses each fixed-size central directory entry into an Entry. InflateEntry uses an entry's
 * local header offset to find the data and hands it to a sink, either in one piece when stored or
 * in 64 KiB chunks when deflated. Both read fields through u16 and u32, which return 0 outside the
 * data, so short data fails the signature checks instead of being read past its end.
 */
#include "spreadsheet/ZipParts.h"

#include <QtEndian>

#include <zlib.h>

namespace Sheet::Zip {

namespace {

constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;

// A read that would run past either end gives 0, which never matches a signature.
quint16 u16(QByteArrayView data, qint64 at)
{
    return at >= 0 && at + 2 <= data.size() ? qFromLittleEndian<quint16>(data.data() + at) : 0;
}

quint32 u32(QByteArrayView data, qint64 at)
{
    return at >= 0 && at + 4 <= data.size() ? qFromLittleEndian<quint32>(data.data() + at) : 0;
}

bool inflateData(const char* data, quint32 packedSize,
                 const std::function<bool(const char*, qsizetype)>& sink)
{
    z_stream stream = {};
    // Negative window bits ask zlib for raw deflate with no header, the form ZIP stores.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = packedSize;
    char buffer[1 << 16];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
        // A refusing sink is turned into Z_DATA_ERROR, so the loop ends and the call returns
        // false.
        if ((result == Z_OK || result == Z_STREAM_END) && produced > 0 && !sink(buffer, produced))
            result = Z_DATA_ERROR;
        // No output possible and no input left means the deflate stream is cut off. The loop stops
        // with a result other than Z_STREAM_END, so the call fails.
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

} // namespace

bool ReadDirectory(QByteArrayView data, QList<Entry>* entries)
{
    const qint64 size = data.size();
    // The end record is at least 22 bytes long and may be followed by a comment of up to 65535
    // bytes, so the backward search covers no more than that.
    qint64 end = size - 22;
    while (end >= 0 && end >= size - 22 - 65535 && u32(data, end) != kEndOfDirectory)
        --end;
    if (end < 0 || u32(data, end) != kEndOfDirectory)
        return false;
    // The record keeps the total entry count at offset 10 and the directory's start offset at 16.
    const quint16 count = u16(data, end + 10);
    qint64 at = u32(data, end + 16);
    for (int i = 0; i < count; ++i) {
        // Each entry has 46 fixed bytes and must lie before the end record.
        if (at + 46 > end || u32(data, at) != kDirectoryEntry)
            return false;
        Entry entry;
        entry.method = u16(data, at + 10);
        entry.crc = u32(data, at + 16);
        entry.packedSize = u32(data, at + 20);
        entry.size = u32(data, at + 24);
        entry.localOffset = u32(data, at + 42);
        const quint16 nameLength = u16(data, at + 28);
        if (at + 46 + nameLength > end)
            return false;
        entry.name = QByteArray(data.data() + at + 46, nameLength);
        // Skips the name plus the extra field and comment, whose lengths are stored at offsets 30
        // and 32.
        at += 46 + nameLength + u16(data, at + 30) + u16(data, at + 32);
        entries->append(entry);
    }
    // A directory with no entries counts as none.
    return !entries->isEmpty();
}

bool InflateEntry(QByteArrayView data, const Entry& entry,
                  const std::function<bool(const char*, qsizetype)>& sink)
{
    const qint64 local = entry.localOffset;
    if (local + 30 > data.size() || u32(data, local) != kLocalHeader)
        return false;
    // The local header's own name and extra lengths (offsets 26 and 28) may differ from the
    // directory's, so the data start is computed from them.
    const qint64 start = local + 30 + u16(data, local + 26) + u16(data, local + 28);
    if (start + qint64(entry.packedSize) > data.size())
        return false;
    // Stored data reaches the sink in one piece of packedSize bytes.
    if (entry.method == 0)
        return sink(data.data() + start, entry.packedSize);
    return entry.method == Z_DEFLATED && inflateData(data.data() + start, entry.packedSize, sink);
}

} // namespace Sheet::Zip
