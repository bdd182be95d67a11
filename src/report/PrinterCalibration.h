#pragma once

#include "LaidOut.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

/// Pre-printed forms (boxes, lines, a seal area bought ready-printed) need
/// the values to land in their boxes, and printers do not all put a page in
/// the same place. Each printer gets a correction, kept in the settings and
/// applied to every print job sent to it: the page is scaled about the
/// paper's top left corner, then moved.
namespace report {

struct PrinterCalibration
{
    double offsetXMm = 0; ///< to the right; negative moves left
    double offsetYMm = 0; ///< downwards; negative moves up
    double scalePercent = 100;

    bool isIdentity() const { return offsetXMm == 0 && offsetYMm == 0 && scalePercent == 100; }
    bool operator==(const PrinterCalibration&) const = default;
};

/// Accepted ranges: offsets within ±MaxOffsetMm, scale within the two limits.
constexpr double MaxOffsetMm = 100;
constexpr double MinScalePercent = 50;
constexpr double MaxScalePercent = 200;

/// The stored correction of a printer (Config.ini, section
/// "PrinterCalibration", one entry per printer name); none stored, or a
/// stored one out of range, is no correction.
PrinterCalibration printerCalibration(const QString& printerName);

/// Stores the correction of a printer; no correction removes nothing but
/// stores the identity. False with @p error when out of range or not written.
bool setPrinterCalibration(const QString& printerName, const PrinterCalibration& calibration, QString* error);

/// The two crosshairs of the test page, in mm from the paper's top left
/// corner: A near the top left, B near the bottom right.
QPointF calibrationMarkA(const QSizeF& paperMm);
QPointF calibrationMarkB(const QSizeF& paperMm);

/// The test page: a millimetre grid with numbered centimetre lines and the
/// two crosshairs, on paper of @p paperMm.
LaidOutPage calibrationPage(const QSizeF& paperMm);

/// The correction that puts the crosshairs where they belong, from where
/// they were measured on a test page printed without correction. The scale
/// comes from the distance between the two marks, the offsets then from
/// mark A. nullopt with @p error when the marks coincide or the result is
/// out of range.
std::optional<PrinterCalibration> calibrationFromMarks(const QSizeF& paperMm, const QPointF& measuredA,
                                                       const QPointF& measuredB, QString* error);

} // namespace report
