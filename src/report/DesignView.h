#pragma once

#include "LaidOut.h"
#include "ReportTemplate.h"

/// How a designer shows a template's objects: through the same items and the
/// same painter as the printed page, with the template's own texts in place
/// of evaluated data.
namespace report {

/// @p object styled as the layout styles it (box, frame, fill, font,
/// alignment, line direction, shape, bar type), its content left empty.
/// Coordinates are relative to the object's band.
LaidOutItem styledItem(const ReportObject& object, const ReportFont& parentFont);

/// What a designer draws for @p object, relative to its band: memo text as
/// written (a field binding shows as [set."field"]), inline pictures, a
/// picture bound to a field shows @p boundPicture (an image file) when
/// given, barcodes their design text or a sample. A picture without an
/// image and an object the engine does not know show as a labelled dashed
/// box, so that nothing on the page is invisible.
LaidOutItem designItem(const ReportObject& object, const ReportFont& parentFont,
                       const QByteArray& boundPicture = {});

/// The label of an object in the designer: "[set."field"]", "图片 s.Logo",
/// "TfrxRichView Rich1" …
QString designLabel(const ReportObject& object);

} // namespace report
