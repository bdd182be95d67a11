#pragma once

#include "spreadsheet/CellText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Sheet {

/// Reads the first worksheet of a workbook: one list of cell texts per row,
/// every row as wide as the widest. The kind is taken from the content, not
/// the file name: Excel 97-2003 (.xls, a compound file), Excel 2007+ (.xlsx,
/// a ZIP package), else a CSV or tab-separated text file. Numbers read as
/// their shortest text ("13800138000", "12.5"), dates as "yyyy-MM-dd" (with
/// " HH:mm:ss" when they have a time of day), formulas as their last
/// computed result, empty cells as "".
///
/// Returns nothing, with a Chinese @p error ("无法读取文件：<path>\n<why>"),
/// for a missing, empty, damaged, password-protected or too large file and
/// for anything that is neither a workbook nor text.
std::optional<QList<QStringList>> ReadWorkbook(const QString& path, QString* error);

/// ReadWorkbook() over a file's bytes; false with the reason alone.
bool ReadWorkbookData(const QByteArray& bytes, QList<QStringList>* rows, QString* reason);

/// The import windows' name for ReadWorkbook(): the first worksheet of the
/// chosen file, whatever its kind.
inline std::optional<QList<QStringList>> ReadFirstWorksheet(const QString& path, QString* error)
{
    return ReadWorkbook(path, error);
}

} // namespace Sheet
