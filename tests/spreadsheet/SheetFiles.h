#pragma once

#include "spreadsheet/WorkbookWriter.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

/// Workbook files for the reader tests, written by the program's own
/// writers or put together record by record.
namespace SheetFiles {

bool WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

/// A workbook of one sheet (more when the rows overflow it) by the program's writer.
bool WriteWorkbook(const QString& path, Sheet::Format format, const QList<Sheet::Row>& rows);

/// The workbook stream of a .xls file the program's writer made.
QByteArray WorkbookStream(const QByteArray& file);
/// A workbook stream in a compound file of the writer's layout.
QByteArray Wrap(const QByteArray& stream);
/// The same stream kept in the compound file's mini stream (under 4096 bytes).
QByteArray InMiniStream(const QByteArray& stream);
/// The stream with a FILEPASS record, as Excel writes a workbook with a password.
QByteArray WithPassword(QByteArray stream);

using Record = QPair<quint16, QByteArray>;
/// A .xls file: globals (BOF, @p globals, one BOUNDSHEET, EOF) and one
/// worksheet of @p sheet records.
QByteArray HandMadeXls(const QList<Record>& globals, const QList<Record>& sheet);

/// A ZIP package of @p parts (name, content), deflated.
QByteArray ZipPackage(const QList<QPair<QString, QByteArray>>& parts);

/// The folder of the workbooks from the wild that the project carries
/// (tests/fixtures: xls/ and xls-damaged/).
QString FixturesFolder();

} // namespace SheetFiles
