#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

/// The receipt numbering scheme kept in tb_ReceiptNO: custom prefix, an
/// optional "yyMMdd" date part and a counter of digits that keeps its width.
/// The table holds one row; reading takes the first, writing changes all.

struct NumberingScheme
{
    QString preCustom;
    bool preDate = true;
    QString beginNum;
};

/// Reads the scheme (first row); nullopt when there is no row (reported with
/// an error box) or the query failed (reported by GetQuery).
std::optional<NumberingScheme> ReadNumberingScheme();

/// The same on @p db without message boxes: false with @p error when the
/// query fails or the table has no row.
bool ReadNumberingScheme(QSqlDatabase db, NumberingScheme* scheme, QString* error);

/// preCustom + (date as "yyMMdd" when preDate) + beginNum.
QString ComposeReceiptNo(const NumberingScheme& scheme, const QDate& date);

/// The next number from the stored scheme and today's date; "" when there
/// is no scheme (reported).
QString NewReceiptNo();

/// The stored counter text ("" when there is no row).
QString ReadBeginNum();

/// The counter plus one, keeping its width: "001" → "002", "999" → "1000",
/// "2147483647" → "2147483648". nullopt when the text is empty or not all
/// digits 0-9.
std::optional<QString> NextCounter(const QString& counter);

/// Advances the stored counter by one. Reports a missing row or a counter
/// that is not digits with a clear error box and returns false.
bool AdvanceReceiptNo();

/// The same inside the caller's transaction on @p db; returns false with
/// @p error instead of reporting.
bool AdvanceReceiptNo(QSqlDatabase db, QString* error);

/// Stores the scheme in every row of tb_ReceiptNO (inserting the row when
/// the table has none). Failures are reported; returns false then.
bool SaveNumberingScheme(const NumberingScheme& scheme);
