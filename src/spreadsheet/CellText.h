#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// What the workbook readers (.xls, .xlsx, .csv) share: how a cell value
/// becomes the text the user sees, and the growing table of cell texts.
namespace Sheet {

/// A number as the reader writes it: whole numbers without decimals, others
/// with the fewest digits that read back as the same number, never with an
/// exponent between 1e-6 and 1e21.
QString ShortestNumberText(double value);

/// How a number format shows a number.
enum class NumberKind
{
    Number,
    Date, ///< a date, perhaps with a time of day
    Time, ///< a time of day without a date
};

/// The kind of a built-in number format of Excel (0 to 163). The locale
/// formats 27-36 and 50-58 are the Chinese dates and times Excel writes.
NumberKind BuiltInFormatKind(int id);
/// The kind of a format code such as "yyyy-mm-dd" or "#,##0.00": a date or
/// time when y, m, d, h or s appear outside quotes, brackets and escapes.
NumberKind FormatCodeKind(const QString& code);

/// A serial day number as "yyyy-MM-dd", with " HH:mm:ss" when it has a time
/// of day; "HH:mm:ss" for @p kind Time. A serial outside the years 1900-9999
/// reads as a number.
QString SerialDateText(double serial, bool date1904, NumberKind kind);

/// The error values of a cell by their BIFF code (#DIV/0! ...).
QString ErrorText(int code);

/// Cell texts collected as they arrive, in any order. Rows grow only when a
/// cell with text arrives: nothing is reserved for what a file claims.
class CellTable
{
public:
    /// @p maxColumns: 256 for .xls, 16,384 for .xlsx and text files.
    explicit CellTable(int maxColumns);

    /// Stores @p text at (@p row, @p column), zero-based. An empty text
    /// changes nothing. False with @p reason past the row or column limit.
    bool set(qsizetype row, qsizetype column, const QString& text, QString* reason);
    /// The rows, each as wide as the widest one; false with @p reason when
    /// that table would be too large to hold.
    bool take(QList<QStringList>* rows, QString* reason);

private:
    QList<QStringList> m_rows;
    qsizetype m_width = 0;
    int m_maxColumns;
};

/// The limits of every reader.
struct ReadLimits
{
    qsizetype rows = 1048576;
    qsizetype cells = 16777216;           ///< rows × width of the padded table
    qint64 unpackedBytes = 512ll << 20;   ///< .xlsx: bytes inflated in all
    qint64 fileBytes = 1024ll << 20;      ///< the file read into memory
};
const ReadLimits& Limits();
/// Tests and the fuzz target only: lower limits; a default ReadLimits restores them.
void SetReadLimitsForTesting(const ReadLimits& limits);

} // namespace Sheet
