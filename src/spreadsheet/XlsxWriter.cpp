/*
 * Writes Excel workbooks for PagedWriter through libxlsxwriter. open reserves a temporary file
 * beside the target, creates the workbook on it in constant-memory mode and prepares bold, money
 * and bold-money formats. addSheet and putRow then write sheets and cells, with a money format on
 * columns declared as Money. complete closes the workbook, checks the package with
 * CheckXlsxPackage and only then renames it over the target. discard frees an unclosed workbook
 * and deletes any temporary file still recorded. Failures go to failWriting.
 */
#include "spreadsheet/XlsxWriter.h"

#include "spreadsheet/XlsxPackageCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>
#include <xlsxwriter.h>

namespace Sheet::Detail {

// Sheet size comes from the library's own row and column limits.
XlsxWriter::XlsxWriter() : PagedWriter(RowsPerSheet(LXW_ROW_MAX), LXW_COL_MAX) {}

XlsxWriter::~XlsxWriter()
{
    // Deletes the temporary file unless complete already moved it into place.
    discard();
}

bool XlsxWriter::open(const QString& path)
{
    // Reserve a unique name beside the target; the library writes it whole
    // when the workbook closes.
    const QFileInfo target(path);
    // QTemporaryFile replaces XXXXXX with unique characters, so the reserved file sits in the
    // target's folder under the target's name.
    QTemporaryFile reserve(target.absolutePath() + QLatin1Char('/') + target.fileName() +
                           QStringLiteral(".XXXXXX.part"));
    // The file must outlive reserve, because the library writes the workbook to this path later.
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        failWriting(reserve.errorString());
        return false;
    }
    m_tempPath = reserve.fileName();
    reserve.close();

    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    // The C API takes a narrow path, so the name is converted with Qt's file-name encoding.
    m_book = workbook_new_opt(QFile::encodeName(m_tempPath).constData(), &options);
    if (!m_book) {
        failWriting(QStringLiteral("无法创建工作簿"));
        // Removes the reserved file that would otherwise be left beside the target.
        discard();
        return false;
    }
    // Formats belong to the workbook and are freed with it. discard only nulls these pointers.
    m_bold = workbook_add_format(m_book);
    format_set_bold(m_bold);
    m_money = workbook_add_format(m_book);
    format_set_num_format(m_money, "#,##0.00");
    m_boldMoney = workbook_add_format(m_book);
    format_set_bold(m_boldMoney);
    format_set_num_format(m_boldMoney, "#,##0.00");
    return true;
}

lxw_format* XlsxWriter::cellFormat(int column, bool bold) const
{
    // Columns beyond the declared list never get the money format. A plain cell that is not bold
    // gets nullptr, the library's default.
    const bool money = column < columns().size() && columns().at(column).format == NumberFormat::Money;
    if (money)
        return bold ? m_boldMoney : m_money;
    return bold ? m_bold : nullptr;
}

bool XlsxWriter::check(int result)
{
    if (result == LXW_NO_ERROR)
        return true;
    failWriting(QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(result))));
    return false;
}

bool XlsxWriter::addSheet(const QString& name)
{
    if (!m_book)
        return false;
    m_sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
    if (!m_sheet) {
        failWriting(QStringLiteral("无法添加工作表：") + name);
        return false;
    }
    // Outline symbols shown; a group row stands above its rows, not below.
    worksheet_outline_settings(m_sheet, LXW_TRUE, LXW_FALSE, LXW_TRUE, LXW_FALSE);
    for (int c = 0; c < columns().size(); ++c) {
        // Widths are clamped to 0 to 255 characters, the range a column width can take.
        const double width = std::clamp(columns().at(c).widthChars, 0.0, 255.0);
        if (!check(worksheet_set_column(m_sheet, c, c, width, cellFormat(c, false))))
            return false;
    }
    return true;
}

bool XlsxWriter::putRow(int row, const Row& cells, bool bold, int outlineLevel)
{
    if (!m_sheet)
        return false;
    // Rows at level 0 are left alone, so only grouped rows carry outline settings.
    if (outlineLevel > 0) {
        lxw_row_col_options options = {};
        options.level = static_cast<uint8_t>(outlineLevel);
        if (!check(worksheet_set_row_opt(m_sheet, row, LXW_DEF_ROW_HEIGHT, nullptr, &options)))
            return false;
    }
    for (int c = 0; c < cells.size(); ++c) {
        const CellValue cell = ClassifyCell(cells.at(c));
        lxw_format* format = cellFormat(c, bold);
        int result = LXW_NO_ERROR;
        switch (cell.kind) {
        case CellValue::Number:
            result = worksheet_write_number(m_sheet, row, c, cell.number, format);
            break;
        case CellValue::Text:
            result = worksheet_write_string(m_sheet, row, c, cell.text.toUtf8().constData(), format);
            break;
        case CellValue::Empty:
            // An empty cell is written only when a format would show on it (bold or money).
            // Otherwise the cell is not written at all.
            if (format)
                result = worksheet_write_blank(m_sheet, row, c, format);
            break;
        }
        if (!check(result))
            return false;
    }
    return true;
}

bool XlsxWriter::moveIntoPlace()
{
    std::error_code code;
    // UTF-16 paths keep non-ASCII names intact. std::filesystem::rename replaces an existing
    // target file.
    std::filesystem::rename(std::filesystem::path(m_tempPath.toStdU16String()),
                            std::filesystem::path(path().toStdU16String()), code);
    if (code) {
        failWriting(QString::fromLocal8Bit(code.message()));
        return false;
    }
    // Cleared so that discard no longer deletes the file, which is now the target.
    m_tempPath.clear();
    return true;
}

void XlsxWriter::complete()
{
    if (!m_book)
        return;
    const lxw_error result = workbook_close(m_book);
    // workbook_close frees the workbook even when it fails, so the pointer is cleared before
    // anything else can lead discard to free it again.
    m_book = nullptr;
    QString damage;
    if (!check(result))
        return;
    // The package is checked before the rename, so a damaged package never replaces the target. On
    // failure the temporary file stays recorded for discard to delete.
    if (CheckXlsxPackage(m_tempPath, &damage))
        moveIntoPlace();
    else
        failWriting(damage);
}

void XlsxWriter::discard()
{
    if (m_book)
        lxw_workbook_free(m_book);
    m_book = nullptr;
    m_sheet = nullptr;
    m_bold = m_money = m_boldMoney = nullptr;
    if (!m_tempPath.isEmpty())
        QFile::remove(m_tempPath);
    m_tempPath.clear();
}

} // namespace Sheet::Detail
