/*
 * Keeps one print correction per printer in the config INI and builds and reads back the test page
 * used to measure it. Each correction is stored as the text "x;y;scale" under a key made from the
 * printer name. Reading tries the current key first and then the older, fully percent-encoded key;
 * writing uses only the current key. The test page is a list of laid-out items whose millimetre
 * positions are multiplied by PixelsPerMm. calibrationFromMarks turns the measured crosshair
 * positions into a scale and offsets, rounded as they are stored, and rejects results outside the
 * accepted ranges.
 */
#include "PrinterCalibration.h"

#include "data/ProgramFolder.h"
#include "data/Settings.h"

#include <QLineF>
#include <QUrl>

#include <cmath>

namespace report {

namespace {

const QString kSection = QStringLiteral("PrinterCalibration");
// The distance of mark A from the left and top edges, and of mark B (before flooring) from the
// right and bottom edges.
constexpr double MarkInsetMm = 20;

/// The entry of a printer: its name as the user knows it ("(默认)" for the
/// system's default printer), with only what the INI file would read
/// otherwise written as %XX: "%", "=", line breaks, and a ";" or "[" or
/// blank at the start or a blank at the end.
QString keyOf(const QString& printerName)
{
    const QString name = printerName.isEmpty() ? QStringLiteral("(默认)") : printerName;
    QString key;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Blanks are escaped only at the first or last character, so "HP 1020" keeps its inner
        // blank while " HP" becomes "%20HP".
        const bool edge = i == 0 || i == name.size() - 1;
        const bool marks = c == QLatin1Char('%') || c == QLatin1Char('=') || c.unicode() < 0x20 ||
                           (i == 0 && (c == QLatin1Char(';') || c == QLatin1Char('['))) ||
                           (edge && c.isSpace());
        // Each escape is "%" plus two uppercase hex digits, so "=" (0x3D) becomes "%3D". A
        // character at 0x80 or above is always kept as it is.
        if (marks && c.unicode() < 0x80)
            key += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            key += c;
    }
    return key;
}

/// The entry an earlier version wrote: the name percent-encoded throughout.
QString encodedKeyOf(const QString& printerName)
{
    // Also encodes "=", "[", "]", ";" and "#", together with everything outside the unreserved
    // ASCII set. A non-ASCII name becomes its percent-encoded UTF-8 bytes.
    return QString::fromLatin1(QUrl::toPercentEncoding(
        printerName.isEmpty() ? QStringLiteral("(默认)") : printerName, QByteArray(), "=[];#"));
}

// The bounds are inclusive, so an offset of exactly ±100 mm and a scale of exactly 50% or 200%
// pass. NaN and infinity fail the isfinite tests.
bool inRange(const PrinterCalibration& c)
{
    return std::isfinite(c.offsetXMm) && std::isfinite(c.offsetYMm) && std::isfinite(c.scalePercent) &&
           std::abs(c.offsetXMm) <= MaxOffsetMm && std::abs(c.offsetYMm) <= MaxOffsetMm &&
           c.scalePercent >= MinScalePercent && c.scalePercent <= MaxScalePercent;
}

// Endpoints are given in mm. The rect keeps from as its top left and to as its bottom right
// without normalising. typ 1 tells drawLine in ReportPainter.cpp to draw vertically using only the
// rect's height; any other typ draws horizontally using only its width.
LaidOutItem line(const QPointF& from, const QPointF& to, double width, qint64 color)
{
    LaidOutItem item;
    item.kind = LaidOutItem::Line;
    item.rect = QRectF(from * PixelsPerMm, to * PixelsPerMm);
    item.frame.typ = from.x() == to.x() ? 1 : 4;
    item.frame.width = width;
    item.frame.color = color;
    return item;
}

// With wordWrap off, a text longer than its box stays on one line.
LaidOutItem label(const QRectF& mm, const QString& text, HAlign align = HAlign::Left)
{
    LaidOutItem item;
    item.kind = LaidOutItem::Text;
    item.rect = QRectF(mm.topLeft() * PixelsPerMm, mm.size() * PixelsPerMm);
    item.text = text;
    item.font.height = -11;
    item.hAlign = align;
    item.wordWrap = false;
    return item;
}

/// A crosshair with its name and place written beside it, towards the middle of the paper.
void addCross(LaidOutPage* page, const QPointF& at, const QString& name, bool labelLeft)
{
    constexpr qint64 Red = 255;
    // Each arm reaches 8 mm from the centre, so each stroke is 16 mm long.
    page->items << line(at - QPointF(8, 0), at + QPointF(8, 0), 0.5, Red)
                << line(at - QPointF(0, 8), at + QPointF(0, 8), 0.5, Red);
    LaidOutItem ring;
    ring.kind = LaidOutItem::Shape;
    ring.shape = ShapeKind::Ellipse;
    ring.rect = QRectF((at - QPointF(3, 3)) * PixelsPerMm, QSizeF(6, 6) * PixelsPerMm);
    // Any nonzero typ makes drawShape stroke the ellipse outline with the frame pen.
    ring.frame.typ = 15;
    ring.frame.width = 0.5;
    ring.frame.color = Red;
    // The 60 × 5 mm box starts 2 mm right of and below the centre, or with labelLeft ends 2 mm
    // left of it (−62 + 60). On A4, B at (190, 277) gets a box spanning x 128–188, right-aligned
    // so the text ends next to the cross.
    const QRectF box(at + (labelLeft ? QPointF(-62, 2) : QPointF(2, 2)), QSizeF(60, 5));
    page->items << ring
                << label(box, QStringLiteral("%1 (%2 mm, %3 mm)").arg(name).arg(at.x()).arg(at.y()),
                         labelLeft ? HAlign::Right : HAlign::Left);
}

} // namespace

PrinterCalibration printerCalibration(const QString& printerName)
{
    // The current key wins. The older key is consulted only when the current entry is empty, so a
    // correction saved again replaces an old one as soon as it is written.
    QString stored = ReadIniString(kSection, keyOf(printerName), QString(), kConfigIni);
    if (stored.isEmpty())
        stored = ReadIniString(kSection, encodedKeyOf(printerName), QString(), kConfigIni);
    // Exactly three parts are required, such as "-2.44;-2.03;102". Empty text or any other count
    // yields the identity correction.
    const QStringList parts = stored.split(QLatin1Char(';'));
    if (parts.size() != 3)
        return {};
    bool ok[3] = {};
    const PrinterCalibration c{parts[0].toDouble(&ok[0]), parts[1].toDouble(&ok[1]),
                               parts[2].toDouble(&ok[2])};
    // A part that fails to parse, or any value out of range, yields the identity correction as a
    // whole, never a partial one.
    return ok[0] && ok[1] && ok[2] && inRange(c) ? c : PrinterCalibration{};
}

bool setPrinterCalibration(const QString& printerName, const PrinterCalibration& c, QString* error)
{
    if (!inRange(c)) {
        *error = QStringLiteral("偏移须在 ±%1 mm 之内，缩放须在 %2% 到 %3% 之间。")
                     .arg(MaxOffsetMm)
                     .arg(MinScalePercent)
                     .arg(MaxScalePercent);
        return false;
    }
    const QString value = QStringLiteral("%1;%2;%3").arg(c.offsetXMm).arg(c.offsetYMm).arg(c.scalePercent);
    if (!WriteIniString(kSection, keyOf(printerName), value, kConfigIni)) {
        *error = QStringLiteral("无法写入设置文件：") + IniPath(kConfigIni);
        return false;
    }
    return true;
}

QPointF calibrationMarkA(const QSizeF&)
{
    // Mark A is the same on every paper size.
    return {MarkInsetMm, MarkInsetMm};
}

QPointF calibrationMarkB(const QSizeF& paperMm)
{
    // Flooring to whole millimetres keeps B on a numbered grid position. A4 (210 × 297) gives
    // (190, 277); 215.9 × 279.4 gives (195, 259).
    return {std::floor(paperMm.width() - MarkInsetMm), std::floor(paperMm.height() - MarkInsetMm)};
}

LaidOutPage calibrationPage(const QSizeF& paperMm)
{
    constexpr qint64 Light = 13421772; // $CCCCCC
    constexpr qint64 Dark = 6710886;   // $666666
    LaidOutPage page;
    page.size = paperMm * PixelsPerMm;
    // A line every 5 mm, up to and including int(width), so on 210 mm paper one line lies on the
    // right edge. Multiples of 10 are thicker, darker and numbered, except 0.
    for (int x = 0; x <= int(paperMm.width()); x += 5) {
        page.items << line(QPointF(x, 0), QPointF(x, paperMm.height()), x % 10 ? 0.3 : 0.6,
                           x % 10 ? Light : Dark);
        if (x % 10 == 0 && x > 0)
            page.items << label(QRectF(x + 0.5, 1, 12, 4), QString::number(x));
    }
    for (int y = 0; y <= int(paperMm.height()); y += 5) {
        page.items << line(QPointF(0, y), QPointF(paperMm.width(), y), y % 10 ? 0.3 : 0.6,
                           y % 10 ? Light : Dark);
        if (y % 10 == 0 && y > 0)
            page.items << label(QRectF(0.5, y + 0.5, 12, 4), QString::number(y));
    }
    addCross(&page, calibrationMarkA(paperMm), QStringLiteral("A"), false);
    addCross(&page, calibrationMarkB(paperMm), QStringLiteral("B"), true);
    // The instruction line sits 30 mm from each side and 40 mm down, clear of mark A's label.
    page.items << label(
        QRectF(30, 40, paperMm.width() - 60, 5),
        QStringLiteral("打印机校准测试页：量出十字 A、B 的中心离纸张左边、上边各多少毫米，填入校准窗口。"));
    return page;
}

std::optional<PrinterCalibration> calibrationFromMarks(const QSizeF& paperMm, const QPointF& measuredA,
                                                       const QPointF& measuredB, QString* error)
{
    const QPointF a = calibrationMarkA(paperMm);
    const QPointF b = calibrationMarkB(paperMm);
    const double measured = QLineF(measuredA, measuredB).length();
    // Measured points less than 1 mm apart count as coinciding, which also keeps the division
    // below away from zero.
    if (measured < 1) {
        *error = QStringLiteral("十字 A 和 B 的位置不能相同。");
        return std::nullopt;
    }
    // The printer puts a designed point p at p * k + shift; printing p * s + o
    // with s = 1 / k and o = a - measuredA * s cancels both.
    const double s = QLineF(a, b).length() / measured;
    PrinterCalibration c;
    c.scalePercent = std::round(s * 1000) / 10;
    // The offsets use the rounded scale, the one that will be stored and applied, so mark A lands
    // exactly in place. With measuredA = (22.0, 21.6) and scale 1.02: x = 20 − 22.44 = −2.44, and
    // y = 20 − 22.032, which rounds to −2.03.
    const double rounded = c.scalePercent / 100;
    c.offsetXMm = std::round((a.x() - measuredA.x() * rounded) * 100) / 100;
    c.offsetYMm = std::round((a.y() - measuredA.y() * rounded) * 100) / 100;
    // This catches numbers that cannot describe a real printer, such as positions entered in
    // centimetres, which would give a scale near 1000%.
    if (!inRange(c)) {
        *error = QStringLiteral(
                     "量得的位置离设计位置太远（偏移超过 %1 mm 或缩放超出 %2%–%3%），请检查填入的数字。")
                     .arg(MaxOffsetMm)
                     .arg(MinScalePercent)
                     .arg(MaxScalePercent);
        return std::nullopt;
    }
    return c;
}

} // namespace report
