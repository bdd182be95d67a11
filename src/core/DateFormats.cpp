#include "core/DateFormats.h"

#include <QLocale>

QString DateToText(const QDate& date)
{
    return date.toString(QLatin1String(kDateFormat));
}

QString TimeToText(const QTime& time)
{
    return time.toString(QLatin1String(kTimeFormat));
}

QString DateTimeToText(const QDateTime& dateTime)
{
    return dateTime.toString(QLatin1String(kDateTimeFormat));
}

QDate TextToDate(const QString& text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t.left(10), QLatin1String(kDateFormat));
    return d;
}

QDateTime TextToDateTime(const QString& text)
{
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, QLatin1String(kDateTimeFormat));
    if (!dt.isValid()) {
        const QDate d = TextToDate(t);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0, 0));
    }
    return dt;
}

void InstallDateFormats()
{
    // Chinese locale for collation and names; widgets take their date and
    // time display formats from the program's constants where they show one.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}
