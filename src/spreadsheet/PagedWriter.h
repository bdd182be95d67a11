#pragma once

#include "spreadsheet/WorkbookWriter.h"

#include <QList>
#include <QString>

/// What the .xls and .xlsx writers share: turning cells into numbers and
/// texts, naming sheets, and continuing on a further sheet with the heading
/// rows when a sheet is full.
namespace Sheet::Detail {

/// The longest text a cell holds in Excel (UTF-16 units).
inline constexpr int kMaxCellText = 32767;

struct CellValue
{
    enum Kind
    {
        Empty,
        Number,
        Text,
    };
    Kind kind = Empty;
    double number = 0;
    QString text;
};

/// A number stays a number (not-a-number and infinities, which no workbook
/// can hold, become their text); dates read as the program writes them;
/// texts longer than a cell holds are cut without splitting a character.
CellValue ClassifyCell(const QVariant& value);

/// A valid sheet name: characters Excel refuses replaced by "_", at most 31
/// UTF-16 units, " (n)" appended for the n-th sheet (n > 1).
QString SheetName(const QString& base, int number);

/// "无法写入文件：<path>\n<reason>".
QString WriteErrorText(const QString& path, const QString& reason);

/// Rows per sheet: @p formatLimit unless tests lowered it.
int RowsPerSheet(int formatLimit);

/// A WorkbookWriter that cares for sheets and heading rows; a format writes
/// the rows it is handed.
class PagedWriter : public WorkbookWriter
{
public:
    bool begin(const QString& path, const QString& sheetName, const QList<Column>& columns,
               QString* error) final;
    bool writeRow(const Row& cells, RowKind kind, int outlineLevel) final;
    bool finish(QString* error) final;
    void cancel() final;

protected:
    PagedWriter(int rowLimit, int columnLimit);

    /// Creates the temporary file beside @p path; fails (failWriting) when
    /// the folder cannot be written.
    virtual bool open(const QString& path) = 0;
    /// Starts a new sheet (the first one too).
    virtual bool addSheet(const QString& name) = 0;
    /// Writes one row at @p row (0-based, within the current sheet).
    virtual bool putRow(int row, const Row& cells, bool bold, int outlineLevel) = 0;
    /// Writes the file and moves it into place; fails (fail/failWriting)
    /// otherwise. Called only when nothing has failed before.
    virtual void complete() = 0;
    /// Drops the temporary files and everything held for the workbook.
    virtual void discard() = 0;

    const QList<Column>& columns() const { return m_columns; }
    QString path() const { return m_path; }
    /// Keeps the first error text; writeRow() and finish() fail from then on.
    void fail(const QString& text);
    /// fail() with WriteErrorText() of the target and @p reason.
    void failWriting(const QString& reason) { fail(WriteErrorText(m_path, reason)); }
    bool failed() const { return !m_error.isEmpty(); }
    QString errorText() const { return m_error; }

private:
    void reset();
    bool nextSheet();
    bool writeCaptions();
    bool put(const Row& cells, RowKind kind, int outlineLevel);

    int m_rowLimit;
    int m_columnLimit;
    QString m_path;
    QString m_sheetName;
    QList<Column> m_columns;
    QList<Row> m_headings; ///< repeated at the top of continuation sheets
    bool m_started = false;
    bool m_headingsDone = false;
    int m_sheets = 0;
    int m_row = 0;
    QString m_error;
};

} // namespace Sheet::Detail
