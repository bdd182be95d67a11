#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace report {

/// How a memo shows the values of its expressions (the memo's display
/// format, or an inline tag such as "[Total #n%2.2n]").
///
/// Numeric: formatStr is a Delphi Format() specifier ("%2.2n", "%2.2f",
/// "%2.2m", "%d", "%g", "%s"; "%2,2f" reads as "%2.2f") or a FormatFloat
/// pattern (",0.00", "#,##0.00", "0.00##", "0"). DateTime: a FormatDateTime
/// pattern ("yyyy-mm-dd", "yyyy\"年\"mm\"月\"dd\"日\"", "hh:nn"). Boolean:
/// "text for false,text for true". decimalSeparator replaces the '.' of
/// numbers when set; a ',' decimal separator groups thousands with '.'.
struct DisplayFormat
{
    enum Kind
    {
        Text,
        Numeric,
        DateTime,
        Boolean
    } kind = Text;
    QString formatStr;
    QString decimalSeparator;
};

/// The text of @p value in @p format. Values that do not fit the format
/// (text that is no number under a numeric format) are shown as text; a null
/// value is empty. Never fails.
QString formatValue(const QVariant& value, const DisplayFormat& format);

/// True for numbers that are zero to ten decimals and for text reading as
/// zero ("0.00"); the painter hides those when a memo asks to hide zeros.
bool isZero(const QVariant& value);

/// Delphi's Format() for one value: "%[-][width][.precision]type" with type
/// d, u, f, n, m, g, e, s, x; text around the specifier is kept. The
/// currency sign of %m is the Chinese "￥" (negative: "￥-1,234.50").
QString formatDelphi(const QString& spec, const QVariant& value, QChar decimalSeparator = u'.',
                     QChar thousandSeparator = u',');

/// Delphi's FormatFloat(): '0' and '#' digit places, '.' the decimal point,
/// ',' thousands groups, "positive;negative;zero" sections, quoted or other
/// characters kept as they are.
QString formatFloatPattern(const QString& pattern, double value, QChar decimalSeparator = u'.',
                           QChar thousandSeparator = u',');

/// Delphi's FormatDateTime(): y, yy, yyyy, m, mm, mmm, mmmm, d, dd, ddd,
/// dddd, h, hh, n, nn, s, ss, z, zzz, am/pm, a/p, c, t, tt, ddddd, '/' and ':'
/// separators (date separator '-'), quoted literals. "m" right after an hour
/// means minutes.
QString formatDateTimePattern(const QString& pattern, const QDateTime& value);

/// A date-time from a QDate, QDateTime, QTime or text in the program's form
/// ("2018-01-25", "2018-01-25 14:03:09", ISO); invalid when none of those.
QDateTime toDateTime(const QVariant& value);

} // namespace report

namespace report {

/// The text of a value without a format: numbers in their shortest form,
/// dates "yyyy-MM-dd", date-times "yyyy-MM-dd HH:mm:ss" (the date alone at
/// midnight), times "HH:mm:ss", booleans "True"/"False", null empty.
QString valueText(const QVariant& value);

/// The number a value stands for: numbers as they are, text that reads as a
/// plain number ("1234.50"); nullopt otherwise.
std::optional<double> valueNumber(const QVariant& value);

} // namespace report
