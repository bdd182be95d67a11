#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

/// Readers that share no code with the program's writers, for reading
/// written workbooks back: gnumeric's ssconvert (run as a process; any word
/// on its standard error counts as a failure) and FreeXL in-process.
namespace ReadBack {

struct Cell
{
    enum Type
    {
        Number,
        Text,
        Other,
    };
    Type type = Other;
    QString text;
    QString format; ///< number format, e.g. "General" or "#,##0.00"
    bool bold = false;
};

struct Sheet
{
    QString name;
    QMap<QPair<int, int>, Cell> cells; ///< (row, column)
    QMap<int, int> outlineLevels;      ///< rows with a level above 0
    QMap<int, double> columnWidths;    ///< points, as gnumeric reports them
    int rowCount() const;              ///< last row with a cell + 1
    QString text(int row, int column) const { return cells.value({row, column}).text; }
};

/// ssconvert into gnumeric's uncompressed XML, then parsed: every sheet with
/// cell types, texts, formats, bold, outline levels and widths.
std::optional<QList<Sheet>> ReadWithGnumeric(const QString& path, QString* error);

/// ssconvert of the first sheet to text with each cell formatted as shown
/// (so a money cell reads "1,234.50"): rows of cells.
std::optional<QList<QStringList>> ReadFormattedText(const QString& path, QString* error);

struct FreeXlCell
{
    int type = 0; ///< FREEXL_CELL_...
    QString text;
    double number = 0;
};

struct FreeXlSheet
{
    QString name;
    unsigned rows = 0;
    unsigned short columns = 0;
    QHash<QPair<int, int>, FreeXlCell> cells; ///< cells other than NULL
};

/// Every sheet as FreeXL reads it.
std::optional<QList<FreeXlSheet>> ReadWithFreeXl(const QString& path, QString* error);

/// Names of the files in @p folder (hidden ones included).
QStringList FilesIn(const QString& folder);

} // namespace ReadBack
