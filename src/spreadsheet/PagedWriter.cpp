/*
 * Writes a table over as many sheets as its row limit needs, turns QVariant values into cell
 * values and builds valid sheet names. A PagedWriter holds the state of one workbook. begin()
 * resets, opens the file, adds the first sheet and writes the captions. writeRow() collects the
 * leading heading rows and, when a sheet is full, starts the next sheet with those headings
 * repeated. finish() completes and then resets. File output goes through open, addSheet, putRow,
 * complete and discard. The first failure message is kept, and later writes return false.
 */
#include "spreadsheet/PagedWriter.h"

#include "core/DateFormats.h"

#include <QDir>

#include <atomic>
#include <cmath>

namespace Sheet {

namespace {
// 0 means no override; the atomic lets a test set it while other threads read it.
std::atomic<int> g_testRowsPerSheet{0};
} // namespace

void SetRowsPerSheetForTesting(int rows)
{
    g_testRowsPerSheet = rows;
}

} // namespace Sheet

namespace Sheet::Detail {

namespace {

// Doubles hold integers exactly up to 2^53; a longer integer (an identity
// card number kept as a number) is written as text so no digit is lost.
constexpr double kExactIntegerLimit = 9007199254740992.0;

// Keeps a surrogate pair whole: if the last unit kept is a high surrogate it is dropped too. For
// maxUnits 3 and an emoji at units 2–3, 2 units remain.
QString cutText(const QString& text, int maxUnits)
{
    if (text.size() <= maxUnits)
        return text;
    qsizetype n = maxUnits;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

// Empty text gives a default-constructed cell.
CellValue textCell(const QString& text)
{
    CellValue cell;
    if (text.isEmpty())
        return cell;
    cell.kind = CellValue::Text;
    cell.text = cutText(text, kMaxCellText);
    return cell;
}

CellValue numberCell(double value)
{
    // NaN and infinities become text through QString::number.
    if (!std::isfinite(value))
        return textCell(QString::number(value));
    CellValue cell;
    cell.kind = CellValue::Number;
    cell.number = value;
    return cell;
}

CellValue integerCell(double value, const QVariant& original)
{
    // 12345678901234567890 exceeds 2^53, so it keeps all its digits as text.
    if (std::fabs(value) > kExactIntegerLimit)
        return textCell(original.toString());
    return numberCell(value);
}

} // namespace

CellValue ClassifyCell(const QVariant& value)
{
    // Invalid or null values give an empty cell.
    if (!value.isValid() || value.isNull())
        return CellValue();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberCell(value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return integerCell(value.toDouble(), value);
    case QMetaType::QDate:
        return textCell(DateToText(value.toDate()));
    case QMetaType::QDateTime:
        return textCell(DateTimeToText(value.toDateTime()));
    case QMetaType::QTime:
        return textCell(TimeToText(value.toTime()));
    default:
        return textCell(value.toString());
    }
}

QString SheetName(const QString& base, int number)
{
    // Refused characters and control characters become '_', and so does a leading or trailing
    // apostrophe.
    static const QString refused = QStringLiteral("[]:*?/\\");
    QString name = base;
    for (QChar& c : name) {
        if (refused.contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    if (name.startsWith(QLatin1Char('\'')))
        name[0] = QLatin1Char('_');
    if (name.endsWith(QLatin1Char('\'')))
        name[name.size() - 1] = QLatin1Char('_');
    // A name that is blank after the replacements becomes "Sheet".
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Sheet");
    const QString suffix = number > 1 ? QStringLiteral(" (%1)").arg(number) : QString();
    // The name and suffix fit 31 units; sheet 3 adds " (3)", so the base is cut to 27.
    return cutText(name, 31 - static_cast<int>(suffix.size())) + suffix;
}

QString WriteErrorText(const QString& path, const QString& reason)
{
    return QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path) + QLatin1Char('\n') + reason;
}

int RowsPerSheet(int formatLimit)
{
    const int test = g_testRowsPerSheet;
    // The test value applies only when it is positive and below the format's limit.
    return test > 0 && test < formatLimit ? test : formatLimit;
}

PagedWriter::PagedWriter(int rowLimit, int columnLimit) : m_rowLimit(rowLimit), m_columnLimit(columnLimit) {}

bool PagedWriter::begin(const QString& path, const QString& sheetName, const QList<Column>& columns,
                        QString* error)
{
    // A second begin() discards the unfinished workbook before starting anew.
    if (m_started)
        cancel();
    reset();
    m_path = path;
    m_sheetName = sheetName;
    m_columns = columns;
    bool ok = false;
    if (columns.size() > m_columnLimit) {
        fail(QStringLiteral("工作表最多只能有 %1 列，要导出的有 %2 列")
                 .arg(m_columnLimit)
                 .arg(columns.size()));
    } else if (open(path)) {
        m_started = true;
        ok = nextSheet() && writeCaptions();
    }
    if (ok)
        return true;
    // Copied before cancel(), whose reset() clears m_error. fail() then stores it again so
    // failed() stays true after begin() fails.
    const QString text = m_error;
    if (m_started)
        cancel();
    fail(text);
    if (error)
        *error = text;
    return false;
}

bool PagedWriter::writeCaptions()
{
    Row captions;
    bool any = false;
    for (const Column& column : std::as_const(m_columns)) {
        captions << column.caption;
        any = any || !column.caption.isEmpty();
    }
    // An all-empty caption row is not written and so is not repeated either.
    return !any || writeRow(captions, RowKind::Heading, 0);
}

bool PagedWriter::writeRow(const Row& cells, RowKind kind, int outlineLevel)
{
    if (!m_started || failed())
        return false;
    if (cells.size() > m_columnLimit) {
        fail(QStringLiteral("工作表最多只能有 %1 列，这一行有 %2 列").arg(m_columnLimit).arg(cells.size()));
        return false;
    }
    // Heading rows are collected only while they lead. The first other row ends collection, and
    // the captions from begin() count as headings.
    if (kind == RowKind::Heading && !m_headingsDone)
        m_headings.append(cells);
    else
        m_headingsDone = true;
    // The new sheet starts before the row that no longer fits.
    if (m_row >= m_rowLimit && !nextSheet())
        return false;
    return put(cells, kind, outlineLevel);
}

bool PagedWriter::put(const Row& cells, RowKind kind, int outlineLevel)
{
    // Outline levels are clamped to 0..7.
    const int level = std::clamp(outlineLevel, 0, 7);
    if (!putRow(m_row, cells, kind != RowKind::Data, level)) {
        if (!failed())
            failWriting(QStringLiteral("写入失败"));
        return false;
    }
    ++m_row;
    return true;
}

// A full sheet continues on a new one that starts with the heading rows, so
// every sheet reads on its own.
bool PagedWriter::nextSheet()
{
    // When the headings alone fill a sheet, no data row would ever fit; with a limit of 3 and 3
    // heading rows this stops. The check applies only from the second sheet.
    if (m_sheets > 0 && m_headings.size() >= m_rowLimit) {
        fail(QStringLiteral("标题行有 %1 行，一个工作表放不下标题行之外的数据").arg(m_headings.size()));
        return false;
    }
    ++m_sheets;
    m_row = 0;
    // The first sheet gets the plain name and later ones get " (2)", " (3)" and so on.
    if (!addSheet(SheetName(m_sheetName, m_sheets))) {
        if (!failed())
            failWriting(QStringLiteral("无法添加工作表"));
        return false;
    }
    if (m_sheets == 1)
        return true;
    for (const Row& heading : std::as_const(m_headings)) {
        if (!put(heading, RowKind::Heading, 0))
            return false;
    }
    return true;
}

bool PagedWriter::finish(QString* error)
{
    // finish() without begin() fails.
    if (!m_started && !failed())
        fail(QStringLiteral("没有开始写入工作簿"));
    if (!failed())
        complete();
    const bool ok = !failed();
    const QString text = m_error;
    // Runs after a successful complete() too, leaving the writer reset for the next begin().
    cancel();
    if (!ok && error)
        *error = text;
    return ok;
}

void PagedWriter::cancel()
{
    discard();
    reset();
}

void PagedWriter::fail(const QString& text)
{
    // Keeps the first message so it is not hidden by the failures that follow from it.
    if (m_error.isEmpty())
        m_error = text;
}

void PagedWriter::reset()
{
    m_started = false;
    m_headings.clear();
    m_headingsDone = false;
    m_sheets = 0;
    m_row = 0;
    m_error.clear();
}

} // namespace Sheet::Detail
