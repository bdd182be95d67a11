#pragma once

#include "report/ReportTemplate.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// The objects the designer inserts, each with a size and font a receipt
/// would give it; the caller places them.
namespace designer {

/// The mime type of a data field dragged from the data tree: "set\nfield".
inline const QString FieldMimeType = QStringLiteral("application/x-tallyquill-field");

report::ReportObject makeText(const QString& text = QStringLiteral("文本"));
/// A text bound to a field of a data set ([d."Name"]); a picture bound to it
/// for @p picture fields (the settings' logo and QR code).
report::ReportObject makeField(const report::ReportTemplate& report, const QString& dataSet,
                               const QString& field, bool picture);
/// A system text: date, page number … (@p expression with its brackets).
report::ReportObject makeSystemText(const QString& expression);
/// The pictures a template takes: image files of at most 20 MB.
constexpr qsizetype MaxPictureBytes = 20 * 1024 * 1024;
/// Whether @p imageFile is such a picture; why not in @p error.
bool isPicture(const QByteArray& imageFile, QString* error);
/// Asks for a picture file (@p title on the file dialog) and reads it; a
/// file that cannot be read or is no picture is reported. nullopt then, or
/// when the choice was cancelled.
std::optional<QByteArray> askForPicture(const QString& title);

/// A picture holding an image file; none when @p imageFile is not an image.
std::optional<report::ReportObject> makePicture(const QByteArray& imageFile, QString* error);
report::ReportObject makeLine(bool vertical = false);
report::ReportObject makeShape(report::ShapeKind shape);
report::ReportObject makeBarcode();
report::ReportObject makeQrCode();

/// The component name a template gives a data set ("d" → "frxDsData"), or
/// the usual one when the template lists none.
QString dataSetComponent(const report::ReportTemplate& report, const QString& name);

} // namespace designer
