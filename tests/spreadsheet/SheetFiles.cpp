/*
 * Builds workbook files byte by byte for the reader tests. It makes compound files around a BIFF8
 * workbook stream, either in the writer's big-sector layout (Wrap) or in the mini stream
 * (InMiniStream), and it makes a copy of a stream with a FILEPASS record put in. HandMadeXls
 * assembles a stream from record lists and hands it to Wrap. WorkbookStream cuts the stream back
 * out of a file laid out from sector 0 on, so its result can go into WithPassword or InMiniStream.
 * ZipPackage makes the deflated packages that the .xlsx tests use.
 */
#include "SheetFiles.h"

#include "spreadsheet/Biff8Records.h"
#include "spreadsheet/CompoundFile.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <zlib.h>

using namespace Sheet::Biff8;

namespace SheetFiles {

namespace {

// Reads a little-endian 32-bit value at byte @p at. There is no bounds check, so at + 4 must lie
// within @p b.
quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// Raw deflate with no zlib header or trailer, which is what ZIP method 8 expects. The negative
// window bits select it.
QByteArray deflated(const QByteArray& data)
{
    z_stream stream = {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case output size, so the single Z_FINISH call below has room to
    // finish in one pass.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case, so it is cut back to the bytes deflate actually
    // produced.
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An empty array stands for both an unreadable file and an empty one.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteWorkbook(const QString& path, Sheet::Format format, const QList<Sheet::Row>& rows)
{
    // Any error text from begin or finish is dropped; only the success flag reaches the caller.
    auto writer = Sheet::CreateWorkbookWriter(format);
    QString error;
    if (!writer->begin(path, QStringLiteral("第一页"), {}, &error))
        return false;
    for (const Sheet::Row& row : rows)
        writer->writeRow(row);
    return writer->finish(&error);
}

// The writer fills the sectors from 0 on, and the directory records the size.
QByteArray WorkbookStream(const QByteArray& file)
{
    // Header offset 48 holds the first directory sector. Sector n starts at 512 + n * 512, so
    // directory sector 3 sits at byte 2048.
    const qsizetype directory = 512 + qsizetype(u32(file, 48)) * 512;
    // The second directory entry (offset 128) is the stream, and its size field is at 120 within
    // the entry. The stream is read from sector 0, which begins right after the 512-byte header.
    return file.mid(512, u32(file, directory + 128 + 120));
}

QByteArray Wrap(const QByteArray& stream)
{
    const Sheet::Cfb::SingleStreamLayout layout(stream.size());
    return layout.header() + stream + layout.trailer();
}

QByteArray WithPassword(QByteArray stream)
{
    QByteArray data;
    // FILEPASS data: the encryption type word, which the code marks as RC4, two more words of 1,
    // then 48 filler bytes.
    AppendU16(data, 1); // RC4
    AppendU16(data, 1);
    AppendU16(data, 1);
    data.append(48, '\x5a'); // salt, verifier and its hash
    QByteArray record;
    AppendRecord(record, 0x002F, data);
    // The globals BOF is a 4-byte record header plus 16 data bytes, so the FILEPASS record goes
    // right after it, at byte 20.
    const qsizetype bof = 4 + 16;
    stream.insert(bof, record);
    // Walks the globals from the inserted record on. Every BOUNDSHEET holds the absolute stream
    // position of its sheet's BOF, and all of those positions moved by the inserted record's size.
    for (qsizetype at = bof; at + 4 <= stream.size();) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 size = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        if (type == kBoundSheet)
            PutU32(stream, at + 4, u32(stream, at + 4) + quint32(record.size()));
        // Only records up to the globals' EOF are walked, since later BOUNDSHEETs cannot occur.
        if (type == kEof)
            break;
        at += 4 + size;
    }
    return stream;
}

// FAT in sector 0, the directory in 1, the mini FAT in 2, the mini stream's
// container from 3.
QByteArray InMiniStream(const QByteArray& stream)
{
    // The stream is stored in 64-byte mini sectors, and those sit in a container of 512-byte
    // sectors. For example, a 1000-byte stream takes 16 mini sectors, or 1024 bytes, which fill 2
    // container sectors (3 and 4).
    const quint32 miniSectors = quint32((stream.size() + 63) / 64);
    const quint32 container = (miniSectors * 64 + 511) / 512;
    QByteArray file = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(16, 0);
    // Minor and major version, byte order mark, then sector shift 9 (512-byte sectors) and mini
    // sector shift 6 (64-byte mini sectors).
    for (quint16 v : {0x3E, 3, 0xFFFE, 9, 6})
        AppendU16(file, v);
    file.append(6, 0);
    // From header offset 40: directory sector count 0, FAT count 1 (at 44), directory start 1 (at
    // 48), transaction 0, cutoff 4096 (at 56), mini FAT start 2, mini FAT count 1, DIFAT start
    // end-of-chain (at 68), DIFAT count 0.
    for (quint32 v : {0u, 1u, 1u, 0u, 4096u, 2u, 1u, 0xFFFFFFFEu, 0u})
        AppendU32(file, v); // FAT count, directory, mini cutoff, mini FAT, no DIFAT
    AppendU32(file, 0);     // the FAT is sector 0
    while (file.size() < 512)
        AppendU32(file, 0xFFFFFFFF);
    QByteArray fat;
    // Sector 0 is marked as a FAT sector, and the directory and mini FAT each end their own
    // one-sector chain.
    for (quint32 v : {0xFFFFFFFDu, 0xFFFFFFFEu, 0xFFFFFFFEu})
        AppendU32(fat, v);
    // The container chains sector 3 to 4 and so on, and its last sector ends the chain.
    for (quint32 s = 0; s < container; ++s)
        AppendU32(fat, s + 1 < container ? 3 + s + 1 : 0xFFFFFFFE);
    fat.append(512 - fat.size(), '\xFF');
    QByteArray directory;
    // Builds one 128-byte directory entry: a 64-byte UTF-16 name, the name length in bytes with
    // its terminator, the type, colour 1, no siblings, the child, 36 zero bytes, the start sector
    // and a 64-bit size.
    const auto entry = [&](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        AppendUtf16(e, name);
        e.append(64 - e.size(), 0);
        AppendU16(e, quint16((name.size() + 1) * 2));
        AppendU8(e, type);
        AppendU8(e, 1);
        AppendU32(e, 0xFFFFFFFF);
        AppendU32(e, 0xFFFFFFFF);
        AppendU32(e, child);
        e.append(36, 0);
        AppendU32(e, start);
        AppendU32(e, size);
        AppendU32(e, 0);
        directory += e;
    };
    // The root (type 5) owns the mini stream: it starts at container sector 3, its size covers
    // every mini sector, and its child is entry 1.
    entry(QStringLiteral("Root Entry"), 5, 1, 3, miniSectors * 64);
    // The Workbook entry (type 2) starts at mini sector 0. Its size is under the 4096 cutoff, so
    // readers look for it in the mini stream.
    entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0, quint32(stream.size()));
    directory.append(512 - directory.size(), 0);
    QByteArray miniFat;
    // The mini FAT is a single 512-byte sector of 128 entries that chains mini sectors 0, 1, 2 and
    // so on.
    for (quint32 s = 0; s < miniSectors; ++s)
        AppendU32(miniFat, s + 1 < miniSectors ? s + 1 : 0xFFFFFFFE);
    miniFat.append(512 - miniFat.size(), '\xFF');
    QByteArray data = stream;
    // The data is padded out to whole container sectors so the file ends on a sector boundary.
    data.append(qsizetype(container) * 512 - data.size(), 0);
    return file + fat + directory + miniFat + data;
}

QByteArray HandMadeXls(const QList<Record>& globals, const QList<Record>& sheet)
{
    QByteArray stream = BofRecord(false);
    for (const Record& record : globals)
        AppendRecord(stream, record.first, record.second);
    // The BOUNDSHEET's position field cannot be filled yet, so the offset of that field is kept.
    const qsizetype offset = AppendBoundSheet(stream, QStringLiteral("S"));
    stream += EofRecord();
    // The sheet's BOF begins right after the globals' EOF, so the stream size at this point is its
    // position.
    PutU32(stream, offset, quint32(stream.size()));
    stream += BofRecord(true);
    for (const Record& record : sheet)
        AppendRecord(stream, record.first, record.second);
    stream += EofRecord();
    return Wrap(stream);
}

QByteArray ZipPackage(const QList<QPair<QString, QByteArray>>& parts)
{
    QByteArray out, directory;
    for (const auto& [name, content] : parts) {
        const QByteArray packed = deflated(content);
        const QByteArray fileName = name.toUtf8();
        // The CRC is over the uncompressed content, as ZIP requires.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(content.constData()),
                                          uInt(content.size())));
        // The offset of this part's local header, which its central directory entry has to point
        // back to.
        const quint32 offset = quint32(out.size());
        const quint32 size = quint32(content.size()); // clang 14 captures no structured binding
        const auto common = [&](QByteArray& b) {
            AppendU16(b, 20); // version needed
            AppendU16(b, 0);  // flags
            AppendU16(b, 8);  // deflate
            AppendU32(b, 0);  // time and date
            AppendU32(b, crc);
            AppendU32(b, quint32(packed.size()));
            AppendU32(b, size);
            AppendU16(b, quint16(fileName.size()));
            AppendU16(b, 0);
        };
        AppendU32(out, 0x04034b50);
        common(out);
        out += fileName + packed;
        AppendU32(directory, 0x02014b50);
        // In the central directory, "version made by" comes before the fields it shares with the
        // local header.
        AppendU16(directory, 20);
        common(directory);
        for (int i = 0; i < 3; ++i)
            AppendU16(directory, 0); // comment, disk, internal attributes
        AppendU32(directory, 0);    // external attributes
        AppendU32(directory, offset);
        directory += fileName;
    }
    // The central directory starts right after the last part's data.
    const quint32 start = quint32(out.size());
    out += directory;
    AppendU32(out, 0x06054b50);
    // End of central directory record: both disk numbers 0 (one 32-bit zero), then the entry
    // counts, the directory size and offset, and no comment. The 16-bit counts limit a package to
    // 65535 parts.
    AppendU32(out, 0);
    AppendU16(out, quint16(parts.size()));
    AppendU16(out, quint16(parts.size()));
    AppendU32(out, quint32(directory.size()));
    AppendU32(out, start);
    AppendU16(out, 0);
    return out;
}

QString FixturesFolder()
{
    // TQ_SOURCE_DIR is a compile-time string of the source tree's root.
    return QDir(QStringLiteral(TQ_SOURCE_DIR)).absoluteFilePath(QStringLiteral("tests/fixtures"));
}

} // namespace SheetFiles
