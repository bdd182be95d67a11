/*
 * Checks that a written .xlsx package reads back whole before it replaces anything.
 * CheckXlsxPackage maps the file, lists the ZIP directory through Zip::ReadDirectory and inflates
 * every entry through Zip::InflateEntry into an Inflated accumulator. partIsWhole then compares
 * the result with the directory's recorded size and CRC-32. For .xml and .rels parts it also
 * requires the trimmed last bytes to close the root element named in the first bytes. The first
 * entry that fails stops the check and names itself in the reason.
 */
#include "spreadsheet/XlsxPackageCheck.h"

#include "spreadsheet/ZipParts.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace Sheet::Detail {

namespace {

// 512 bytes of the start are enough to hold the XML declaration and the root tag, and 512 bytes of
// the end are enough to hold its closing tag.
constexpr qsizetype kEdge = 512; // bytes kept of each part's start and end

// What a part inflates to: its size, checksum, first and last bytes.
struct Inflated
{
    quint64 size = 0;
    quint32 crc = 0;
    QByteArray head;
    QByteArray tail;

    // Called once per inflated piece, in order. The CRC is chained across pieces, so it equals the
    // CRC of the whole part. The tail buffer is cut back to its last 512 bytes only after it grows
    // past 1024, so each piece costs no more than one copy.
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

// The root element's name, after the XML declaration.
QByteArray rootName(const QByteArray& head)
{
    qsizetype at = 0;
    // Steps past every "<?" and "<!" tag (declaration, comments, doctype), so "<?xml
    // ...?>\n<worksheet xmlns=...>" stops at "<worksheet". A namespace prefix stays part of the
    // name, as in "x:worksheet".
    while ((at = head.indexOf('<', at)) >= 0 && at + 1 < head.size() &&
           (head.at(at + 1) == '?' || head.at(at + 1) == '!'))
        ++at;
    // No element start in the head gives an empty name, which partIsWhole treats as damage.
    if (at < 0)
        return QByteArray();
    qsizetype end = at + 1;
    while (end < head.size() && !QByteArrayView(" \t\r\n/>").contains(head.at(end)))
        ++end;
    return head.mid(at + 1, end - at - 1);
}

bool partIsWhole(const Inflated& part, const Zip::Entry& entry)
{
    // A size or CRC mismatch is damage whatever the part is. Parts other than .xml and .rels are
    // judged on these two alone.
    if (part.size != entry.size || part.crc != entry.crc)
        return false;
    if (!entry.name.endsWith(".xml") && !entry.name.endsWith(".rels"))
        return true;
    const QByteArray name = rootName(part.head);
    const QByteArray tail = part.tail.trimmed();
    // A short part may consist of a self-closed root such as "<Types/>", so "/>" is accepted only
    // when the whole part fits in the 512-byte head.
    return !name.isEmpty() &&
           (tail.endsWith("</" + name + ">") || (part.size <= quint64(kEdge) && tail.endsWith("/>")));
}

} // namespace

bool CheckXlsxPackage(const QString& path, QString* reason)
{
    QFile file(path);
    const uchar* data = nullptr;
    // Anything under 22 bytes cannot hold a ZIP end-of-directory record. The mapping stays valid
    // while the file is open, which lasts to the end of this function. The reason pointer must
    // point to a string.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22 || !(data = file.map(0, file.size()))) {
        *reason = QStringLiteral("无法读回写好的文件：") + file.errorString();
        return false;
    }
    const QByteArrayView package(reinterpret_cast<const char*>(data), file.size());
    QList<Zip::Entry> entries;
    if (!Zip::ReadDirectory(package, &entries)) {
        *reason = QStringLiteral("写好的文件不完整（找不到压缩包目录）");
        return false;
    }
    for (const Zip::Entry& entry : std::as_const(entries)) {
        Inflated part;
        const bool ok = Zip::InflateEntry(package, entry,
                                          [&part](const char* bytes, qsizetype n) {
                                              part.add(bytes, n);
                                              return true;
                                          }) &&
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
