#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

/// The program's one date and time format: every date turned into text reads
/// like 2018-01-25, every date-time like 2018-01-25 14:03:09, and text in that
/// form reads back as a date.

inline constexpr const char* kDateFormat = "yyyy-MM-dd";
inline constexpr const char* kTimeFormat = "HH:mm:ss";
inline constexpr const char* kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

QString DateToText(const QDate& date);
QString TimeToText(const QTime& time);
QString DateTimeToText(const QDateTime& dateTime);

/// Reads "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" (the date part is used).
QDate TextToDate(const QString& text);
/// Reads "yyyy-MM-dd HH:mm:ss" (or a plain date, at midnight).
QDateTime TextToDateTime(const QString& text);

/// Sets the process-wide formats: the default locale writes dates and times
/// in the program's format, so widgets showing dates agree with the database.
void InstallDateFormats();
