#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

/// Writes a workbook row by row, in Excel 97-2003 (.xls, BIFF8) or Excel
/// 2007+ (.xlsx) form. Texts keep every character (Chinese and characters
/// outside the BMP included), numbers stay numbers. A sheet that is full
/// (65,536 rows in .xls, 1,048,576 in .xlsx) continues on a further sheet,
/// which repeats the heading rows. The file is written beside its final name
/// and moved into place by finish(), replacing an existing file: a failed or
/// cancelled export leaves no half-written file under the chosen name.
namespace Sheet {

enum class Format
{
    Xls,
    Xlsx,
};

/// The format for a file name: ".xlsx" gives Xlsx, anything else Xls.
Format FormatForFile(const QString& path);

enum class NumberFormat
{
    General,
    Money, ///< "#,##0.00"
};

struct Column
{
    QString caption;
    double widthChars = 10; ///< width in characters of the default font
    NumberFormat format = NumberFormat::General;
};

/// A cell: an invalid QVariant is empty, a number (int, double, long long)
/// is written as a number, anything else as its text.
using Row = QList<QVariant>;

enum class RowKind
{
    Data,
    Heading, ///< bold; repeated at the top of continuation sheets
    Group,   ///< bold (a group row of an exported grid)
    Footer,  ///< bold (summaries)
};

class WorkbookWriter
{
public:
    virtual ~WorkbookWriter() = default;

    /// Starts a workbook at @p path; the first sheet is named @p sheetName
    /// (further sheets get " (2)", " (3)" ...; names are cut to 31 characters).
    /// When any column has a caption, the captions become the first heading
    /// row; further heading rows may follow before the first other row. Fails
    /// with "无法写入文件：<path>\n<reason>" when the folder cannot be written.
    virtual bool begin(const QString& path, const QString& sheetName, const QList<Column>& columns,
                       QString* error) = 0;
    /// Appends one row; @p outlineLevel indents grouped rows (0: none, at
    /// most 7). False once anything failed: finish() then gives the reason.
    virtual bool writeRow(const Row& cells, RowKind kind = RowKind::Data, int outlineLevel = 0) = 0;
    /// Writes the file and moves it into place. On failure nothing is left
    /// under the file's name (an existing file stays as it was).
    virtual bool finish(QString* error) = 0;
    /// Abandons the workbook; nothing is left on disk.
    virtual void cancel() = 0;
};

std::unique_ptr<WorkbookWriter> CreateWorkbookWriter(Format format);

/// Tests only: continue on a further sheet after @p rows rows (0 restores the
/// formats' own limits), so that continuation is tested without a million rows.
void SetRowsPerSheetForTesting(int rows);

} // namespace Sheet
