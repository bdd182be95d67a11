#include "ReportText.h"

#include <QFontInfo>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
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

// Faces tried for a template's font name, in order. The name itself, then
// the face the system gives for it (a metric twin such as Nimbus Sans for
// Arial), then a plain Latin face: the Latin letters and digits of Noto CJK
// come out of Qt's PDF writer without their characters, so "SJ180601001"
// could not be found in a saved PDF (a CJK face named by the template gets
// the Latin face before it). Chinese text then takes the Simplified
// Chinese faces of Noto CJK: left to the locale (C.UTF-8, Japanese) the
// Japanese face is taken, whose shared glyphs a PDF reader maps back to
// Kangxi radicals (⽉ for 月). Song, Fangsong and Kai faces are serif ones.
QStringList fontFamilies(const QString& name)
{
    static QMutex mutex;
    static QHash<QString, QStringList> known;
    const QMutexLocker lock(&mutex);
    if (const auto it = known.constFind(name); it != known.constEnd())
        return *it;

    static const QStringList serifMarks = {
        QStringLiteral("宋"),    QStringLiteral("仿"),    QStringLiteral("楷"),
        QStringLiteral("Song"),  QStringLiteral("Kai"),   QStringLiteral("Ming"),
        QStringLiteral("Serif"), QStringLiteral("Times"), QStringLiteral("明")};
    const bool serifFace = std::any_of(serifMarks.begin(), serifMarks.end(), [&name](const QString& mark) {
        return name.contains(mark, Qt::CaseInsensitive);
    });
    const auto cjkFace = [](const QString& family) {
        return family.contains(QLatin1String("CJK")) || family.contains(QLatin1String("Source Han"));
    };
    const QString latin = serifFace ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans");
    QStringList families;
    if (cjkFace(name)) {
        // Its Chinese as chosen, its Latin from the plain face.
        families << latin << name;
    } else if (!name.isEmpty()) {
        families << name;
        const QString given = QFontInfo(QFont(name)).family();
        if (!cjkFace(given))
            families << given;
    }
    families << latin;
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    families << (serifFace ? serif : sans) << (serifFace ? sans : serif);
    families.removeDuplicates();
    known.insert(name, families);
    return families;
}

}  // namespace

QFont toQFont(const ReportFont& f)
{
    QFont font;
    font.setFamilies(fontFamilies(f.name));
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
