#include "spreadsheet/XlsxPackageCheck.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace Sheet::Detail {

namespace {

constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr qsizetype kEdge = 512; // bytes kept of each part's start and end

quint16 u16(const uchar* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}

struct Entry
{
    QByteArray name;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 packedSize = 0;
    quint32 size = 0;
    quint32 localOffset = 0;
};

// What a part inflates to: its size, checksum, first and last bytes.
struct Inflated
{
    quint64 size = 0;
    quint32 crc = 0;
    QByteArray head;
    QByteArray tail;

    void add(const char* data, qsizetype n)
    {
        size += quint64(n);
        crc = static_cast<quint32>(crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(n)));
        if (head.size() < kEdge)
            head.append(data, std::min(n, kEdge - head.size()));
        tail.append(data, n);
        if (tail.size() > 2 * kEdge)
            tail = tail.right(kEdge);
    }
};

bool inflatePart(const uchar* data, quint32 packedSize, quint16 method, Inflated* out)
{
    if (method == 0) {
        out->add(reinterpret_cast<const char*>(data), packedSize);
        return true;
    }
    if (method != Z_DEFLATED)
        return false;
    z_stream stream = {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = packedSize;
    char buffer[1 << 16];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out->add(buffer, qsizetype(sizeof buffer - stream.avail_out));
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

// The root element's name, after the XML declaration.
QByteArray rootName(const QByteArray& head)
{
    qsizetype at = 0;
    while ((at = head.indexOf('<', at)) >= 0 && at + 1 < head.size() &&
           (head.at(at + 1) == '?' || head.at(at + 1) == '!'))
        ++at;
    if (at < 0)
        return QByteArray();
    qsizetype end = at + 1;
    while (end < head.size() && !QByteArrayView(" \t\r\n/>").contains(head.at(end)))
        ++end;
    return head.mid(at + 1, end - at - 1);
}

bool partIsWhole(const Inflated& part, const Entry& entry)
{
    if (part.size != entry.size || part.crc != entry.crc)
        return false;
    if (!entry.name.endsWith(".xml") && !entry.name.endsWith(".rels"))
        return true;
    const QByteArray name = rootName(part.head);
    const QByteArray tail = part.tail.trimmed();
    return !name.isEmpty() &&
           (tail.endsWith("</" + name + ">") || (part.size <= quint64(kEdge) && tail.endsWith("/>")));
}

bool readDirectory(const uchar* data, qint64 size, QList<Entry>* entries)
{
    qint64 end = size - 22;
    while (end >= 0 && end >= size - 22 - 65535 && u32(data + end) != kEndOfDirectory)
        --end;
    if (end < 0 || u32(data + end) != kEndOfDirectory)
        return false;
    const quint16 count = u16(data + end + 10);
    qint64 at = u32(data + end + 16);
    for (int i = 0; i < count; ++i) {
        if (at + 46 > end || u32(data + at) != kDirectoryEntry)
            return false;
        Entry entry;
        entry.method = u16(data + at + 10);
        entry.crc = u32(data + at + 16);
        entry.packedSize = u32(data + at + 20);
        entry.size = u32(data + at + 24);
        entry.localOffset = u32(data + at + 42);
        const quint16 nameLength = u16(data + at + 28);
        entry.name = QByteArray(reinterpret_cast<const char*>(data + at + 46), nameLength);
        at += 46 + nameLength + u16(data + at + 30) + u16(data + at + 32);
        entries->append(entry);
    }
    return !entries->isEmpty();
}

} // namespace

bool CheckXlsxPackage(const QString& path, QString* reason)
{
    QFile file(path);
    const uchar* data = nullptr;
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22 || !(data = file.map(0, file.size()))) {
        *reason = QStringLiteral("无法读回写好的文件：") + file.errorString();
        return false;
    }
    const qint64 size = file.size();
    QList<Entry> entries;
    if (!readDirectory(data, size, &entries)) {
        *reason = QStringLiteral("写好的文件不完整（找不到压缩包目录）");
        return false;
    }
    for (const Entry& entry : std::as_const(entries)) {
        const qint64 local = entry.localOffset;
        Inflated part;
        const bool ok =
            local + 30 <= size && u32(data + local) == kLocalHeader &&
            local + 30 + u16(data + local + 26) + u16(data + local + 28) + qint64(entry.packedSize) <= size &&
            inflatePart(data + local + 30 + u16(data + local + 26) + u16(data + local + 28), entry.packedSize,
                        entry.method, &part) &&
            partIsWhole(part, entry);
        if (!ok) {
            *reason = QStringLiteral("写好的文件不完整（%1 被截断），磁盘空间可能不足")
                          .arg(QString::fromUtf8(entry.name));
            return false;
        }
    }
    return true;
}

} // namespace Sheet::Detail
