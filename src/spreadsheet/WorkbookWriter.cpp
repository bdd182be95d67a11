/*
 * Picks the output format from a file name's extension, compared case-insensitively, and creates
 * the matching writer, with Xls as the fallback for every other format.
 */
#include "spreadsheet/WorkbookWriter.h"

#include "spreadsheet/XlsWriter.h"
#include "spreadsheet/XlsxWriter.h"

namespace Sheet {

Format FormatForFile(const QString& path)
{
    return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? Format::Xlsx : Format::Xls;
}

std::unique_ptr<WorkbookWriter> CreateWorkbookWriter(Format format)
{
    if (format == Format::Xlsx)
        return std::make_unique<Detail::XlsxWriter>();
    return std::make_unique<Detail::XlsWriter>();
}

} // namespace Sheet
