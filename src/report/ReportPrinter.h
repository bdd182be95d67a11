#pragma once

#include "report/LaidOut.h"

#include <QString>

#include <functional>
#include <memory>

class QPrinter;

namespace report {

/// Sends every page to @p printer, each page at its own paper size, through
/// the same painter as the preview and PDF. False with @p error when the
/// printer cannot be painted on.
bool printReport(const LaidOutReport& report, QPrinter* printer, QString* error);

/// Where a print job on @p printer goes: the printer's name, or the file of
/// a printer that writes PDF.
QString printTarget(const QPrinter& printer);

/// The printer a print job goes to: the system's default printer, or null
/// with @p error ("未找到打印机…") when none is installed.
std::unique_ptr<QPrinter> defaultPrinter(QString* error);

/// A seam for tests (no physical printer here): while set, defaultPrinter()
/// returns what the factory makes, e.g. a printer writing a PDF file.
void setPrinterFactory(std::function<std::unique_ptr<QPrinter>()> factory);

} // namespace report
