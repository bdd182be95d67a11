/*
 * Reads picture files and bytes into a Picture that pairs JPEG bytes with their decoded image.
 * Every successful path ends in FromJpeg. JPEG input keeps its own bytes, while PNG, BMP and GIF
 * are decoded, flattened onto white and re-encoded as JPEG first. Decoding goes through decode,
 * which reads the header's size before any pixels. PreviewSize gives a size at most 200 pixels
 * high with the picture's proportions.
 */
#include "custom/PictureFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace PictureFile {

namespace {

// Files above 64 MiB are refused before being read, and pictures with either side above 10000
// pixels are refused before decoding.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
constexpr int kMaxSide = 10000;

/// Decodes @p data of the named format with a bound on the picture's size,
/// so a crafted header cannot ask for gigabytes.
QImage decode(const QByteArray& data, const QByteArray& format)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    // An unknown size, when the header cannot be read, also gives a null image, which callers
    // treat as a corrupt picture.
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide)
        return {};
    return reader.read();
}

QByteArray sniffFormat(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // The format is judged from the bytes themselves, not from a file name, and is lowercased so
    // that comparisons with "jpeg" or "png" hold.
    return QImageReader::imageFormat(&buffer).toLower();
}

} // namespace

std::optional<Picture> FromJpeg(const QByteArray& jpeg)
{
    // Bytes that are not a JPEG are refused, even when another format could decode them.
    if (sniffFormat(jpeg) != "jpeg")
        return std::nullopt;
    const QImage image = decode(jpeg, "jpeg");
    if (image.isNull())
        return std::nullopt;
    return Picture{jpeg, image};
}

QByteArray ToJpeg(const QImage& image)
{
    // Drawing onto an opaque white image turns transparent areas white, since the JPEG written
    // below has no alpha.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    flat.save(&buffer, "JPEG", 95);
    return out;
}

std::optional<Picture> ReadFile(const QString& path, QString* error)
{
    QFile file(path);
    if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("图片无法读取");
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    const QByteArray format = sniffFormat(data);
    if (format == "jpeg") {
        if (std::optional<Picture> p = FromJpeg(data))
            return p;
    } else if (format == "png" || format == "bmp" || format == "gif") {
        const QImage image = decode(data, format);
        if (!image.isNull()) {
            // Re-encoded so that the stored bytes are always JPEG; if the encoded result fails
            // FromJpeg, the corrupt-picture message below is reported.
            const QByteArray jpeg = ToJpeg(image);
            if (std::optional<Picture> p = FromJpeg(jpeg))
                return p;
        }
    } else {
        *error = QStringLiteral("只能使用 JPEG、PNG、BMP 或 GIF 图片");
        return std::nullopt;
    }
    *error = QStringLiteral("图片已损坏，无法读取");
    return std::nullopt;
}

QSize PreviewSize(const QSize& picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return {};
    // Pictures up to 200 pixels high keep their size, and taller ones are scaled to 200. For
    // 303×400: 60600 / 400 = 151 remainder 200, exactly half, and 151 is odd, so the width becomes
    // 152.
    const qint64 height = qMin(picture.height(), 200);
    // width × height ÷ picture height, rounded half to even, in integers.
    const qint64 num = qint64(picture.width()) * height;
    const qint64 den = picture.height();
    qint64 width = num / den;
    const qint64 twice = 2 * (num % den);
    if (twice > den || (twice == den && width % 2 == 1))
        ++width;
    return QSize(int(width), int(height));
}

} // namespace PictureFile
