/*
 * Reads spreadsheet files back through ssconvert and the FreeXL library. ReadWithGnumeric and
 * ReadFormattedText both run ssconvert into a temporary directory. The first exports Gnumeric XML
 * and walks it with a stack of open element names, collecting cells, column widths, row outline
 * levels and style regions; the regions are laid onto a sheet's cells when that sheet closes. The
 * second exports formatted CSV for a small quote-aware parser. ReadWithFreeXl reads the workbook
 * sheet by sheet and cell by cell, and every reader returns nullopt and fills *error on failure.
 */
#include "IndependentReaders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <freexl.h>

namespace ReadBack {

int Sheet::rowCount() const
{
    // cells is ordered by (row, column), so its last key holds the highest row: one cell at (4, 2)
    // gives 5 rows, empty rows before it included, and no cells give 0.
    return cells.isEmpty() ? 0 : cells.lastKey().first + 1;
}

namespace {

// Runs ssconvert; any output on standard error is a failure, because it
// reports problems with the file while still exiting with 0.
bool runSsconvert(const QStringList& arguments, QString* error)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (exe.isEmpty()) {
        *error = QStringLiteral("ssconvert is not installed");
        return false;
    }
    QProcess process;
    process.start(exe, arguments);
    // Waits up to ten minutes; a process that fails to start also lands here, with its reason in
    // errorString. error must not be null, since every failure writes to it.
    if (!process.waitForFinished(600000)) {
        *error = QStringLiteral("ssconvert did not finish: ") + process.errorString();
        process.kill();
        return false;
    }
    const QByteArray stderrText = process.readAllStandardError();
    // A crash, a non-zero exit code or any standard error text each count as failure, and the
    // message carries the code and the text.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !stderrText.isEmpty()) {
        *error = QStringLiteral("ssconvert exit %1: %2")
                     .arg(process.exitCode())
                     .arg(QString::fromUtf8(stderrText));
        return false;
    }
    return true;
}

// A rectangle of cells with inclusive bounds, taken from one StyleRegion element, with the number
// format and boldness of its Style.
struct StyleRegion
{
    int startRow = 0, endRow = 0, startCol = 0, endCol = 0;
    QString format;
    bool bold = false;
};

// A missing or empty attribute gives fallback; text that is not an integer gives 0 through toInt.
int intAttr(const QXmlStreamReader& xml, const char* name, int fallback = 0)
{
    const auto value = xml.attributes().value(QLatin1String(name));
    return value.isEmpty() ? fallback : value.toInt();
}

// Checks every cell against every region in document order. A cell's own ValueFormat wins;
// otherwise the first covering region with a non-empty format sets it. Bold comes from the last
// covering region, so a later region can turn it off again.
void applyStyles(Sheet& sheet, const QList<StyleRegion>& regions)
{
    for (auto it = sheet.cells.begin(); it != sheet.cells.end(); ++it) {
        const int row = it.key().first;
        const int col = it.key().second;
        for (const StyleRegion& r : regions) {
            if (row >= r.startRow && row <= r.endRow && col >= r.startCol && col <= r.endCol) {
                if (it->format.isEmpty())
                    it->format = r.format;
                it->bold = r.bold;
            }
        }
    }
}

void readCell(QXmlStreamReader& xml, Sheet& sheet)
{
    Cell cell;
    // ValueType 30 and 40 become Number and 60 becomes Text; anything else, including a missing
    // attribute, becomes Other.
    const int type = intAttr(xml, "ValueType");
    cell.type = (type == 30 || type == 40) ? Cell::Number : type == 60 ? Cell::Text : Cell::Other;
    // Attributes are read before readElementText, which moves the reader to the end element where
    // they are no longer available.
    cell.format = xml.attributes().value(QLatin1String("ValueFormat")).toString();
    const QPair<int, int> at(intAttr(xml, "Row"), intAttr(xml, "Col"));
    cell.text = xml.readElementText();
    sheet.cells.insert(at, cell);
}

void readStartElement(QXmlStreamReader& xml, const QString& parent, QList<Sheet>& sheets,
                      QList<StyleRegion>& regions)
{
    const QStringView name = xml.name();
    if (name == QLatin1String("StyleRegion")) {
        // The region starts with no format and not bold; the Style and Font children that follow
        // fill in this last entry.
        regions.append({intAttr(xml, "startRow"), intAttr(xml, "endRow"), intAttr(xml, "startCol"),
                        intAttr(xml, "endCol"), QString(), false});
    } else if (name == QLatin1String("Style") && parent == QLatin1String("StyleRegion")) {
        regions.last().format = xml.attributes().value(QLatin1String("Format")).toString();
    } else if (name == QLatin1String("Font") && parent == QLatin1String("Style")) {
        regions.last().bold = intAttr(xml, "Bold") == 1;
    } else if (name == QLatin1String("ColInfo")) {
        const double unit = xml.attributes().value(QLatin1String("Unit")).toDouble();
        // Count defaults to 1, so No = 2 with Count = 3 sets columns 2, 3 and 4 to Unit. ColInfo
        // and RowInfo write to the last sheet appended, so they must come inside a Sheet.
        for (int i = 0, no = intAttr(xml, "No"); i < intAttr(xml, "Count", 1); ++i)
            sheets.last().columnWidths.insert(no + i, unit);
    } else if (name == QLatin1String("RowInfo")) {
        const int level = intAttr(xml, "OutlineLevel");
        // Only rows with an outline level above 0 get an entry.
        for (int i = 0, no = intAttr(xml, "No"); level > 0 && i < intAttr(xml, "Count", 1); ++i)
            sheets.last().outlineLevels.insert(no + i, level);
    }
}

std::optional<QList<Sheet>> parseGnumericXml(const QString& file, QString* error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return std::nullopt;
    }
    QXmlStreamReader xml(&in);
    QList<Sheet> sheets;
    QList<StyleRegion> regions;
    // stack holds the names of the open elements, so its last entry is the parent of the element
    // just started.
    QStringList stack;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString parent = stack.isEmpty() ? QString() : stack.last();
            // Only a Sheet directly under Sheets starts a new sheet, and its style regions start
            // empty because they apply to that sheet alone.
            if (xml.name() == QLatin1String("Sheet") && parent == QLatin1String("Sheets")) {
                sheets.append(Sheet());
                regions.clear();
            } else if (xml.name() == QLatin1String("Name") && parent == QLatin1String("Sheet")) {
                // readElementText consumes the end element as well, so this branch and the Cell
                // branch skip the push; pushing would leave a name that the loop never pops.
                sheets.last().name = xml.readElementText();
                continue;
            } else if (xml.name() == QLatin1String("Cell")) {
                readCell(xml, sheets.last());
                continue;
            } else {
                readStartElement(xml, parent, sheets, regions);
            }
            stack.append(xml.name().toString());
        } else if (token == QXmlStreamReader::EndElement) {
            // Regions are applied once the sheet closes, so every cell is present whether its
            // styles came before or after it in the file.
            if (xml.name() == QLatin1String("Sheet") && !sheets.isEmpty())
                applyStyles(sheets.last(), regions);
            stack.removeLast();
        }
    }
    // Malformed or truncated XML ends the loop with hasError set, and no partial result is
    // returned.
    if (xml.hasError()) {
        *error = xml.errorString();
        return std::nullopt;
    }
    return sheets;
}

// Comma-separated values with double quotes around fields that need them.
QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // Inside quotes, a doubled quote adds one quote and a single quote ends quoting. Outside
    // quotes, a quote starts quoting, a comma ends a field and a newline ends a row, so
    // a,"b,""c""" gives a and b,"c". Only \n ends rows, which matches the eol=unix export.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                field += text.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            rows << (row << field);
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    // A last line without a newline still counts, while a trailing newline adds no empty row.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

} // namespace

std::optional<QList<Sheet>> ReadWithGnumeric(const QString& path, QString* error)
{
    // The directory and the exported file in it are removed on return, after parsing has finished.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("book.xml"));
    if (!runSsconvert({QStringLiteral("--export-type=Gnumeric_XmlIO:sax:0"), path, out}, error))
        return std::nullopt;
    return parseGnumericXml(out, error);
}

std::optional<QList<QStringList>> ReadFormattedText(const QString& path, QString* error)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("book.csv"));
    // format=preserve writes values as they are displayed; the separator, quoting and line ends
    // chosen here are the ones parseCsv reads.
    if (!runSsconvert({QStringLiteral("--export-type=Gnumeric_stf:stf_assistant"), QStringLiteral("-O"),
                       QStringLiteral("format=preserve separator=, quoting-mode=auto eol=unix"), path, out},
                      error))
        return std::nullopt;
    QFile in(out);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return std::nullopt;
    }
    return parseCsv(QString::fromUtf8(in.readAll()));
}

namespace {

FreeXlCell freeXlCell(const FreeXL_CellValue& value)
{
    FreeXlCell cell;
    cell.type = value.type;
    // Only integer and double cells fill number. Text, date and time cells keep the text FreeXL
    // supplies, and any other type keeps just the type.
    switch (value.type) {
    case FREEXL_CELL_INT:
        cell.number = value.value.int_value;
        cell.text = QString::number(value.value.int_value);
        break;
    case FREEXL_CELL_DOUBLE:
        cell.number = value.value.double_value;
        // 17 significant digits let a double read back to the same value; for example, 0.1 becomes
        // 0.10000000000000001.
        cell.text = QString::number(value.value.double_value, 'g', 17);
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        cell.text = QString::fromUtf8(value.value.text_value);
        break;
    default:
        break;
    }
    return cell;
}

bool readFreeXlSheet(const void* handle, unsigned short index, FreeXlSheet* sheet, QString* error)
{
    const char* name = nullptr;
    // The sheet must be selected first, because the dimension and cell calls act on the active
    // worksheet; the first failing step stops with the sheet's index.
    if (freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
        freexl_get_worksheet_name(handle, index, &name) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &sheet->rows, &sheet->columns) != FREEXL_OK) {
        *error = QStringLiteral("FreeXL cannot open sheet %1").arg(index);
        return false;
    }
    sheet->name = QString::fromUtf8(name);
    for (unsigned r = 0; r < sheet->rows; ++r) {
        for (unsigned short c = 0; c < sheet->columns; ++c) {
            FreeXL_CellValue value;
            const int result = freexl_get_cell_value(handle, r, c, &value);
            if (result != FREEXL_OK) {
                *error = QStringLiteral("FreeXL error %1 at %2,%3").arg(result).arg(r).arg(c);
                return false;
            }
            // Null cells are left out, so cells holds only cells with a value; the first cell that
            // cannot be read aborts the whole sheet with its row and column.
            if (value.type != FREEXL_CELL_NULL)
                sheet->cells.insert({int(r), int(c)}, freeXlCell(value));
        }
    }
    return true;
}

} // namespace

std::optional<QList<FreeXlSheet>> ReadWithFreeXl(const QString& path, QString* error)
{
    const void* handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    std::optional<QList<FreeXlSheet>> result;
    unsigned int count = 0;
    if (opened != FREEXL_OK || !handle) {
        *error = QStringLiteral("FreeXL open: %1").arg(opened);
    } else if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        *error = QStringLiteral("FreeXL: no sheet count");
    } else {
        // There is one default entry per sheet, filled in place by index; the loop stops at the
        // first sheet that fails, and result then stays empty.
        QList<FreeXlSheet> sheets(count);
        bool ok = true;
        for (unsigned short i = 0; ok && i < count; ++i)
            ok = readFreeXlSheet(handle, i, &sheets[i], error);
        if (ok)
            result = sheets;
    }
    // Reached on every path, after the sheets have been copied into result.
    freexl_close(handle);
    return result;
}

QStringList FilesIn(const QString& folder)
{
    // Returns bare names, not paths. Hidden and system files are included, but not directories, .
    // or ..; a folder that does not exist gives an empty list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace ReadBack
