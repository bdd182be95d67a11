/*
 * Turns one band of a report template into laid-out items. evaluateBand builds one item per
 * visible object through makeItem, which styles it with styledItem and then fills in its text,
 * picture or barcode data from the layout context. Text items can then widen to fit their text and
 * stretch to fit their content. shiftBelowGrown pushes the objects below a grown object down, the
 * band grows to its lowest item when it stretches, and the anchorings that need the final size run
 * last. Expression and field warnings collect in m_exprWarnings; skipped objects are reported once
 * through warnOnce.
 */
#include "LayoutEngine.h"

#include "DelphiStream.h"
#include "DesignView.h"
#include "ReportText.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace report {

namespace {

QString stripHtmlTags(const QString& text)
{
    // Removes only the opening and closing tags of bold, italic, underline, strike, subscript,
    // superscript and font (with any attributes); the text between them and any other markup stay,
    // so "<b>Total</b>" becomes "Total".
    static const QRegularExpression tags(QStringLiteral("</?(b|i|u|s|sub|sup|font\\b[^>]*)>"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    return out.remove(tags);
}

bool isZeroNumber(const QString& text)
{
    QString t = text.trimmed();
    // Commas and spaces are dropped before parsing, so "0.00" and " 0,000 " count as zero,
    // "1,000.00" does not, and text that is not a number is never zero.
    t.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && v == 0;
}

bool isImage(const QByteArray& bytes)
{
    // Decoding is the only sure test; a report repeats the same logo on every row.
    static QHash<QByteArray, bool> known;
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (const auto it = known.constFind(bytes); it != known.constEnd())
        return *it;
    // There is no eviction per entry: once it holds more than 64 images the whole cache is
    // emptied, so it never holds more than 65.
    if (known.size() > 64)
        known.clear();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Bytes count as an image only when the reader really decodes them to a non-null image.
    const bool ok = !reader.read().isNull();
    known.insert(bytes, ok);
    return ok;
}

DisplayFormat displayFormat(const ReportObject& o)
{
    DisplayFormat f;
    // Converted by integer value, so the object's format kinds and DisplayFormat::Kind must keep
    // the same order.
    f.kind = DisplayFormat::Kind(int(o.formatKind));
    f.formatStr = o.formatStr;
    f.decimalSeparator = o.decimalSeparator;
    return f;
}

bool truthy(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // A non-bool value is true unless its text is empty, "0" or "false" in any case; a null
    // QVariant is false and the text "0.0" is true.
    return !v.toString().isEmpty() && v.toString() != QLatin1String("0")
        && v.toString().compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

bool isAbove(const ReportObject& upper, const ReportObject& lower)
{
    // Widths may be negative, so both horizontal spans are normalised first.
    const double left = std::min(upper.left, upper.left + upper.width);
    const double right = std::max(upper.left, upper.left + upper.width);
    const double lowerLeft = std::min(lower.left, lower.left + lower.width);
    const double lowerRight = std::max(lower.left, lower.left + lower.width);
    // Upper is above lower when its designed bottom is at or above lower's top (0.01 tolerance)
    // and the spans overlap by more than a touching edge.
    return upper.top + upper.height <= lower.top + 0.01 && left < lowerRight && lowerLeft < right;
}

/// How far @p lower moves because of @p upper, which has moved by @p upperShift
/// and is now @p upperHeight high.
double shiftFrom(const ReportObject& upper, double upperShift, double upperHeight, const ReportObject& lower)
{
    switch (lower.shiftMode) {
    // Always passes on upper's own move plus its growth: upper moved 5 and grew from 20 to 30, so
    // lower moves 15. WhenOverlapped moves only as far as upper's new bottom passes lower's top:
    // upper top 10 + 5 + 30 = 45 against lower top 40 gives 5.
    case ShiftMode::Always: return std::max(0.0, upperShift + upperHeight - upper.height);
    case ShiftMode::WhenOverlapped: return std::max(0.0, upper.top + upperShift + upperHeight - lower.top);
    case ShiftMode::DontShift: return 0;
    }
    return 0;
}

/// Objects below an object that grew move down, each after its ShiftMode;
/// a moved object passes its own move on to the objects below it. False when
/// the band has too many objects in motion to work it out (nothing moves then).
bool shiftBelowGrown(const QList<const ReportObject*>& sources, QList<LaidOutItem>* items)
{
    QList<bool> grew(items->size());
    for (qsizetype i = 0; i < items->size(); ++i)
        grew[i] = (*items)[i].rect.height() > sources[i]->height + 0.01;
    // When nothing grew, nothing can move, so the items stay as they are.
    if (!grew.contains(true))
        return true;
    QList<qsizetype> order(items->size());  // the objects by their designed top
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps template order among objects with the same top.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return sources[a]->top < sources[b]->top;
    });
    // The work is (objects) × (movers), so the check count bounds time on bands with many objects.
    constexpr qint64 kMaxChecks = 4'000'000;
    qint64 checks = 0;
    QList<double> shift(items->size(), 0.0);
    QList<qsizetype> movers;  // grown or moved so far, in designed order
    // Going down by designed top, each upper object's shift is final before any object below it
    // reads that shift. An object takes the largest move any mover above it passes on, and it only
    // becomes a mover itself when it grew or moved.
    for (const qsizetype lower : std::as_const(order)) {
        for (const qsizetype upper : std::as_const(movers)) {
            if (++checks > kMaxChecks)
                return false;
            if (isAbove(*sources[upper], *sources[lower]))
                shift[lower] = std::max(shift[lower], shiftFrom(*sources[upper], shift[upper],
                                                                (*items)[upper].rect.height(), *sources[lower]));
        }
        if (shift[lower] > 0 || grew[lower])
            movers.append(lower);
    }
    // Shifts are applied only at the end, so isAbove compares designed positions throughout and an
    // early false return leaves every item unmoved.
    for (qsizetype i = 0; i < items->size(); ++i)
        (*items)[i].rect.translate(0, shift[i]);
    return true;
}

/// A memo whose width follows its text grows or shrinks from the side its
/// alignment leaves free.
void fitWidth(HAlign align, double width, QRectF* rect)
{
    // Normalised so that objects drawn with a negative width anchor correctly. Example: a
    // right-aligned memo at 100..200 whose text needs 60 becomes 140..200.
    const QRectF r = rect->normalized();
    switch (align) {
    case HAlign::Right:
        *rect = QRectF(r.right() - width, r.top(), width, r.height());
        break;
    case HAlign::Center:
        *rect = QRectF(r.center().x() - width / 2, r.top(), width, r.height());
        break;
    case HAlign::Left:
    case HAlign::Block:
        *rect = QRectF(r.left(), r.top(), width, r.height());
        break;
    }
}

}  // namespace

double LayoutEngine::bandWidth(const ReportBand& band) const
{
    // A band with no width of its own spans the paper's printable width: paper width minus both
    // margins, converted from mm.
    if (band.width > 0)
        return band.width;
    return (m_page->paperWidth - m_page->leftMargin - m_page->rightMargin) * PixelsPerMm;
}

double LayoutEngine::evaluateBand(const ReportBand& band, QList<LaidOutItem>* items)
{
    const bool pageBand = band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter;
    // Only non-page bands set the aggregate scope here; a page header or footer keeps whatever
    // scope was set before it.
    if (!pageBand)
        m_ctx.setPageScope(false);
    double height = band.height;
    // sources is parallel to items, index for index. The band frame is prepended only after both
    // loops that use this pairing.
    QList<const ReportObject*> sources;  // the object of each item
    for (const ReportObject& o : band.objects) {
        if (!o.visible)
            continue;
        LaidOutItem item;
        // Unsupported objects and pictures with nothing drawable get neither an item nor a source.
        if (!makeItem(o, band, &item))
            continue;
        // Width follows the text only when the text runs horizontally (rotation a multiple of
        // 180).
        if (item.kind == LaidOutItem::Text && o.autoWidth && o.rotation % 180 == 0)
            fitWidth(o.hAlign, textWidth(item), &item.rect);
        if (item.kind == LaidOutItem::Text && band.stretched && o.stretchMode != StretchMode::None) {
            const double needed = textExtent(item);
            // ActualHeight takes the text's height even when that is smaller than designed; the
            // other stretch modes only grow.
            if (o.stretchMode == StretchMode::ActualHeight || needed > item.rect.height())
                item.rect.setHeight(needed);
        }
        items->append(item);
        sources.append(&o);
    }
    if (!shiftBelowGrown(sources, items))
        warnOnce(QStringLiteral("区域 %1 的对象太多，下方的对象没有随伸展的内容下移").arg(band.name));
    // The band grows to its lowest item but never shrinks below its designed height.
    if (band.stretched) {
        for (const LaidOutItem& item : std::as_const(*items))
            height = std::max(height, item.rect.bottom());
    }
    // A few anchorings depend on the final band size.
    for (qsizetype i = 0; i < items->size(); ++i) {
        const ReportObject& o = *sources[i];
        QRectF& rect = (*items)[i].rect;
        if (o.stretchMode == StretchMode::MaxHeight && band.stretched)
            rect.setBottom(height);
        // Anchoring runs after shifting and growth, so Bottom and Client use the final height;
        // Width and Client replace any shift.
        applyAlign(o, bandWidth(band), height, &rect);
    }
    // A band with only a fill still gets a shape, with frame width 0 so no outline shows.
    if (band.frame.typ || band.fillColor != ColorNone) {
        LaidOutItem frame;
        frame.kind = LaidOutItem::Shape;
        frame.rect = QRectF(0, 0, bandWidth(band), height);
        frame.frame = band.frame;
        frame.fill = toQColor(band.fillColor, Qt::white);
        if (!band.frame.typ)
            frame.frame.width = 0;
        // Placed first, so the band's own frame and fill come before its objects in the list.
        items->prepend(frame);
    }
    return height;
}

void LayoutEngine::applyAlign(const ReportObject& o, double bw, double bh, QRectF* r) const
{
    switch (o.align) {
    case BandAlign::None:
    case BandAlign::Left: break;  // the designer already placed it
    case BandAlign::Right: r->moveLeft(bw - r->width()); break;
    case BandAlign::Center: r->moveLeft((bw - r->width()) / 2); break;
    // Stretches the object across the whole band width.
    case BandAlign::Width: r->setLeft(0); r->setWidth(bw); break;
    case BandAlign::Bottom: r->moveTop(bh - r->height()); break;
    case BandAlign::Top: r->moveTop(0); break;
    case BandAlign::Client: *r = QRectF(0, 0, bw, bh); break;
    }
}

// Copies position, frame, fill and the look of each object kind; the item's data (text, image,
// barcode data) is filled later.
LaidOutItem styledItem(const ReportObject& o, const ReportFont& parentFont)
{
    LaidOutItem item;
    item.name = o.name;
    item.rect = QRectF(o.left, o.top, o.width, o.height);
    item.frame = o.frame;
    item.fill = toQColor(o.fillColor, Qt::white);
    switch (o.kind) {
    case ObjectKind::Memo:
    case ObjectKind::SysMemo:
    case ObjectKind::Other:
        item.kind = LaidOutItem::Text;
        // With parentFont set, the memo takes the band's font.
        item.font = o.parentFont ? parentFont : o.font;
        item.textColor = toQColor(item.font.color, Qt::black);
        item.hAlign = o.hAlign;
        item.vAlign = o.vAlign;
        item.wordWrap = o.wordWrap;
        item.gapX = o.gapX;
        item.gapY = o.gapY;
        item.lineSpacing = o.lineSpacing;
        item.rotation = o.rotation;
        break;
    case ObjectKind::Picture:
        item.kind = LaidOutItem::Picture;
        item.center = o.center;
        item.stretched = o.stretched;
        item.keepAspectRatio = o.keepAspectRatio;
        break;
    case ObjectKind::Line:
        item.kind = LaidOutItem::Line;
        item.diagonal = o.diagonal;
        // An undecided line follows its longer side.
        if (!o.diagonal && o.frame.typ == 0)
            item.frame.typ = std::abs(o.width) >= std::abs(o.height) ? 4 : 1;
        break;
    case ObjectKind::Shape:
        item.kind = LaidOutItem::Shape;
        item.shape = o.shape;
        item.curve = o.curve;
        if (item.frame.typ == 0)
            item.frame.typ = 15; // a shape's outline is always drawn
        break;
    case ObjectKind::Barcode:
    case ObjectKind::Barcode2D:
        item.kind = LaidOutItem::Barcode;
        item.barType = o.barType.isEmpty() ? QStringLiteral("bcCode39") : o.barType;
        item.rotation = o.rotation;
        break;
    }
    return item;
}

// The text case of styledItem also covers Other objects, but those never get past the check below.
bool LayoutEngine::makeItem(const ReportObject& o, const ReportBand& band, LaidOutItem* item)
{
    // Unsupported objects are skipped with a single warning per message.
    if (o.kind == ObjectKind::Other) {
        warnOnce(QStringLiteral("不支持的报表对象 %1（%2）未打印").arg(o.name, o.className));
        return false;
    }
    *item = styledItem(o, band.font);
    switch (item->kind) {
    case LaidOutItem::Text:
        fillMemo(o, item);
        return true;
    case LaidOutItem::Picture:
        return fillPicture(o, item);
    case LaidOutItem::Barcode:
        // Barcode data comes from the data field if one is named, else from the expression, else
        // from the expanded text without a display format. A missing field gives empty data
        // without a warning, unlike a memo.
        if (!o.dataField.isEmpty())
            item->barData = m_ctx.field(o.dataSetName, o.dataField).value_or(QVariant()).toString();
        else if (!o.expression.isEmpty())
            item->barData = m_ctx.evaluateExpression(o.expression).toString();
        else
            item->barData = expandText(o.text, m_ctx, {}, &m_exprWarnings);
        return true;
    case LaidOutItem::Line:
    case LaidOutItem::Shape:
        return true;
    }
    return false;
}

void LayoutEngine::fillMemo(const ReportObject& o, LaidOutItem* item)
{
    const DisplayFormat format = displayFormat(o);
    QString text;
    if (!o.dataField.isEmpty()) {
        const auto value = m_ctx.field(o.dataSetName, o.dataField);
        // This warning is added each time the memo is printed, not once.
        if (!value)
            m_exprWarnings.append(QStringLiteral("数据源“%1”中没有字段“%2”").arg(o.dataSetName, o.dataField));
        text = formatValue(value.value_or(QVariant()), format);
    } else {
        text = expandText(o.text, m_ctx, format, &m_exprWarnings);
    }
    // HTML is stripped before the zero test, so "<b>0</b>" is hidden too.
    if (o.allowHtml)
        text = stripHtmlTags(text);
    if (o.hideZeros && isZeroNumber(text))
        text.clear();
    item->text = text;
    // The condition is accepted with or without its brackets. A true condition changes the font
    // colour and, when a highlight fill is set, the fill.
    if (!o.highlightCondition.trimmed().isEmpty()
        && truthy(m_ctx.evaluateExpression(bareExpression(o.highlightCondition)))) {
        item->textColor = toQColor(o.highlightFontColor, Qt::black);
        if (o.highlightFillColor != ColorNone)
            item->fill = toQColor(o.highlightFillColor, Qt::white);
    }
}

bool LayoutEngine::fillPicture(const ReportObject& o, LaidOutItem* item)
{
    QByteArray image;
    if (!o.dataField.isEmpty()) {
        const QVariant v = m_ctx.field(o.dataSetName, o.dataField).value_or(QVariant());
        image = v.toByteArray();
        // An empty field means no picture: the object is skipped without a warning.
        if (image.isEmpty())
            return false;  // no picture stored: nothing to draw
    } else {
        if (o.pictureData.isEmpty())
            return false;
        image = delphi::imageFromPictureStream(o.pictureData);
    }
    // Bytes that do not decode as an image are skipped with a single warning.
    if (image.isEmpty() || !isImage(image)) {
        warnOnce(QStringLiteral("图片 %1 的数据不是可以显示的图片，未打印").arg(o.name));
        return false;
    }
    item->image = image;
    return true;
}

}  // namespace report
