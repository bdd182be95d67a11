/*
 * Rewrites the ToUnicode maps of a PDF so that codes naming a CJK radical read as the ideograph
 * that the laid-out report used. fixPdfText finds each referenced ToUnicode object and its stream,
 * and radicalCodes returns the byte offsets of the four hex digits that name a radical.
 * ideographFor picks the replacement from the report's own ideographs, first by compatibility form
 * and then by a shared glyph in the Chinese fonts. Each code is overwritten with four digits, so
 * the file length and all other offsets stay the same, and the file is written back only when
 * something changed.
 */
#include "PdfText.h"

#include "LaidOut.h"

#include <QFile>
#include <QFont>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>

namespace report {

namespace {

bool isRadical(char32_t c)
{
    // Covers the CJK Radicals Supplement and Kangxi Radicals blocks.
    return c >= 0x2E80 && c <= 0x2FDF;
}

bool isIdeograph(char32_t c)
{
    // CJK Unified Ideographs, Extension A, and the Compatibility Ideographs block.
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}

QString text(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

/// The fonts Chinese text is painted with (toQFont asks for them first).
QList<QRawFont> chineseFonts()
{
    // A family that is not installed gives an invalid raw font and is skipped, so the list may be
    // empty; then only the compatibility form can match.
    QList<QRawFont> fonts;
    for (const char* family : {"Noto Sans CJK SC", "Noto Serif CJK SC"}) {
        for (bool bold : {false, true}) {
            QFont font(QString::fromLatin1(family));
            font.setPixelSize(16);
            font.setBold(bold);
            const QRawFont raw = QRawFont::fromFont(font);
            if (raw.isValid())
                fonts << raw;
        }
    }
    return fonts;
}

/// The ideograph of @p used that radical @p r stands for: its compatibility
/// form (the Kangxi radicals have one), or the one drawn with its glyph.
char32_t ideographFor(char32_t r, const QSet<char32_t>& used, const QList<QRawFont>& fonts)
{
    // The compatibility form counts only if the report actually holds that ideograph.
    const QString compatible = text(r).normalized(QString::NormalizationForm_KC);
    if (compatible.size() == 1 && used.contains(compatible.at(0).unicode()))
        return compatible.at(0).unicode();
    for (const QRawFont& font : fonts) {
        const quint32 glyph = font.glyphIndexesForString(text(r)).value(0);
        // Glyph 0 is the missing glyph, which would match every character the font lacks.
        if (glyph == 0)
            continue;
        // The first used ideograph that shares the glyph wins; set order is unspecified, so when
        // several share it, which one wins is not fixed.
        for (char32_t c : used) {
            if (font.glyphIndexesForString(text(c)).value(0) == glyph)
                return c;
        }
    }
    return 0;
}

QSet<char32_t> ideographsOf(const LaidOutReport& report)
{
    QSet<char32_t> used;
    for (const LaidOutPage& page : report.pages) {
        for (const LaidOutItem& item : page.items) {
            for (char32_t c : item.text.toUcs4()) {
                if (isIdeograph(c))
                    used.insert(c);
            }
        }
    }
    return used;
}

/// The character codes of one ToUnicode map that name a radical, as
/// offsets of their four hex digits: those of a single glyph ("<g> <g> <u>")
/// and those of a list ("<g1> <g2> [<u1> <u2> ...]"). A run of glyphs mapped
/// to consecutive characters ("<g1> <g2> <u>") is left as it is.
QList<qsizetype> radicalCodes(const QByteArray& pdf, qsizetype begin, qsizetype end)
{
    // Matches a one-glyph entry; ranges with different bounds are rejected in the check below.
    static const QRegularExpression single(
        QStringLiteral("^<([0-9A-F]{4})> <([0-9A-F]{4})> <([0-9A-F]{4})>$"));
    static const QRegularExpression code(QStringLiteral("<([0-9A-F]{4})>"));
    QList<qsizetype> offsets;
    qsizetype lineStart = begin;
    while (lineStart < end) {
        qsizetype lineEnd = pdf.indexOf('\n', lineStart);
        if (lineEnd < 0 || lineEnd > end)
            lineEnd = end;
        const QString line = QString::fromLatin1(pdf.mid(lineStart, lineEnd - lineStart)).trimmed();
        // lead is where the trimmed text starts in the raw line, so offsets point into the PDF
        // bytes.
        const qsizetype lead = QString::fromLatin1(pdf.mid(lineStart, lineEnd - lineStart)).indexOf(line);
        const QRegularExpressionMatch one = single.match(line);
        if (one.hasMatch() && one.captured(1) == one.captured(2)) {
            offsets << lineStart + lead + one.capturedStart(3);
        } else if (const qsizetype bracket = line.indexOf(QLatin1Char('[')); bracket > 0) {
            for (auto it = code.globalMatch(line, bracket); it.hasNext();)
                offsets << lineStart + lead + it.next().capturedStart(1);
        }
        lineStart = lineEnd + 1;
    }
    QList<qsizetype> radicals;
    for (qsizetype at : std::as_const(offsets)) {
        if (isRadical(pdf.mid(at, 4).toUInt(nullptr, 16)))
            radicals << at;
    }
    return radicals;
}

} // namespace

bool fixPdfText(const QString& path, const LaidOutReport& report, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取 PDF 文件：") + path;
        return false;
    }
    QByteArray pdf = file.readAll();
    file.close();

    QList<qsizetype> codes;
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode (\\d+) 0 R"));
    for (auto it = toUnicode.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        // The leading newline keeps "12 0 obj" from matching inside "112 0 obj".
        const QByteArray object = '\n' + it.next().captured(1).toLatin1() + " 0 obj";
        const qsizetype at = pdf.indexOf(object);
        // The map data starts after "stream\n", which is 7 bytes, hence stream + 7 below.
        const qsizetype stream = at < 0 ? -1 : pdf.indexOf("stream\n", at);
        const qsizetype end = stream < 0 ? -1 : pdf.indexOf("endstream", stream);
        if (end > 0)
            codes << radicalCodes(pdf, stream + 7, end);
    }
    if (codes.isEmpty())
        return true;

    const QSet<char32_t> used = ideographsOf(report);
    const QList<QRawFont> fonts = chineseFonts();
    bool changed = false;
    for (qsizetype at : std::as_const(codes)) {
        const char32_t ideograph = ideographFor(pdf.mid(at, 4).toUInt(nullptr, 16), used, fonts);
        // A character above U+FFFF cannot fit the four digits being replaced.
        if (ideograph == 0 || ideograph > 0xFFFF)
            continue;
        // Writing the same number of bytes keeps the later offsets in codes valid.
        pdf.replace(at, 4, QByteArray::number(uint(ideograph), 16).toUpper().rightJustified(4, '0'));
        changed = true;
    }
    if (!changed)
        return true;
    // Opening for writing truncates the file before the whole buffer is written.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        if (error)
            *error = QStringLiteral("无法写入 PDF 文件：") + path;
        return false;
    }
    return true;
}

} // namespace report
