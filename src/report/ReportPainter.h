#pragma once

#include "LaidOut.h"

class QPainter;

namespace report {

/// Where a page goes: the screen shows a background picture that is only
/// visible, paper (printer, PDF, PNG) gets it only when it is printable.
enum class PageOutput
{
    Paper,
    Screen
};

/// Paints one laid-out page. The painter's coordinates must be page pixels at
/// 96 dpi (scale it by device dpi / 96 first); preview, designer, printer,
/// PDF and PNG all go through here.
void paintPage(QPainter* painter, const LaidOutPage& page, QStringList* warnings = nullptr,
               PageOutput output = PageOutput::Paper);

/// Paints one item as paintPage() does (the designer draws objects one by one).
void paintItem(QPainter* painter, const LaidOutItem& item, QStringList* warnings = nullptr);

/// Writes all pages to a PDF file, each page at its own paper size.
bool renderToPdf(const LaidOutReport& report, const QString& path, QString* error);

/// Writes one page as a PNG picture at @p dpi.
bool renderToPng(const LaidOutPage& page, const QString& path, int dpi, QString* error);

}  // namespace report
