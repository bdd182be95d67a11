#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Sheet::Csv {

/// The rows of a text table: comma-separated (quoted fields may hold commas,
/// doubled quotes and line breaks) or, when the first line has more tabs
/// than commas, tab-separated. The text is UTF-8 (with or without BOM),
/// UTF-16 with BOM (Excel's "Unicode text"), or GBK when it is not valid
/// UTF-8. False with a Chinese @p reason for bytes that are no text and for
/// HTML or XML tables (saved as .xls by many web systems).
bool ReadTable(const QByteArray& bytes, QList<QStringList>* rows, QString* reason);

} // namespace Sheet::Csv
