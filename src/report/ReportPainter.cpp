/*
 * Paints laid-out pages with QPainter and drives PDF and PNG output through that same path.
 * paintPage turns on antialiasing, draws the background picture when the output calls for it, then
 * hands each item to paintItem. paintItem fills the item's rect, dispatches on its kind, and draws
 * the frame last for text, pictures and barcodes. Lines and shapes return early because they use
 * the frame as their own pen. All drawing is in page pixels at 96 dpi, so renderToPdf and
 * renderToPng first scale the painter by device dpi / 96.
 */
#include "ReportPainter.h"

#include "Barcode.h"
#include "DisplayFormat.h"
#include "Expression.h"
#include "PdfText.h"
#include "ReportText.h"

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

namespace report {

namespace {

QPen framePen(const ReportFrame& frame)
{
    QPen pen(toQColor(frame.color, Qt::black), frame.width);
    // A flat cap ends each stroke exactly at its endpoints. Qt's default square cap extends
    // strokes by half the width, which would make frame sides overshoot their corners.
    pen.setCapStyle(Qt::FlatCap);
    switch (frame.style) {
    case FrameStyle::Dash: pen.setStyle(Qt::DashLine); break;
    case FrameStyle::Dot: pen.setStyle(Qt::DotLine); break;
    case FrameStyle::DashDot: pen.setStyle(Qt::DashDotLine); break;
    case FrameStyle::DashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    case FrameStyle::Solid:
    // A Double frame uses a solid pen; drawSide draws its second line.
    case FrameStyle::Double: break;
    }
    return pen;
}

void drawSide(QPainter* p, const QLineF& line, const ReportFrame& frame, const QPointF& inward)
{
    if (frame.style != FrameStyle::Double) {
        p->drawLine(line);
        return;
    }
    // Two thin lines, the second one frame width further inside.
    const QPointF shift = inward * (frame.width * 2);
    p->drawLine(line);
    p->drawLine(line.translated(shift));
}

void drawFrame(QPainter* p, const QRectF& r, const ReportFrame& frame)
{
    // An item with no side bits, or with a width of 0 or less, gets no frame and leaves the pen
    // unchanged. typ 5, for example, draws the left and top sides.
    if (!frame.typ || frame.width <= 0)
        return;
    p->setPen(framePen(frame));
    if (frame.typ & 1) drawSide(p, QLineF(r.topLeft(), r.bottomLeft()), frame, {1, 0});
    if (frame.typ & 2) drawSide(p, QLineF(r.topRight(), r.bottomRight()), frame, {-1, 0});
    if (frame.typ & 4) drawSide(p, QLineF(r.topLeft(), r.topRight()), frame, {0, 1});
    if (frame.typ & 8) drawSide(p, QLineF(r.bottomLeft(), r.bottomRight()), frame, {0, -1});
}

void drawLine(QPainter* p, const LaidOutItem& item)
{
    p->setPen(framePen(item.frame));
    const QRectF& r = item.rect;  // not normalised: a diagonal keeps its direction
    // A diagonal runs from the top left by (width, height), so a negative width draws it
    // leftwards. A vertical line (bit 1) uses only the height, and a horizontal one uses only the
    // width.
    if (item.diagonal)
        p->drawLine(r.topLeft(), r.topLeft() + QPointF(r.width(), r.height()));
    else if (item.frame.typ & 1)
        p->drawLine(r.topLeft(), r.topLeft() + QPointF(0, r.height()));
    else
        p->drawLine(r.topLeft(), r.topLeft() + QPointF(r.width(), 0));
}

void drawShape(QPainter* p, const LaidOutItem& item)
{
    const QRectF r = item.rect.normalized();
    // A shape takes its outline from the frame whenever any side bit is set and is filled through
    // the brush. The brush is reset at the end so that later items are not filled.
    p->setPen(item.frame.typ ? framePen(item.frame) : QPen(Qt::NoPen));
    p->setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
    switch (item.shape) {
    case ShapeKind::Rectangle: p->drawRect(r); break;
    case ShapeKind::RoundRectangle: {
        // curve > 0 gives a radius of twice the curve. Otherwise the radius is a quarter of the
        // shorter side, so 80 × 40 gives 10.
        const double radius = item.curve > 0 ? item.curve * 2 : std::min(r.width(), r.height()) / 4;
        p->drawRoundedRect(r, radius, radius);
        break;
    }
    case ShapeKind::Ellipse: p->drawEllipse(r); break;
    case ShapeKind::Triangle:
        p->drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
        break;
    case ShapeKind::Diamond:
        p->drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                  QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
        break;
    // Diagonal1 rises from the bottom left to the top right, and Diagonal2 falls from the top left
    // to the bottom right.
    case ShapeKind::Diagonal1: p->drawLine(r.bottomLeft(), r.topRight()); break;
    case ShapeKind::Diagonal2: p->drawLine(r.topLeft(), r.bottomRight()); break;
    }
    p->setBrush(Qt::NoBrush);
}

void drawPicture(QPainter* p, const LaidOutItem& item)
{
    const QImage image = QImage::fromData(item.image);
    if (image.isNull())
        return;
    const QRectF r = item.rect.normalized();
    QSizeF size = image.size();  // pictures are designed at 96 dpi: one image pixel per page pixel
    // When stretched with KeepAspectRatio, the image is fitted inside r, so a 200 × 100 image in a
    // 100 × 100 box becomes 100 × 50. When not stretched, the image keeps its natural size and is
    // clipped to r.
    if (item.stretched) {
        size = item.keepAspectRatio ? QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio) : r.size();
    }
    QRectF target(r.topLeft(), size);
    if (item.center)
        target.moveCenter(r.center());
    p->save();
    // IntersectClip keeps any clip the caller already set. save() and restore() remove the added
    // clip and the hint afterwards.
    p->setClipRect(r, Qt::IntersectClip);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    p->drawImage(target, image);
    p->restore();
}

void drawBackground(QPainter* p, const LaidOutPage& page, PageOutput output)
{
    // The screen uses the visible flag and every paper output uses the printable flag, so one page
    // can show its background in the preview but not print it.
    const bool shown = output == PageOutput::Screen ? page.backgroundVisible : page.backgroundPrintable;
    if (!shown || page.background.isEmpty())
        return;
    const QImage image = QImage::fromData(page.background);
    if (image.isNull())
        return;
    p->save();
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    // The background is stretched over the whole page, whatever its aspect ratio.
    p->drawImage(QRectF(QPointF(0, 0), page.size), image);
    p->restore();
}

} // namespace

void paintItem(QPainter* p, const LaidOutItem& item, QStringList* warnings)
{
    const QRectF r = item.rect.normalized();
    // The fill goes down before the content. Shapes are left out here because drawShape fills them
    // with its brush, inside their outline.
    if (item.kind != LaidOutItem::Shape && item.fill.isValid())
        p->fillRect(r, item.fill);
    switch (item.kind) {
    case LaidOutItem::Text: drawMemoText(p, item); break;
    // These return so that drawFrame does not draw the frame a second time around a line or shape
    // that already used it as its pen.
    case LaidOutItem::Line: drawLine(p, item); return;
    case LaidOutItem::Shape: drawShape(p, item); return;
    case LaidOutItem::Picture: drawPicture(p, item); break;
    case LaidOutItem::Barcode: {
        QString warning;
        // Each distinct warning is added only once, however many barcodes fail on however many
        // pages. A null warnings list simply drops it.
        if (!paintBarcode(p, r, item.barType, item.barData, item.rotation, &warning) && warnings && !warning.isEmpty()
            && !warnings->contains(warning))
            warnings->append(warning);
        break;
    }
    }
    drawFrame(p, r, item.frame);
}

void paintPage(QPainter* painter, const LaidOutPage& page, QStringList* warnings, PageOutput output)
{
    // save() and restore() keep the render hints from leaking into the caller's painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    drawBackground(painter, page, output);
    for (const LaidOutItem& item : page.items)
        paintItem(painter, item, warnings);
    painter->restore();
}

bool renderToPdf(const LaidOutReport& report, const QString& path, QString* error)
{
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Tallyquill"));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    auto pageSize = [](const LaidOutPage& page) {
        // Converts the page's pixel size back to millimetres. ExactMatch stops Qt from snapping a
        // size that is close to a standard paper to that paper.
        return QPageSize(page.size / PixelsPerMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    };
    // The first page size must be set before begin(), which opens the first page. Each later page
    // gets its size just before newPage().
    if (!report.pages.isEmpty())
        writer.setPageSize(pageSize(report.pages.first()));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入 PDF 文件：") + QFileInfo(path).absoluteFilePath();
        return false;
    }
    // Maps 96-dpi page pixels onto the writer's resolution; at 1200 dpi the factor is 12.5.
    const double scale = writer.resolution() / 96.0;
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(pageSize(report.pages[i]));
            writer.newPage();
        }
        painter.save();
        painter.scale(scale, scale);
        paintPage(&painter, report.pages[i]);
        painter.restore();
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("无法写入 PDF 文件：") + QFileInfo(path).absoluteFilePath();
        return false;
    }
    // The PDF file is complete once end() succeeds. It is then passed, together with the report,
    // to fixPdfText, whose result becomes this function's result.
    return fixPdfText(path, report, error);
}

bool renderToPng(const LaidOutPage& page, const QString& path, int dpi, QString* error)
{
    const double scale = dpi / 96.0;
    // Every page pixel becomes dpi/96 image pixels, so 300 dpi multiplies both sides by 3.125. A
    // size that cannot be allocated gives a null image.
    QImage image((page.size * scale).toSize(), QImage::Format_RGB32);
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("页面太大，无法生成图片");
        return false;
    }
    // The image's pixels start uninitialised, so the white fill gives unpainted areas a paper
    // background.
    image.fill(Qt::white);
    // Records the resolution in the PNG: 300 dpi is 300 / 0.0254 ≈ 11811 dots per metre.
    image.setDotsPerMeterX(int(dpi / 0.0254));
    image.setDotsPerMeterY(int(dpi / 0.0254));
    QPainter painter(&image);
    painter.scale(scale, scale);
    paintPage(&painter, page);
    painter.end();
    if (!image.save(path, "PNG")) {
        if (error)
            *error = QStringLiteral("无法写入图片文件：") + path;
        return false;
    }
    return true;
}

}  // namespace report
