#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace report {

/// Paints the barcode of a template's barcode object into @p rect.
///
/// @p barType is the object's BarType: linear codes (bcCode128, bcCode128A/B/C,
/// bcCode39, bcCode39Extended, bcCode93, bcCode93Extended, bcCodeCodabar,
/// bcCodeEAN8, bcCodeEAN13, bcCodeEAN128A/B/C, bcCodeUPC_A, bcCodeUPC_E0/E1,
/// bcCodeUPC_Supp2/5, bcCode_2_5_interleaved, bcCode_2_5_industrial,
/// bcCode_2_5_matrix, bcCodeMSI, bcCodePostNet) and two-dimensional codes
/// (bcCodeQR, bcCodePDF417, bcCodeDataMatrix, bcCodeAztec, bcCodeMaxiCode).
/// Linear codes fill the rectangle with their text under the bars; 2D codes
/// keep square modules, centred. @p rotation is 0, 90, 180 or 270 degrees
/// counter-clockwise. The bars are painted as rectangles (sharp in PDF).
///
/// Returns false and sets @p warning (may be null) for an unknown type or
/// data the code cannot carry (a wrong EAN-13 check digit, letters in an
/// EAN); nothing is painted then.
bool paintBarcode(QPainter* painter, const QRectF& rect, const QString& barType, const QString& data,
                  int rotation, QString* warning);

/// A QR code of @p text (UTF-8; a link or any text) as a white square image
/// @p pixels wide with a quiet zone; a null image with @p error set when
/// the text is empty or too long for a QR code.
QImage makeQrImage(const QString& text, int pixels, QString* error);

} // namespace report
