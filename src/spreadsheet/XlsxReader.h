#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Sheet::Xlsx {

/// The cell texts of the first worksheet of the Excel 2007+ workbook (.xlsx)
/// @p package: shared strings (rich text runs joined), inline strings,
/// numbers, booleans, errors, the cached results of formulas and dates by
/// their cell styles. Inflates at most Limits().unpackedBytes in all, so a
/// small package that unpacks to gigabytes is refused. False with a Chinese
/// @p reason when the package is damaged or too large.
bool ReadFirstSheet(const QByteArray& package, QList<QStringList>* rows, QString* reason);

} // namespace Sheet::Xlsx
