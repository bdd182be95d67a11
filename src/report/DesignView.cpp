/*
 * Builds what a designer draws for template objects. Box and style come from styledItem, and the
 * content comes from the template itself rather than from evaluated data. designLabel gives each
 * object a text label. designItem fills in memo text, picture bytes or barcode data. An object
 * with nothing to show becomes a grey, dashed, centred-label placeholder.
 */
#include "DesignView.h"

#include "DelphiStream.h"

namespace report {

namespace {

constexpr qint64 Grey = 8421504; // $808080

// Only the name and rect survive from the styled item. Text, alignment, font height, colour and
// frame are all replaced so that every placeholder looks the same.
LaidOutItem placeholder(const LaidOutItem& styled, const QString& label)
{
    LaidOutItem item;
    item.kind = LaidOutItem::Text;
    item.name = styled.name;
    item.rect = styled.rect;
    item.text = label;
    item.hAlign = HAlign::Center;
    item.vAlign = VAlign::Center;
    item.font.height = -11;
    item.textColor = toQColor(Grey);
    item.frame.typ = 15;
    item.frame.color = Grey;
    item.frame.style = FrameStyle::Dash;
    return item;
}

QString fieldText(const ReportObject& o)
{
    return QStringLiteral("[%1.\"%2\"]").arg(o.dataSetName, o.dataField);
}

/// Data a barcode of @p type can carry, for objects that take theirs from the data.
QString sampleBarData(const QString& type)
{
    if (type.contains(QLatin1String("EAN13"), Qt::CaseInsensitive) || type.contains(QLatin1String("UPC_A")))
        return QStringLiteral("690123456789");
    if (type.contains(QLatin1String("EAN8"), Qt::CaseInsensitive))
        return QStringLiteral("6901234");
    if (type.contains(QLatin1String("UPC_E"), Qt::CaseInsensitive))
        return QStringLiteral("0123456");
    if (type.contains(QLatin1String("Supp2")))
        return QStringLiteral("12");
    if (type.contains(QLatin1String("Supp5")))
        return QStringLiteral("12345");
    return QStringLiteral("12345678");
}

} // namespace

QString designLabel(const ReportObject& o)
{
    // "set.field" only for bound objects; unbound objects fall back to their expression or name
    // below.
    const QString binding =
        o.dataField.isEmpty() ? QString() : QStringLiteral("%1.%2").arg(o.dataSetName, o.dataField);
    switch (o.kind) {
    case ObjectKind::Memo:
    case ObjectKind::SysMemo:
        // A memo's own text wins. A bound memo with empty text shows [set."field"].
        return o.dataField.isEmpty() || !o.text.isEmpty() ? o.text : fieldText(o);
    case ObjectKind::Picture:
        return QStringLiteral("图片 %1").arg(binding.isEmpty() ? o.name : binding);
    case ObjectKind::Barcode:
    case ObjectKind::Barcode2D:
        return QStringLiteral("%1 %2").arg(o.barType, binding.isEmpty() ? o.expression : binding);
    case ObjectKind::Other:
        return QStringLiteral("%1 %2").arg(o.className, o.name);
    case ObjectKind::Line:
        return QStringLiteral("线条 %1").arg(o.name);
    case ObjectKind::Shape:
        return QStringLiteral("图形 %1").arg(o.name);
    }
    return o.name;
}

LaidOutItem designItem(const ReportObject& o, const ReportFont& parentFont, const QByteArray& boundPicture)
{
    LaidOutItem item = styledItem(o, parentFont);
    switch (o.kind) {
    case ObjectKind::Memo:
    case ObjectKind::SysMemo:
        item.text = designLabel(o);
        break;
    case ObjectKind::Picture:
        // Unbound pictures decode their inline stream, while bound ones show boundPicture. Either
        // one empty gives a placeholder.
        item.image = o.dataField.isEmpty() ? delphi::imageFromPictureStream(o.pictureData) : boundPicture;
        if (item.image.isEmpty())
            return placeholder(item, designLabel(o));
        break;
    case ObjectKind::Barcode:
    case ObjectKind::Barcode2D:
        // The object's own text is used only when it has neither a field nor an expression;
        // otherwise a sample that fits the type keeps the barcode drawable.
        item.barData = o.dataField.isEmpty() && o.expression.isEmpty() && !o.text.isEmpty()
                           ? o.text
                           : sampleBarData(item.barType);
        break;
    case ObjectKind::Other:
        return placeholder(item, designLabel(o));
    case ObjectKind::Line:
    case ObjectKind::Shape:
        break;
    }
    return item;
}

} // namespace report
