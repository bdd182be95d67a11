#pragma once

#include "core/RowSet.h"
#include "report/LaidOut.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

/// A template laid out with its data, ready for the preview, a printer or a
/// PDF file; what the template asked for and could not get is in warnings.
struct PreparedReport
{
    report::LaidOutReport pages;
    QStringList warnings;
};

/// Reads the template file and lays it out with @p sets. nullopt with
/// @p error for a missing or empty file ("…不存在" naming it) and for a file
/// that cannot be read (the reader's reason, with line and column).
std::optional<PreparedReport> PrepareReport(const QString& templateFile, const QList<RowSet>& sets,
                                            QString* error);

/// The data sets a template file names and the fields it uses of each
/// ("ds."field"" in expressions, DataSetName with DataField on objects).
QHash<QString, QStringList> ReferencedFields(const QString& templateFile);
