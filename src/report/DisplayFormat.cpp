/*
 * Turns report values into text under a DisplayFormat. formatValue picks a path by the format's
 * kind. Numbers go through Delphi-style % specifiers (formatDelphi with readSpec, formatOne and
 * pad) or through a float pattern. Dates go through toDateTime and a date pattern, and booleans
 * split the format at its comma. valueText, valueNumber and toDateTime are the shared conversions.
 * The decimal separator chosen in formatValue, and the thousands separator derived from it, are
 * passed down every number path.
 */
#include "report/DisplayFormat.h"

#include "report/ExprNumber.h"

#include <QLocale>

#include <cmath>

namespace report {

using detail::fixedDigits;
using detail::shortestText;

namespace {

/// Integer digits grouped by @p thousand, then the decimal separator and the
/// fraction.
QString composeNumber(const QString& digits, bool group, QChar decimal, QChar thousand)
{
    // Splits at the '.', groups only the integer part and puts decimal in place of the point. With
    // no grouping and a ',' decimal, "1234.5" becomes "1234,5".
    const qsizetype point = digits.indexOf(u'.');
    QString intPart = point < 0 ? digits : digits.left(point);
    const QString frac = point < 0 ? QString() : digits.mid(point + 1);
    if (group)
        intPart = detail::groupThousands(intPart, thousand);
    return frac.isEmpty() ? intPart : intPart + decimal + frac;
}

QString exponentText(double value, int precision)
{
    // Delphi writes at least three exponent digits: 1.5E+003.
    QString s = QString::number(value, 'E', qBound(0, precision - 1, 30));
    const qsizetype e = s.indexOf(u'E');
    if (e < 0)
        return s;
    // e+2 skips the 'E' and its sign.
    QString exp = s.mid(e + 2);
    while (exp.size() < 3)
        exp.prepend(u'0');
    return s.left(e + 2) + exp;
}

struct FormatSpec
{
    bool leftAlign = false;
    int width = 0;
    // −1 means no precision was written; each type then applies its own default.
    int precision = -1;
    QChar type;
};

/// Reads "[-][width][.precision]type" at @p pos (just after the '%').
bool readSpec(const QString& spec, qsizetype* pos, FormatSpec* out)
{
    qsizetype i = *pos;
    if (i < spec.size() && spec[i] == u'-') {
        out->leftAlign = true;
        ++i;
    }
    auto readInt = [&](int* value) {
        int v = 0;
        while (i < spec.size() && spec[i] >= u'0' && spec[i] <= u'9') {
            // Capped at 9999 so long digit runs cannot overflow.
            v = qMin(v * 10 + (spec[i].unicode() - '0'), 9999);
            ++i;
        }
        *value = v;
    };
    readInt(&out->width);
    // A ',' is accepted as the precision point as well as a '.'.
    if (i < spec.size() && (spec[i] == u'.' || spec[i] == u',')) {
        ++i;
        readInt(&out->precision);
    }
    // A spec with no type letter fails and *pos is left unchanged.
    if (i >= spec.size())
        return false;
    out->type = spec[i].toLower();
    *pos = i + 1;
    return true;
}

QString formatOne(const FormatSpec& spec, const QVariant& value, QChar decimal, QChar thousand)
{
    const char type = spec.type.toLatin1();
    // 's' truncates to precision characters. Any numeric type given a non-number prints it as
    // plain text.
    if (type == 's')
        return spec.precision >= 0 ? valueText(value).left(spec.precision) : valueText(value);
    const std::optional<double> number = valueNumber(value);
    if (!number)
        return valueText(value);
    const double v = *number;
    bool negative = false;
    switch (type) {
    case 'd':
    case 'u':
    case 'x': {
        const std::optional<qint64> n = detail::roundToInteger(v);
        if (!n)
            return shortestText(v);
        // 'x' prints a negative number in two's-complement hex with no minus sign. Example: %.5d
        // of −42 gives "-00042".
        QString digits = type == 'x' ? QString::number(quint64(*n), 16).toUpper()
                                     : QString::number(qAbs(*n));
        const int minDigits = qMin(spec.precision, 64);
        while (digits.size() < minDigits)
            digits.prepend(u'0');
        return (*n < 0 && type != 'x') ? u'-' + digits : digits;
    }
    case 'f':
    case 'n':
    case 'm': {
        // The default is two decimals. 'n' and 'm' group thousands, and 'm' puts ￥ before the
        // sign, as in "￥-" followed by the digits.
        const QString digits = fixedDigits(v, spec.precision < 0 ? 2 : spec.precision, &negative);
        if (digits.isEmpty())
            return shortestText(v);
        const QString body = composeNumber(digits, type != 'f', decimal, thousand);
        if (type == 'm')
            return negative ? QStringLiteral("￥-") + body : QStringLiteral("￥") + body;
        return negative ? u'-' + body : body;
    }
    case 'e':
        return exponentText(v, spec.precision < 0 ? 15 : spec.precision).replace(u'.', decimal);
    case 'g': {
        // A precision of 0 or none means 15, capped at 17. Whole values below 1e15 print as plain
        // integers without an exponent.
        const int precision = spec.precision <= 0 ? 15 : qMin(spec.precision, 17);
        const double t = detail::tidy(v);
        QString s = (t == std::floor(t) && std::fabs(t) < 1e15) ? QString::number(qint64(t))
                                                                 : QString::number(t, 'G', precision);
        return s.replace(u'.', decimal);
    }
    default:
        return valueText(value);
    }
}

QString pad(const QString& text, const FormatSpec& spec)
{
    // The width is capped at 256; text that is already wider is never cut.
    const int width = qMin(spec.width, 256);
    if (text.size() >= width)
        return text;
    const QString fill(width - text.size(), u' ');
    return spec.leftAlign ? text + fill : fill + text;
}

} // namespace

QString formatDelphi(const QString& spec, const QVariant& value, QChar decimal, QChar thousand)
{
    QString out;
    bool used = false;
    for (qsizetype i = 0; i < spec.size();) {
        if (spec[i] != u'%') {
            out += spec[i++];
            continue;
        }
        // "%%" yields one '%'. An unreadable specifier copies the rest of spec verbatim and stops.
        if (i + 1 < spec.size() && spec[i + 1] == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        qsizetype pos = i + 1;
        FormatSpec fs;
        if (!readSpec(spec, &pos, &fs)) {
            out += spec.mid(i);
            break;
        }
        // One value: a second specifier has nothing to show.
        if (!used)
            out += pad(formatOne(fs, value, decimal, thousand), fs);
        used = true;
        i = pos;
    }
    return out;
}

bool isZero(const QVariant& value)
{
    // Zero to ten decimals: what remains of 0.1 + 0.2 - 0.3 is no amount.
    bool negative = false;
    // Checks ten decimals: 0.1+0.2−0.3 gives "0.0000000000", 12 characters of which 11 are zeros,
    // so it counts as zero. A non-number is never zero.
    const std::optional<double> n = valueNumber(value);
    const QString digits = n ? detail::fixedDigits(*n, 10, &negative) : QString();
    return !digits.isEmpty() && digits.count(u'0') == digits.size() - 1;
}

QString valueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return shortestText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A midnight date-time shows as a date only.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QByteArray:
        return {}; // pictures and other binary columns have no text
    default:
        return value.toString();
    }
}

std::optional<double> valueNumber(const QVariant& value)
{
    // Bool, dates and other types give no number. Strings are parsed, and infinities and NaN are
    // rejected.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short: {
        const double v = value.toDouble();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    case QMetaType::QString:
        return detail::parseNumber(value.toString());
    default:
        return std::nullopt;
    }
}

QDateTime toDateTime(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    case QMetaType::QString: {
        const QString t = value.toString().trimmed();
        // The formats are tried in order and the first valid parse wins. Time-only strings and
        // QTime values are set on 1899-12-30.
        for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",
                              "yyyy-MM-dd HH:mm:ss.zzz"}) {
            const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
            if (dt.isValid())
                return dt;
        }
        const QTime time = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        return time.isValid() ? QDateTime(QDate(1899, 12, 30), time) : QDateTime();
    }
    default:
        break;
    }
    // A number is a Delphi date: days since 1899-12-30, the fraction the time.
    const std::optional<double> days = valueNumber(value);
    if (!days || std::fabs(*days) > 3e6)
        return {};
    // Example: −1.25 gives whole −2 and fraction 0.75, so 18:00 on 1899-12-28. Beyond 3e6 days
    // gives an invalid date-time.
    const double whole = std::floor(*days);
    const qint64 ms = qint64(std::llround((*days - whole) * 86400000.0));
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

QString formatValue(const QVariant& value, const DisplayFormat& format)
{
    if (!value.isValid() || value.isNull())
        return {};
    const QChar decimal = format.decimalSeparator.isEmpty() ? QChar(u'.') : format.decimalSeparator[0];
    // The thousands separator is '.' when the decimal is ',', and ',' otherwise.
    const QChar thousand = decimal == u',' ? QChar(u'.') : QChar(u',');
    switch (format.kind) {
    case DisplayFormat::Numeric: {
        const std::optional<double> n = valueNumber(value);
        if (!n || format.formatStr.isEmpty())
            return valueText(value);
        if (format.formatStr.contains(u'%'))
            return formatDelphi(format.formatStr, value, decimal, thousand);
        return formatFloatPattern(format.formatStr, *n, decimal, thousand);
    }
    case DisplayFormat::DateTime: {
        const QDateTime dt = toDateTime(value);
        if (!dt.isValid() || format.formatStr.isEmpty())
            return valueText(value);
        return formatDateTimePattern(format.formatStr, dt);
    }
    case DisplayFormat::Boolean: {
        // "No,Yes" prints "Yes" for true and "No" for false. True means a true bool, a non-zero
        // number, or the text "true" in any case.
        const qsizetype comma = format.formatStr.indexOf(u',');
        if (comma < 0)
            return valueText(value);
        bool truth = false;
        if (value.typeId() == QMetaType::Bool)
            truth = value.toBool();
        else if (const std::optional<double> n = valueNumber(value))
            truth = *n != 0;
        else
            truth = value.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return truth ? format.formatStr.mid(comma + 1) : format.formatStr.left(comma);
    }
    case DisplayFormat::Text:
        break;
    }
    // Text formats, and any kind not handled above, print the value's plain text.
    return valueText(value);
}

} // namespace report
