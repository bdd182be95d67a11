#include "ReportText.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace report {

namespace {

/// The paragraphs of a memo laid out as lines in a box of the given line width.
struct TextBlock
{
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    double height = 0;
};

bool turned(int rotation)
{
    const int r = ((rotation % 360) + 360) % 360;
    return r == 90 || r == 270;
}

Qt::Alignment horizontal(HAlign a)
{
    switch (a) {
    case HAlign::Right: return Qt::AlignRight;
    case HAlign::Center: return Qt::AlignHCenter;
    case HAlign::Block: return Qt::AlignJustify;
    case HAlign::Left: break;
    }
    return Qt::AlignLeft;
}

TextBlock layoutText(const LaidOutItem& item, double lineWidth)
{
    TextBlock block;
    const QFont font = toQFont(item.font);
    QTextOption option(horizontal(item.hAlign));
    option.setWrapMode(item.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    QString text = item.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    double y = 0;
    bool firstLine = true;
    for (const QString& paragraph : paragraphs) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            if (!firstLine)
                y += item.lineSpacing;
            firstLine = false;
            line.setLineWidth(std::max(1.0, lineWidth));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        block.paragraphs.push_back(std::move(layout));
    }
    block.height = y;
    return block;
}

}  // namespace

QFont toQFont(const ReportFont& f)
{
    QFont font(f.name);
    font.setPixelSize(std::max(1, int(std::lround(std::fabs(f.height)))));
    font.setBold(f.style & 1);
    font.setItalic(f.style & 2);
    font.setUnderline(f.style & 4);
    font.setStrikeOut(f.style & 8);
    return font;
}

double textExtent(const LaidOutItem& item)
{
    const bool t = turned(item.rotation);
    const double lineWidth = (t ? item.rect.height() : item.rect.width()) - 2 * item.gapX;
    return layoutText(item, lineWidth).height + 2 * item.gapY;
}

double textWidth(const LaidOutItem& item)
{
    LaidOutItem oneLine = item;
    oneLine.wordWrap = false;
    double widest = 0;
    for (const auto& layout : layoutText(oneLine, 1e6).paragraphs) {
        for (int i = 0; i < layout->lineCount(); ++i)
            widest = std::max(widest, layout->lineAt(i).naturalTextWidth());
    }
    return std::ceil(widest) + 2 * item.gapX;
}

void drawMemoText(QPainter* painter, const LaidOutItem& item)
{
    if (item.text.isEmpty())
        return;
    const QRectF r = item.rect.normalized();
    const bool t = turned(item.rotation);
    // The box in the text's own coordinates: centred on the origin, turned with the text.
    const QSizeF box = t ? QSizeF(r.height(), r.width()) : r.size();
    const TextBlock block = layoutText(item, box.width() - 2 * item.gapX);
    double top = item.gapY;
    const double free = box.height() - 2 * item.gapY - block.height;
    if (item.vAlign == VAlign::Center)
        top += free / 2;
    else if (item.vAlign == VAlign::Bottom)
        top += free;

    painter->save();
    painter->setClipRect(r.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    painter->translate(r.center());
    painter->rotate(-item.rotation);  // the templates turn counter-clockwise
    painter->translate(-box.width() / 2, -box.height() / 2);
    painter->setPen(item.textColor);
    for (const auto& layout : block.paragraphs)
        layout->draw(painter, QPointF(item.gapX, top));
    painter->restore();
}

}  // namespace report
