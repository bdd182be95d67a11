#pragma once

#include <QDate>
#include <QString>

#include <functional>

class GridView;

/// "<name>（导出日期yyyy-MM-dd）.xls", the file name an export offers.
QString ExportFileName(const QString& name, const QDate& date);

/// Called every few thousand rows with the rows written and the rows to
/// write; returning false cancels the export.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

/// Writes @p view as the grid shows it, fully expanded, to @p path (.xls,
/// or .xlsx by its extension): a heading row of the shown columns'
/// captions, group rows, data rows with their detail rows beneath, and the
/// footer. Numbers are written as numbers. The file replaces an existing one
/// only when complete; on failure or cancellation nothing is left under
/// @p path. Returns false with @p error (empty when cancelled).
bool WriteGridWorkbook(GridView& view, const QString& path, const QString& sheetName,
                       const ExportProgress& progress, QString* error);
