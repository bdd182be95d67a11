#pragma once

#include "report/ReportTemplate.h"

#include <QString>

#include <optional>

/// Template files as the designer opens and saves them.
namespace designer {

struct OpenedTemplate
{
    report::ReportTemplate report;
    bool isNew = false;    ///< the file did not exist: a new report, saved under its name
    bool readOnly = false; ///< the file (or its folder) cannot be written: only "Save As"
    QString warnings;      ///< what the reader read with a substitute, one per line
};

/// Opens @p path; a missing file gives a new report. nullopt with @p error
/// when the file cannot be read or is not a template.
std::optional<OpenedTemplate> openTemplate(const QString& path, QString* error);

/// Whether @p path can be saved to: an existing file must be writable (and
/// not marked read-only), a new one needs a writable folder.
bool canWrite(const QString& path);

/// Saves through the engine's writer, never leaving half a file: the text is
/// written and read back in memory, then to a temporary file beside @p path
/// that replaces it in one step; the file it replaces is kept as
/// "<path>.bak". False with @p error (the file on disk unchanged) when any
/// step fails.
bool saveTemplate(const QString& path, const report::ReportTemplate& report, QString* error);

} // namespace designer
