#pragma once

#include "LaidOut.h"

class QPainter;

namespace report {

/// Paints one laid-out page. The painter's coordinates must be page pixels at
/// 96 dpi (scale it by device dpi / 96 first); preview, printer, PDF and PNG
/// all go through here.
void paintPage(QPainter* painter, const LaidOutPage& page, QStringList* warnings = nullptr);

/// Writes all pages to a PDF file, each page at its own paper size.
bool renderToPdf(const LaidOutReport& report, const QString& path, QString* error);

/// Writes one page as a PNG picture at @p dpi.
bool renderToPng(const LaidOutPage& page, const QString& path, int dpi, QString* error);

}  // namespace report
