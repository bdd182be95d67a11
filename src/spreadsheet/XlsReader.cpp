/*
 * Reads the first worksheet of an Excel 97-2003 workbook through the FreeXL library.
 * ReadFirstWorksheet runs checkFile for problems visible from the file system and the first bytes.
 * unpackSmallWorkbook may then hand FreeXL a rewritten temporary copy instead of the original.
 * After FreeXL opens that path, selectFirstSheet refuses protected or sheetless workbooks, and
 * readCells turns every cell of the used range into text. Each step stops the chain on failure and
 * leaves a reason, which is finally prefixed with the file's path.
 */
#include "spreadsheet/XlsReader.h"

#include "spreadsheet/CompoundFile.h"
#include "spreadsheet/MiniStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>

#include <cmath>
#include <freexl.h>

namespace Sheet {

namespace {

// Closes the workbook on every way out; FreeXL wants a close after a failed
// open too.
class FreeXlWorkbook
{
public:
    ~FreeXlWorkbook() { freexl_close(m_handle); }
    // QFile::encodeName() gives the path in the local 8-bit file-name encoding that the C API
    // takes.
    int open(const QString& path) { return freexl_open(QFile::encodeName(path).constData(), &m_handle); }
    const void* handle() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

// Unlisted codes keep their number in the message, e.g. "错误代码 -5".
QString reasonFor(int code)
{
    switch (code) {
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
        return QStringLiteral("这不是 Excel 97-2003 工作簿（.xls）");
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
        return QStringLiteral("工作簿存放在文件的“迷你流”里，而这个迷你流已损坏");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("文件中的文字编码无法识别");
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件无法打开");
    default:
        return QStringLiteral("文件已损坏或格式无法识别（错误代码 %1）").arg(code);
    }
}

// Problems visible before FreeXL looks at the file, with their own words.
bool checkFile(const QString& path, QString* reason)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *reason = QStringLiteral("文件不存在");
        return false;
    }
    if (!info.isFile()) {
        *reason = QStringLiteral("这不是一个文件");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return false;
    }
    // Eight bytes are enough for the ZIP test below; an .xlsx is refused with advice instead of
    // being left to FreeXL's generic header errors.
    const QByteArray start = file.read(8);
    if (start.isEmpty()) {
        *reason = QStringLiteral("文件是空的");
        return false;
    }
    if (start.startsWith("PK\x03\x04")) {
        *reason = QStringLiteral("这是 Excel 2007 及以上版本的工作簿（.xlsx），"
                                 "请在 Excel 中另存为 Excel 97-2003 工作簿（.xls）后再导入");
        return false;
    }
    return true;
}

bool selectFirstSheet(const void* handle, QString* reason)
{
    unsigned int value = 0;
    // Protection is reported only when the query itself succeeds; a failed query is not taken as a
    // password.
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK &&
        value == FREEXL_BIFF_OBFUSCATED) {
        *reason = QStringLiteral("工作簿有密码保护，无法读取；请在 Excel 中取消密码后再导入");
        return false;
    }
    // A failed query and a count of zero give the same message.
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &value) != FREEXL_OK || value == 0) {
        *reason = QStringLiteral("工作簿中没有工作表");
        return false;
    }
    const int selected = freexl_select_active_worksheet(handle, 0);
    if (selected != FREEXL_OK) {
        *reason = reasonFor(selected);
        return false;
    }
    return true;
}

QString cellText(const FreeXL_CellValue& value)
{
    switch (value.type) {
    case FREEXL_CELL_INT:
        return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return ShortestNumberText(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        // FreeXL hands dates and times over as text; a null text pointer gives "".
        return value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString();
    // Every other cell type reads as "".
    default:
        return QString();
    }
}

std::optional<QList<QStringList>> readCells(const void* handle, QString* reason)
{
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Every row gets exactly @p columns entries, so all rows are as wide as the reported
    // dimensions.
    const int sized = freexl_worksheet_dimensions(handle, &rows, &columns);
    if (sized != FREEXL_OK) {
        *reason = reasonFor(sized);
        return std::nullopt;
    }
    QList<QStringList> out;
    out.reserve(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        row.reserve(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            const int read = freexl_get_cell_value(handle, r, c, &value);
            // The first unreadable cell ends the whole read; positions are shown 1-based, so r =
            // 0, c = 2 reads "第 1 行第 3 列".
            if (read != FREEXL_OK) {
                *reason =
                    QStringLiteral("第 %1 行第 %2 列无法读取：").arg(r + 1).arg(c + 1) + reasonFor(read);
                return std::nullopt;
            }
            row << cellText(value);
        }
        out << row;
    }
    return out;
}

// FreeXL cannot read a workbook kept in the compound file's mini stream (as
// some programs store workbooks under 4096 bytes): such a workbook is copied
// into a temporary file of the usual form, which FreeXL then reads.
bool unpackSmallWorkbook(const QString& path, QTemporaryFile* copy, QString* readPath, QString* reason)
{
    *readPath = path;
    QFile file(path);
    // 16 << 20 is 16,777,216 bytes; larger files, and files that cannot be opened here, skip the
    // rewrite and go to FreeXL as they are.
    constexpr qint64 kSmallFile = 16 << 20; // a workbook under 4096 bytes lives in a small file
    if (file.size() > kSmallFile || !file.open(QIODevice::ReadOnly))
        return true;
    // When no stream comes back, the original file is read as it is.
    const std::optional<QByteArray> stream = Cfb::WorkbookInMiniStream(file.readAll());
    if (!stream)
        return true;
    const Cfb::SingleStreamLayout layout(stream->size());
    // The extracted stream is wrapped in a header and trailer laid out for its exact size.
    const QByteArray bytes = layout.header() + *stream + layout.trailer();
    copy->setFileTemplate(QDir::tempPath() + QStringLiteral("/tq-workbook-XXXXXX.xls"));
    // The copy is flushed because FreeXL opens it by name; a short write or a failed flush stops
    // the import with the temporary file's error.
    if (!copy->open() || copy->write(bytes) != bytes.size() || !copy->flush()) {
        *reason = QStringLiteral("无法创建临时文件：") + copy->errorString();
        return false;
    }
    *readPath = copy->fileName();
    return true;
}

} // namespace

QString ShortestNumberText(double value)
{
    // value == 0 also holds for -0, which therefore reads "0" rather than "-0".
    const double magnitude = std::fabs(value);
    if (value == 0)
        return QStringLiteral("0");
    // Inside this range fixed notation is used, so 13800138000 gives "13800138000" and 12.5 gives
    // "12.5"; outside it, and for not-a-number, which fails both comparisons, the 'g' form may use
    // an exponent.
    if (magnitude >= 1e-6 && magnitude < 1e21)
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<QList<QStringList>> ReadFirstWorksheet(const QString& path, QString* error)
{
    QString reason;
    std::optional<QList<QStringList>> cells;
    // copy is declared before workbook, so the temporary file is removed only after FreeXL has
    // closed it.
    QTemporaryFile copy;
    QString readPath;
    if (checkFile(path, &reason) && unpackSmallWorkbook(path, &copy, &readPath, &reason)) {
        FreeXlWorkbook workbook;
        const int opened = workbook.open(readPath);
        // The checks run in order: the open code, then a null handle despite success, then the
        // sheet selection, and only then the cells.
        if (opened != FREEXL_OK)
            reason = reasonFor(opened);
        else if (!workbook.handle()) // FreeXL reports success when a record fails to parse
            reason = QStringLiteral("文件已损坏：其中有无法解析的记录");
        else if (selectFirstSheet(workbook.handle(), &reason))
            cells = readCells(workbook.handle(), &reason);
    }
    // cells stays empty on every failure, so the error is written only when something went wrong.
    if (!cells && error)
        *error =
            QStringLiteral("无法读取文件：") + QDir::toNativeSeparators(path) + QLatin1Char('\n') + reason;
    return cells;
}

} // namespace Sheet
