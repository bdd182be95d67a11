// FormatFloat and FormatDateTime patterns in the way Delphi reads them.
#include "report/DisplayFormat.h"

#include "report/ExprNumber.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace report {

namespace {

/// Splits "pos;neg;zero" at semicolons outside quotes.
QStringList sections(const QString& pattern)
{
    QStringList out(QString{});
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            out.append(QString());
            continue;
        }
        out.last() += c;
    }
    return out;
}

// The parsed layout of one section. Literal text before the first digit place goes to prefix;
// literal text after it goes to suffix, even when it sits between digit places, so it is printed
// after the whole number.
struct NumberPattern
{
    QString prefix;
    QString suffix;
    int intZeros = 0;   ///< digits always shown before the point
    int decZeros = 0;   ///< decimals always shown
    int decMax = 0;     ///< decimals shown when not zero
    bool group = false;
    bool hasDigits = false;
};

// Before the point, a '0' and every '#' after the first '0' count as always-shown digits, so
// "#,##0.00" gives intZeros 1, decZeros 2, decMax 2 and group on, and "0.00##" gives intZeros 1,
// decZeros 2, decMax 4.
NumberPattern parseNumberPattern(const QString& section)
{
    NumberPattern p;
    bool afterPoint = false;
    bool zeroSeen = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = section.indexOf(c, i + 1);
            const QString literal = section.mid(i + 1, end < 0 ? -1 : end - i - 1);
            (p.hasDigits ? p.suffix : p.prefix) += literal;
            // An unclosed quote takes the rest of the section as literal and ends the loop.
            // Otherwise i stops on the closing quote and the loop's ++i steps past it.
            i = end < 0 ? section.size() : end;
        } else if (c == u'0' || c == u'#') {
            p.hasDigits = true;
            if (afterPoint) {
                ++p.decMax;
                if (c == u'0')
                    p.decZeros = p.decMax;
            } else if (c == u'0' || zeroSeen) {
                zeroSeen = true;
                ++p.intZeros;
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
        } else if (c == u',' && !afterPoint) {
            p.group = true;
        } else {
            (p.hasDigits ? p.suffix : p.prefix) += c;
        }
    }
    return p;
}

// The caller passes a magnitude of zero or more. nonZero reports whether any digit 1-9 survived
// rounding, so the caller can drop the '-' of values that round to zero. Example: "#,##0.00" with
// 1234.5 gives "1234.50", the fraction keeps "50", grouping gives "1,234" and the result is
// "1,234.50". "0.##" with 2.5 trims "50" to "5" and gives "2.5".
QString applyNumberPattern(const NumberPattern& p, double magnitude, QChar decimal, QChar thousand,
                           bool* nonZero)
{
    bool negative = false;
    const QString digits = detail::fixedDigits(magnitude, p.decMax, &negative);
    const qsizetype point = digits.indexOf(u'.');
    QString intPart = point < 0 ? digits : digits.left(point);
    QString frac = point < 0 ? QString() : digits.mid(point + 1);
    *nonZero = digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    while (frac.size() > p.decZeros && frac.endsWith(u'0'))
        frac.chop(1);
    // A lone "0" before the point is dropped when no '0' place stands there, so "#.##" with 0.5
    // gives ".5".
    if (intPart == QLatin1String("0") && p.intZeros == 0)
        intPart.clear();
    while (intPart.size() < p.intZeros)
        intPart.prepend(u'0');
    // Grouping runs after zero padding, so padded zeros are grouped too.
    if (p.group)
        intPart = detail::groupThousands(intPart, thousand);
    return p.prefix + intPart + (frac.isEmpty() ? QString() : decimal + frac) + p.suffix;
}

} // namespace

// The sections are chosen from the tidied value. The zero section applies only to an exact zero,
// so with "0.00;(0.00);zero" the value -0.001 takes the negative section and prints "(0.00)". With
// the single section "0.00" it prints "0.00" and no sign, because nonZero is false.
QString formatFloatPattern(const QString& pattern, double value, QChar decimal, QChar thousand)
{
    if (pattern.isEmpty())
        return detail::shortestText(value);
    const QStringList parts = sections(pattern);
    const double v = detail::tidy(value);
    QString section = parts[0];
    bool ownSign = false; // the negative section shows the value without a sign
    if (v == 0 && parts.size() >= 3 && !parts[2].isEmpty())
        section = parts[2];
    else if (v < 0 && parts.size() >= 2 && !parts[1].isEmpty()) {
        section = parts[1];
        ownSign = true;
    }
    const NumberPattern p = parseNumberPattern(section);
    // A section without digit places prints only its literal text; for example, a zero section
    // "'none'" gives "none".
    if (!p.hasDigits)
        return p.prefix;
    bool nonZero = false;
    const QString text = applyNumberPattern(p, qAbs(v), decimal, thousand, &nonZero);
    return (v < 0 && !ownSign && nonZero) ? u'-' + text : text;
}

namespace {

// Built once on first use; supplies the month and weekday names of mmm, mmmm, ddd and dddd.
const QLocale& chinese()
{
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

// Compares case-insensitively, so "YYYY" and "yyyy" are the same run.
qsizetype runLength(const QString& s, qsizetype i, QChar lower)
{
    qsizetype n = 0;
    while (i + n < s.size() && s[i + n].toLower() == lower)
        ++n;
    return n;
}

QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

/// The text of one run of a letter (count letters) and whether it was an hour.
QString dateToken(QChar letter, qsizetype count, const QDateTime& dt, bool afterHour, bool twelveHour)
{
    // "y" and "yy" give a two-digit year; any longer run, "yyy" included, gives the full year.
    const QDate d = dt.date();
    const QTime t = dt.time();
    switch (letter.toLatin1()) {
    case 'y':
        return count <= 2 ? two(d.year() % 100) : QString::number(d.year());
    case 'm':
        // A run of one or two 'm' that follows an hour run means minutes, so "hh:mm" shows
        // minutes. "mmm" after an hour still gives a month name.
        if (afterHour && count <= 2)
            return count == 1 ? QString::number(t.minute()) : two(t.minute());
        if (count <= 2)
            return count == 1 ? QString::number(d.month()) : two(d.month());
        return chinese().monthName(d.month(), count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
    case 'd':
        if (count <= 2)
            return count == 1 ? QString::number(d.day()) : two(d.day());
        if (count <= 4)
            return chinese().dayName(d.dayOfWeek(), count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        // Five or more 'd' give the whole date as yyyy-MM-dd.
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    case 'h': {
        int h = t.hour();
        // On the 12-hour clock, both midnight and noon show 12.
        if (twelveHour) {
            h %= 12;
            if (h == 0)
                h = 12;
        }
        return count == 1 ? QString::number(h) : two(h);
    }
    case 'n':
        return count == 1 ? QString::number(t.minute()) : two(t.minute());
    case 's':
        return count == 1 ? QString::number(t.second()) : two(t.second());
    case 'z':
        // "z" and "zz" are unpadded; three or more are padded to three digits.
        return count < 3 ? QString::number(t.msec()) : QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
    case 't':
        return t.toString(QStringLiteral("HH:mm:ss"));
    case 'c':
        // 'c' of any count prints the whole value as valueText does.
        return valueText(dt);
    default:
        return {};
    }
}

/// "am/pm", "a/p" or "ampm" at @p i: its text and length.
bool ampmToken(const QString& s, qsizetype i, const QTime& t, QString* text, qsizetype* length)
{
    // "am/pm" is tried before "a/p" and "ampm". The case of the first letter picks "AM" or "am".
    // "ampm" gives the Chinese words for morning and afternoon.
    const bool pm = t.hour() >= 12;
    const QString rest = s.mid(i, 5);
    if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
        const bool upper = s[i].isUpper();
        *text = pm ? (upper ? QStringLiteral("PM") : QStringLiteral("pm")) : (upper ? QStringLiteral("AM") : QStringLiteral("am"));
        *length = 5;
    } else if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
        *text = pm ? QStringLiteral("p") : QStringLiteral("a");
        if (s[i].isUpper())
            *text = text->toUpper();
        *length = 3;
    } else if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
        *text = pm ? QStringLiteral("下午") : QStringLiteral("上午");
        *length = 4;
    } else {
        return false;
    }
    return true;
}

} // namespace

// twelveHour is taken from the whole pattern first, so an hour placed before its marker already
// uses the 12-hour clock. afterHour stays set across separators, quoted literals and am/pm
// markers. For example, in "h\"点\"m" the 'm' still reads as minutes.
QString formatDateTimePattern(const QString& pattern, const QDateTime& dt)
{
    const bool twelveHour = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                            || pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive)
                            || pattern.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        const QChar lower = c.toLower();
        QString text;
        qsizetype length = 0;
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        if (lower == u'a' && ampmToken(pattern, i, dt.time(), &text, &length)) {
            out += text;
            i += length;
            continue;
        }
        if (QStringLiteral("ymdhnsztc").contains(lower)) {
            const qsizetype count = runLength(pattern, i, lower);
            out += dateToken(lower, count, dt, afterHour, twelveHour);
            // A minute 'm' leaves afterHour set, so "hh:mm:mm" repeats the minutes. Any other
            // letter run sets afterHour only when it is an hour.
            if (lower != u'm' || !afterHour)
                afterHour = lower == u'h';
            i += count;
            continue;
        }
        // '/' becomes the date separator '-'. Other characters, including an 'a' that starts no
        // marker, are copied as they are.
        out += c == u'/' ? QChar(u'-') : c;
        ++i;
    }
    return out;
}

} // namespace report
