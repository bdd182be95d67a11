/*
 * Reads the first worksheet of a workbook file into rows of cell texts, choosing the reader from
 * the file's leading bytes rather than its name. ReadWorkbook first loads the whole file through
 * readFile, which rejects missing paths, non-files, oversized files and open or read errors.
 * ReadWorkbookData then sends the bytes to the compound-file and Biff8 readers, the Xlsx reader, a
 * refusal for older Excel streams, the Biff8 reader for a bare stream, or the CSV reader. Each
 * step writes its own reason, and ReadWorkbook puts "无法读取文件：" and the native path in front of it.
 */
#include "spreadsheet/WorkbookReader.h"

#include "spreadsheet/Biff8Reader.h"
#include "spreadsheet/CompoundFileReader.h"
#include "spreadsheet/CsvReader.h"
#include "spreadsheet/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Sheet {

namespace {

// Problems visible before the content is looked at, with their own words.
std::optional<QByteArray> readFile(const QString& path, QString* reason)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *reason = QStringLiteral("文件不存在");
        return std::nullopt;
    }
    if (!info.isFile()) {
        *reason = QStringLiteral("这不是一个文件");
        return std::nullopt;
    }
    // The size is checked before readAll() so an oversized file is never loaded; the message gives
    // whole megabytes, so a limit of 67,108,864 bytes shows as "64".
    if (info.size() > Limits().fileBytes) {
        *reason = QStringLiteral("文件超过 %1 MB，无法读取").arg(Limits().fileBytes >> 20);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll() can return partial data on a read error, so the device's error state is checked
    // separately.
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

// Always returns false, so a caller can return its result directly.
bool oldExcel(QString* reason)
{
    *reason = QStringLiteral("这是 Excel 4.0 或更早版本的工作簿，"
                             "请在 Excel 中另存为 Excel 97-2003 工作簿（.xls）后再导入");
    return false;
}

} // namespace

bool ReadWorkbookData(const QByteArray& bytes, QList<QStringList>* rows, QString* reason)
{
    // An empty input is refused here; otherwise it would match no signature and fall through to
    // the CSV reader.
    if (bytes.isEmpty()) {
        *reason = QStringLiteral("文件是空的");
        return false;
    }
    if (bytes.startsWith(QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) {
        const std::optional<QByteArray> stream = Cfb::ReadWorkbookStream(bytes, reason);
        // Both steps must succeed; whichever fails first leaves its reason.
        return stream && Biff8::ReadFirstSheet(*stream, rows, reason);
    }
    if (bytes.startsWith("PK\x03\x04"))
        return Xlsx::ReadFirstSheet(bytes, rows, reason);
    // A workbook stream without its compound file, as some programs save
    // it: BOF records of BIFF2 to BIFF4 (0x0009, 0x0209, 0x0409) or of BIFF5/8.
    if (bytes.size() >= 4 && bytes.at(0) == '\x09' && QByteArrayView("\x00\x02\x04", 3).contains(bytes.at(1)))
        return oldExcel(reason);
    if (bytes.startsWith(QByteArrayView("\x09\x08", 2)))
        return Biff8::ReadFirstSheet(bytes, rows, reason);
    // Anything not recognised above is treated as text, and the CSV reader decides whether it can
    // be read.
    return Csv::ReadTable(bytes, rows, reason);
}

std::optional<QList<QStringList>> ReadWorkbook(const QString& path, QString* error)
{
    QString reason;
    QList<QStringList> rows;
    const std::optional<QByteArray> bytes = readFile(path, &reason);
    // One reason string serves both steps, so the message comes from whichever step failed.
    if (bytes && ReadWorkbookData(*bytes, &rows, &reason))
        return rows;
    // With a null @p error the failure shows only as an empty result.
    if (error)
        *error =
            QStringLiteral("无法读取文件：") + QDir::toNativeSeparators(path) + QLatin1Char('\n') + reason;
    return std::nullopt;
}

} // namespace Sheet
