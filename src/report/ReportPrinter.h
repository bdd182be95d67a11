#pragma once

#include "report/LaidOut.h"

#include <QString>

#include <functional>
#include <memory>

class QPrinter;

namespace report {

/// Whether a print job gets the printer's stored correction (PrinterCalibration.h):
/// every job does, except the test page that measures it.
enum class Correction
{
    Apply,
    Ignore
};

/// Sends every page to @p printer, each page at its own paper size, through
/// the same painter as the preview and PDF, moved and scaled by the
/// printer's stored correction. False with @p error when the printer cannot
/// be painted on.
bool printReport(const LaidOutReport& report, QPrinter* printer, QString* error,
                 Correction correction = Correction::Apply);

/// Where a print job on @p printer goes: the printer's name, or the file of
/// a printer that writes PDF.
QString printTarget(const QPrinter& printer);

/// The printer a print job goes to: the system's default printer, or null
/// with @p error ("未找到打印机…") when none is installed.
std::unique_ptr<QPrinter> defaultPrinter(QString* error);

/// The printer called @p name (the factory's when one is set, as for
/// defaultPrinter()); the default printer for no name; null with @p error
/// when there is none of that name.
std::unique_ptr<QPrinter> namedPrinter(const QString& name, QString* error);

/// A seam for tests (no physical printer here): while set, defaultPrinter()
/// returns what the factory makes, e.g. a printer writing a PDF file.
void setPrinterFactory(std::function<std::unique_ptr<QPrinter>()> factory);

} // namespace report
