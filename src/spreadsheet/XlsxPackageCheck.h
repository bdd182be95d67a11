#pragma once

#include <QString>

namespace Sheet::Detail {

/// Reads a written .xlsx package back and checks that it is whole: every
/// XML part inflates to its recorded size and checksum and ends with the
/// closing tag of its root element. libxlsxwriter builds the parts in
/// temporary files without checking those writes, so on a full disk it
/// reports success for a package whose sheets are cut off; this check turns
/// that into an error before the package replaces anything.
/// Returns false with @p reason when the package is damaged.
bool CheckXlsxPackage(const QString& path, QString* reason);

} // namespace Sheet::Detail
