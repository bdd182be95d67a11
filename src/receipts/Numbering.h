#pragma once

#include "receipts/ReceiptNoFormat.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

/// The receipt numbering scheme kept in tb_ReceiptNO (ReceiptNoFormat.h
/// says how its numbers are written). The table holds one row; reading
/// takes the first, writing changes all.

/// The documents numbered from a scheme of their own: receipts
/// (tb_ReceiptNO) and refund slips (tb_RefundNO, prefix "TF" at first).
/// Both schemes have the same shape and write numbers alike.
enum class NumberSeries
{
    Receipts,
    Refunds,
};

/// Reads the scheme (first row) of @p series on @p db: false with @p error
/// when the query fails or the table has no row.
bool ReadNumberingScheme(QSqlDatabase db, NumberingScheme* scheme, QString* error,
                         NumberSeries series = NumberSeries::Receipts);

/// The statement that locks the numbering rows of @p series for the rest
/// of the transaction on a server (other desks' saves wait for it to end);
/// on the SQLite file the write transaction already holds the whole file.
QString LockNumberingStatement(NumberSeries series = NumberSeries::Receipts);

/// The next number from the stored scheme and today's date (the program's
/// clock); "" with the reason in @p error when the scheme cannot be read
/// (no row, a failed query).
QString NewReceiptNo(QString* error = nullptr);

/// The stored counter text; "" with the reason in @p error when there is no
/// row or the query fails.
QString ReadBeginNum(QString* error = nullptr);

/// Advances the stored counter of @p series, @p scheme as read in the
/// caller's transaction on @p db, by one; false with @p error for a missing
/// row or a counter that is not digits.
bool AdvanceReceiptNo(QSqlDatabase db, const NumberingScheme& scheme, QString* error,
                      NumberSeries series = NumberSeries::Receipts);

/// Stores the scheme in every row of tb_ReceiptNO (inserting the row when
/// the table has none), as it is: for setting up a database. False with
/// @p error when that fails.
bool SaveNumberingScheme(const NumberingScheme& scheme, QString* error);

/// What the numbering dialog changed; the parts left unset stay as stored.
struct NumberingChange
{
    std::optional<QString> preCustom;
    std::optional<bool> preDate;
    std::optional<QString> beginNum;
};

struct NumberingSaved
{
    bool ok = false;
    bool refused = false;   ///< the change was refused (error says why); nothing went wrong
    NumberingScheme scheme; ///< as stored now (when ok)
    QString error;
};

/// Applies @p change to the scheme as it is stored now, read again under
/// the lock that new receipts take their numbers under (so a counter
/// advanced by another desk since the dialog showed it stays, unless the
/// counter itself is changed). Only the parts in @p change are written.
/// Refused: a counter that is not digits, and a scheme whose next number
/// today is already stored, naming that number.
NumberingSaved ChangeNumberingScheme(const NumberingChange& change);
