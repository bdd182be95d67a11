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

/// Reads the scheme (first row) on @p db: false with @p error when the
/// query fails or the table has no row.
bool ReadNumberingScheme(QSqlDatabase db, NumberingScheme* scheme, QString* error);

/// The statement that locks the numbering rows for the rest of the
/// transaction on a server (other desks' saves wait for it to end); on the
/// SQLite file the write transaction already holds the whole file.
QString LockNumberingStatement();

/// preCustom + (date as "yyMMdd" when preDate) + beginNum.
QString ComposeReceiptNo(const NumberingScheme& scheme, const QDate& date);

/// The next number from the stored scheme and today's date; "" with the
/// reason in @p error when the scheme cannot be read (no row, a failed
/// query).
QString NewReceiptNo(QString* error = nullptr);

/// The stored counter text; "" with the reason in @p error when there is no
/// row or the query fails.
QString ReadBeginNum(QString* error = nullptr);

/// The counter plus one, keeping its width: "001" → "002", "999" → "1000",
/// "2147483647" → "2147483648". nullopt when the text is empty or not all
/// digits 0-9.
std::optional<QString> NextCounter(const QString& counter);

/// Advances the stored counter, @p scheme as read in the caller's
/// transaction on @p db, by one; false with @p error for a missing row or a
/// counter that is not digits.
bool AdvanceReceiptNo(QSqlDatabase db, const NumberingScheme& scheme, QString* error);

/// Stores the scheme in every row of tb_ReceiptNO (inserting the row when
/// the table has none); false with @p error when that fails.
bool SaveNumberingScheme(const NumberingScheme& scheme, QString* error);
