#pragma once

#include "ReportTemplate.h"

#include <QByteArray>
#include <QList>
#include <QString>

/// The few Delphi property streams that .fr3 files carry as hex text
/// (`PropData` on the root, `Picture.PropData` on pictures).
namespace report::delphi {

/// Hex text to bytes; false for odd length or a character that is not a hex digit.
bool fromHex(const QString& hex, QByteArray* bytes);

/// The data sets listed by a root `PropData` stream ("Datasets" property, each
/// item a string ` DataSet="x" DataSetName="y"`). Malformed streams give what was read.
QList<DataSetRef> dataSetsFromStream(const QByteArray& stream);

/// The image file inside a `Picture.PropData` stream (JPEG, PNG, BMP, GIF; a
/// TBitmap payload becomes a BMP file); empty when none is recognised.
QByteArray imageFromPictureStream(const QByteArray& stream);

/// Wraps an image file as a `Picture.PropData` stream (the inverse of the above).
QByteArray pictureStreamFromImage(const QByteArray& image);

}  // namespace report::delphi
