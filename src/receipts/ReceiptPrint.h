#pragma once

#include "core/RowSet.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QHash>
#include <QStringList>

/// What printing a receipt reads and writes; silent, like every store.
namespace ReceiptPrint {

/// The folder of the templates, Data/Template of the program folder.
QString TemplateFolder();

/// The names of the ".fr3" files of the template folder (the ending compared
/// with letter case), without the ending, sorted by name so that a position
/// (the stored TemplateIndex) means the same file on every start.
QStringList TemplateNames();

/// The template file of a name.
QString TemplateFile(const QString& name);

/// The two row sets a receipt template binds:
/// - "s": every column of the tb_Setting row with id 1 (0 or 1 row);
/// - "d": every column of the receipt's header with each of its lines in
///   line order (one row with empty line columns when it has none; no row
///   when the receipt is not stored). Header columns keep their plain names
///   and are also named "m.<column>"; line columns likewise "d.<column>",
///   their plain names where the header has no column of that name. Three
///   more: mReceiptNo, mRemark, dRemark.
/// False with @p error when a query fails.
bool ReadPrintData(QSqlDatabase db, const QString& receiptNo, QList<RowSet>* sets, QString* error);

/// Counts one printing: PrintTimes + 1 and LastPrint = @p when. True also
/// when no row has that number (nothing to count); false with @p error when
/// the statement fails.
bool CountPrint(QSqlDatabase db, const QString& receiptNo, const QDateTime& when, QString* error);

/// Row sets that let any template lay out without a database: "s" and "d"
/// with plausible values in every field (three lines), and for every other
/// data set named in @p fieldsBySet three rows whose fields show their own
/// names.
QList<RowSet> SampleData(const QHash<QString, QStringList>& fieldsBySet);

} // namespace ReceiptPrint
