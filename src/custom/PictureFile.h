#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

/// Pictures for the print settings: reading a chosen file as the JPEG data
/// that is stored, and the size at which the settings windows preview it.
namespace PictureFile {

struct Picture
{
    QByteArray jpeg; ///< what is stored
    QImage image;    ///< what is shown
};

/// Reads @p path: a JPEG file is kept byte for byte; a PNG, BMP or GIF file
/// is converted to JPEG (transparent parts become white). Anything else, or
/// a file that cannot be decoded, gives nullopt and a message in @p error.
std::optional<Picture> ReadFile(const QString& path, QString* error);

/// Decodes stored JPEG data; nullopt when it is no readable JPEG image.
std::optional<Picture> FromJpeg(const QByteArray& jpeg);

/// @p image as JPEG data (high quality, on white).
QByteArray ToJpeg(const QImage& image);

/// The preview size: the picture's height up to 200 pixels, the width in
/// proportion, rounded to the nearest pixel (a half to the even one).
QSize PreviewSize(const QSize& picture);

} // namespace PictureFile
