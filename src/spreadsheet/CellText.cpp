/*
 * Turns raw cell values into the text a reader shows, and collects those texts in a table. Numbers
 * get the shortest text that reads back the same, format ids and codes are sorted into number,
 * date or time, serial days become calendar text, and BIFF error codes become names. A CellTable
 * takes any number of set calls in any order and then one take, which pads every row to the widest
 * and moves the rows out. All limits come from one file-level ReadLimits that tests may replace.
 */
#include "spreadsheet/CellText.h"

#include <QDate>
#include <QLocale>

#include <cmath>

namespace Sheet {

namespace {

// Every Limits() call reads this, so a test's lower limits apply to each reader until a default
// ReadLimits is set again.
ReadLimits g_limits;

// The last serial Excel shows as a date: 9999-12-31.
constexpr double kLastSerial = 2958466.0;

// Hours do not wrap at 24: a Time serial of 1.5 gives 129600 seconds, shown as "36:00:00".
QString clockText(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

const ReadLimits& Limits()
{
    return g_limits;
}

void SetReadLimitsForTesting(const ReadLimits& limits)
{
    g_limits = limits;
}

QString ShortestNumberText(double value)
{
    const double magnitude = std::fabs(value);
    // -0.0 also compares equal to 0, so it prints as "0" with no sign.
    if (value == 0)
        return QStringLiteral("0");
    // Outside this range the 'g' form is used, which may show an exponent.
    if (magnitude >= 1e-6 && magnitude < 1e21)
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

NumberKind BuiltInFormatKind(int id)
{
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || id == 36 ||
        (id >= 50 && id <= 54) || id == 57 || id == 58)
        return NumberKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return NumberKind::Time;
    return NumberKind::Number;
}

NumberKind FormatCodeKind(const QString& code)
{
    bool date = false, time = false, month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        // Lowercasing makes "YYYY" and "yyyy" count alike.
        const QChar c = code.at(i).toLower();
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('[')) {
            // Colours and locales are skipped; [h], [mm] and [ss] count hours,
            // minutes and seconds past a day.
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            // Only a run of one letter from h, m or s counts, so "[hh]" is a time while "[Red]" or
            // "[$-804]" is skipped.
            if (!inside.isEmpty() && inside.count(inside.at(0)) == inside.size() &&
                QStringView(u"hms").contains(inside.at(0)))
                time = true;
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is shown as it is
        } else if (c == QLatin1Char('y') || c == QLatin1Char('d')) {
            date = true;
        } else if (c == QLatin1Char('h') || c == QLatin1Char('s')) {
            time = true;
        } else if (c == QLatin1Char('m')) {
            month = true;
        }
    }
    if (date)
        return NumberKind::Date;
    if (time)
        return NumberKind::Time;
    // A lone m means minutes only beside h or s: "mm:ss" is a Time, "mm" alone a Date.
    return month ? NumberKind::Date : NumberKind::Number;
}

QString SerialDateText(double serial, bool date1904, NumberKind kind)
{
    // The test is written negated so that NaN also falls back to number text.
    if (!(serial >= 0 && serial < kLastSerial))
        return ShortestNumberText(serial);
    // Rounding to whole seconds before splitting lets 0.9999999 of a day roll into the next date.
    const qint64 seconds = std::llround(serial * 86400.0);
    if (kind == NumberKind::Time)
        return clockText(seconds);
    const qint64 days = seconds / 86400;
    const qint64 clock = seconds % 86400;
    QString text;
    if (date1904) {
        text = QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    } else if (days == 60) {
        text = QStringLiteral("1900-02-29"); // the leap day Excel counts for 1900
    } else {
        // Excel's day 1 is 1900-01-01 and it counts a 1900-02-29 that never was.
        const QDate base = days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
        text = base.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (clock)
        text += QLatin1Char(' ') + clockText(clock);
    return text;
}

QString ErrorText(int code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("#ERROR!");
    }
}

CellTable::CellTable(int maxColumns) : m_maxColumns(maxColumns) {}

bool CellTable::set(qsizetype row, qsizetype column, const QString& text, QString* reason)
{
    // Empty text returns before the limit checks, so empty cells past the limits never fail a
    // read.
    if (text.isEmpty())
        return true;
    if (row < 0 || row >= Limits().rows) {
        *reason = QStringLiteral("工作表超过 %1 行，无法读取").arg(Limits().rows);
        return false;
    }
    if (column < 0 || column >= m_maxColumns) {
        *reason = QStringLiteral("工作表超过 %1 列，无法读取").arg(m_maxColumns);
        return false;
    }
    if (row >= m_rows.size())
        m_rows.resize(row + 1);
    QStringList& cells = m_rows[row];
    if (column >= cells.size())
        cells.resize(column + 1);
    cells[column] = text;
    // The widest row is tracked here so that take can pad every row to it.
    m_width = std::max(m_width, column + 1);
    return true;
}

bool CellTable::take(QList<QStringList>* rows, QString* reason)
{
    // With the default limits, 1,048,576 rows allow 16 columns; a 17th column makes the product
    // exceed 16,777,216.
    if (m_rows.size() * m_width > Limits().cells) {
        *reason = QStringLiteral("工作表太大（%1 行 × %2 列），无法读取").arg(m_rows.size()).arg(m_width);
        return false;
    }
    for (QStringList& cells : m_rows)
        cells.resize(m_width);
    *rows = std::move(m_rows);
    // Clearing after the move leaves the table empty and valid rather than in a moved-from state.
    m_rows.clear();
    return true;
}

} // namespace Sheet
