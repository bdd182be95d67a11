#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Sheet {

/// Reads the first worksheet of an Excel 97-2003 workbook (.xls) with
/// FreeXL: one list of cell texts per row, every row as wide as the sheet's
/// used range. Numbers read as their shortest text ("1", not "1.0"; "12.5"),
/// dates as "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss", empty cells as "".
///
/// What FreeXL cannot give: formula cells read as "" (it keeps no results),
/// a text of more than about 8,200 Chinese characters (split over three
/// records) may come back garbled.
///
/// Returns nothing, with a Chinese @p error that names the file and says why,
/// for a missing, empty, damaged, encrypted or otherwise unreadable file.
std::optional<QList<QStringList>> ReadFirstWorksheet(const QString& path, QString* error);

/// A number as the reader writes it: whole numbers without decimals, others
/// with the fewest digits that read back as the same number, never with an
/// exponent between 1e-6 and 1e21.
QString ShortestNumberText(double value);

} // namespace Sheet
