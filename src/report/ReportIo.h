#pragma once

#include "ReportTemplate.h"

class QIODevice;

namespace report {

/// Largest template file read (bytes).
constexpr qint64 MaxTemplateBytes = 100 * 1024 * 1024;

/// Reads a .fr3 template. On failure returns false and @p errors says why, with
/// line and column. On success @p errors (when given) lists what was read with
/// a substitute (an unreadable number, an unknown enumeration value), one per line.
bool load(QIODevice* device, ReportTemplate* report, QString* errors);

/// Writes @p report as .fr3 (UTF-8, dot decimals, attributes at their default omitted,
/// attributes and elements the reader did not understand written back as read).
bool save(QIODevice* device, const ReportTemplate& report, QString* error);

}  // namespace report
