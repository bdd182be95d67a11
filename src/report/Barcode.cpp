/*
 * Turns a barcode type name and its data into a zint vector symbol, then paints that symbol's
 * rectangles, hexagons, circles and text with a QPainter. paintBarcode looks the name up in
 * kBarTypes and adjusts the data in prepareData. It then encodes with encode and maps the symbol's
 * units onto the target rectangle with fitInto. Finally paintVector draws it inside a
 * save/restore, rotated about the rectangle's centre. makeQrImage follows the same encode and
 * paint path to draw a QR code onto a white square image. Failures come back as message text
 * through out-parameters.
 */
#include "report/Barcode.h"

#include <QPainter>
#include <QPainterPath>

#include <zint.h>

#include <cmath>
#include <memory>

namespace report {

namespace {

// One row of the name table: the template's type name, the zint symbology it is encoded as, and
// whether the code is two-dimensional (square modules, no human-readable text).
struct BarTypeInfo
{
    const char* name;
    int symbology;
    bool twoD;
};

// Several names share one symbology; for example bcCode128A, B and C all become BARCODE_CODE128,
// and the suffix is not passed on to the encoder.
const BarTypeInfo kBarTypes[] = {
    {"bcCode128", BARCODE_CODE128, false},
    {"bcCode128A", BARCODE_CODE128, false},
    {"bcCode128B", BARCODE_CODE128, false},
    {"bcCode128C", BARCODE_CODE128, false},
    {"bcCode39", BARCODE_CODE39, false},
    {"bcCode39Extended", BARCODE_EXCODE39, false},
    {"bcCode93", BARCODE_CODE93, false},
    {"bcCode93Extended", BARCODE_CODE93, false},
    {"bcCodeCodabar", BARCODE_CODABAR, false},
    {"bcCodeEAN8", BARCODE_EANX, false},
    {"bcCodeEAN13", BARCODE_EANX, false},
    {"bcCodeEAN128", BARCODE_GS1_128, false},
    {"bcCodeEAN128A", BARCODE_GS1_128, false},
    {"bcCodeEAN128B", BARCODE_GS1_128, false},
    {"bcCodeEAN128C", BARCODE_GS1_128, false},
    {"bcCodeUPC_A", BARCODE_UPCA, false},
    {"bcCodeUPC_E0", BARCODE_UPCE, false},
    {"bcCodeUPC_E1", BARCODE_UPCE, false},
    {"bcCodeUPC_Supp2", BARCODE_EANX, false},
    {"bcCodeUPC_Supp5", BARCODE_EANX, false},
    {"bcCode_2_5_interleaved", BARCODE_C25INTER, false},
    {"bcCode_2_5_industrial", BARCODE_C25IND, false},
    {"bcCode_2_5_matrix", BARCODE_C25STANDARD, false},
    {"bcCodeMSI", BARCODE_MSI_PLESSEY, false},
    {"bcCodePostNet", BARCODE_POSTNET, false},
    {"bcCodeQR", BARCODE_QRCODE, true},
    {"bcCodePDF417", BARCODE_PDF417, true},
    {"bcCodeDataMatrix", BARCODE_DATAMATRIX, true},
    {"bcCodeAztec", BARCODE_AZTEC, true},
    {"bcCodeMaxiCode", BARCODE_MAXICODE, true},
};

// Case-insensitive linear search where the first match wins. The pointer refers into the static
// table, and an unknown name gives nullptr.
const BarTypeInfo* findBarType(const QString& name)
{
    for (const BarTypeInfo& t : kBarTypes) {
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

struct SymbolDeleter
{
    // Deleting through zint's own function lets every early return in encode release the symbol.
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

/// The data as the code expects it: a Codabar needs start and stop letters,
/// EAN-128 without application identifiers is plain Code 128.
QByteArray prepareData(const BarTypeInfo& type, const QString& data, int* symbology)
{
    QString d = data;
    *symbology = type.symbology;
    // Empty data is skipped so that d.front() is never read. "12345" becomes "A12345B", while
    // "a123b" is left alone because it already starts with a start letter.
    if (type.symbology == BARCODE_CODABAR && !d.isEmpty()) {
        static const QString startStop = QStringLiteral("ABCDabcd");
        if (!startStop.contains(d.front()))
            d = u'A' + d + u'B';
    }
    // Only data beginning with '[' or '(' is sent as GS1-128; "12345" under bcCodeEAN128 is
    // encoded as plain Code 128.
    if (type.symbology == BARCODE_GS1_128 && !d.startsWith(u'[') && !d.startsWith(u'('))
        *symbology = BARCODE_CODE128;
    return d.toUtf8();
}

/// Encodes into vector form; nullptr with @p error on failure.
Symbol encode(int symbology, bool twoD, const QByteArray& bytes, QString* error)
{
    Symbol symbol(ZBarcode_Create());
    if (!symbol) {
        *error = QStringLiteral("条码库无法分配内存");
        return nullptr;
    }
    symbol->symbology = symbology;
    symbol->input_mode = UNICODE_MODE;
    // Parenthesised identifiers such as "(01)…" need the parens flag; the bracketed form is sent
    // with UNICODE_MODE alone.
    if (symbology == BARCODE_GS1_128 && bytes.startsWith('('))
        symbol->input_mode |= GS1PARENS_MODE;
    // Human-readable text is requested only for linear codes.
    symbol->show_hrt = twoD ? 0 : 1;
    // Encoded unrotated; paintBarcode applies the rotation with the painter instead.
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol.get(),
                                                     reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                     int(bytes.size()), 0);
    // Return codes below ZINT_ERROR are warnings and still count as success. The error text is
    // copied before the symbol is freed on return.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        *error = QString::fromUtf8(symbol->errtxt);
        return nullptr;
    }
    return symbol;
}

/// How the symbol's units map onto the target: x' = dx + x * sx, y' = dy + y * sy.
struct Mapping
{
    // Offsets and scales of the mapping; the defaults are the identity.
    double dx = 0;
    double dy = 0;
    double sx = 1;
    double sy = 1;
    QPointF at(double x, double y) const { return QPointF(dx + x * sx, dy + y * sy); }
};

/// Stretched for linear codes, square modules (centred) for 2D codes.
Mapping fitInto(const QRectF& target, const zint_vector& v, bool keepAspect)
{
    // Example: a target 100×60 at (0,0) and a symbol 20×20 give sx=5, sy=3. With keepAspect, s=3,
    // dx=(100−60)/2=20 and dy=0, so the symbol is a 60×60 square centred horizontally.
    Mapping m{target.left(), target.top(), target.width() / v.width, target.height() / v.height};
    if (keepAspect) {
        const double s = qMin(m.sx, m.sy);
        m.dx += (target.width() - v.width * s) / 2.0;
        m.dy += (target.height() - v.height * s) / 2.0;
        m.sx = m.sy = s;
    }
    return m;
}

QPolygonF hexagon(const zint_vector_hexagon& h, const Mapping& m)
{
    QPolygonF poly;
    const double r = h.diameter / 2.0;
    // For rotation 90 or 270 the first vertex lies at angle 0; otherwise every vertex is turned by
    // 30°. Vertices are six steps of 60° around the centre.
    const double turn = (h.rotation == 90 || h.rotation == 270) ? 0 : M_PI / 6.0;
    for (int i = 0; i < 6; ++i) {
        const double a = (M_PI / 3.0) * i + turn;
        poly << m.at(h.x + r * std::cos(a), h.y + r * std::sin(a));
    }
    return poly;
}

void paintCircles(QPainter* p, const zint_vector& v, const Mapping& m)
{
    for (const zint_vector_circle* c = v.circles; c; c = c->next) {
        // The pen is centred on the path, so with r = diameter/2 + width/2 a ring's inner edge
        // falls at diameter/2. Filled circles have width 0.
        const double r = c->diameter / 2.0 + c->width / 2.0;
        const QColor colour = c->colour ? Qt::white : Qt::black;
        // Stroke width scales by sx only, so a non-square mapping thins or thickens rings relative
        // to their height.
        p->setPen(c->width > 0 ? QPen(colour, c->width * m.sx) : QPen(Qt::NoPen));
        p->setBrush(c->width > 0 ? QBrush(Qt::NoBrush) : QBrush(colour));
        p->drawEllipse(m.at(c->x, c->y), r * m.sx, r * m.sy);
    }
}

/// The human-readable text keeps its proportions when the bars are stretched.
void paintStrings(QPainter* p, const zint_vector& v, const Mapping& m)
{
    p->setPen(Qt::black);
    // The font scales by the smaller factor. Example: fsize 7 with sx=3 and sy=1.5 gives
    // lround(10.5)=11 px, with a floor of 1 px.
    const double scale = qMin(m.sx, m.sy);
    for (const zint_vector_string* s = v.strings; s; s = s->next) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(qMax(1, int(std::lround(s->fsize * scale))));
        p->setFont(font);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        const QPointF base = m.at(s->x, s->y);
        // The box is at least as wide as the text's advance, so left, right or centre alignment
        // places the whole text relative to the anchor.
        const double w = qMax(s->width * m.sx, double(p->fontMetrics().horizontalAdvance(text)));
        // halign 1 anchors the box's left edge at x, 2 its right edge, and any other value centres
        // it on x.
        const double left = s->halign == 1 ? base.x() : (s->halign == 2 ? base.x() - w : base.x() - w / 2.0);
        const Qt::Alignment align = s->halign == 1 ? Qt::AlignLeft : (s->halign == 2 ? Qt::AlignRight : Qt::AlignHCenter);
        // The box top is placed one ascent above the mapped y, so y acts as the text baseline.
        p->drawText(QRectF(left, base.y() - p->fontMetrics().ascent(), w, p->fontMetrics().height()),
                    align | Qt::AlignTop, text);
    }
}

/// Paints the symbol's shapes through @p m.
void paintVector(QPainter* p, const zint_vector& v, const Mapping& m)
{
    // Rectangles are painted first, then hexagons, circles and finally text on top. Colour 8 is
    // painted white and every other colour black.
    p->setPen(Qt::NoPen);
    for (const zint_vector_rect* r = v.rectangles; r; r = r->next) {
        p->setBrush(r->colour == 8 ? Qt::white : Qt::black);
        p->drawRect(QRectF(m.at(r->x, r->y), QSizeF(r->width * m.sx, r->height * m.sy)));
    }
    p->setBrush(Qt::black);
    for (const zint_vector_hexagon* h = v.hexagons; h; h = h->next)
        p->drawPolygon(hexagon(*h, m));
    paintCircles(p, v, m);
    paintStrings(p, v, m);
}

} // namespace

bool paintBarcode(QPainter* painter, const QRectF& rect, const QString& barType, const QString& data,
                  int rotation, QString* warning)
{
    // Each step runs only while error is still empty, so the first failure is the one reported.
    QString error;
    const BarTypeInfo* type = findBarType(barType);
    if (!type)
        error = QStringLiteral("不支持的条码类型 %1").arg(barType);
    else if (data.isEmpty())
        error = QStringLiteral("条码 %1 没有数据").arg(barType);
    Symbol symbol;
    if (error.isEmpty()) {
        int symbology = 0;
        const QByteArray bytes = prepareData(*type, data, &symbology);
        symbol = encode(symbology, type->twoD, bytes, &error);
        if (!symbol)
            error = QStringLiteral("条码 %1 无法表示“%2”：%3").arg(barType, data.left(100), error);
    }
    // With no painter or an empty rectangle the call only validates. It returns whether encoding
    // succeeded and writes the (possibly empty) message to warning. warning is not written on the
    // painting path.
    if (!error.isEmpty() || !painter || rect.width() <= 0 || rect.height() <= 0) {
        if (warning)
            *warning = error;
        return error.isEmpty();
    }
    const zint_vector& v = *symbol->vector;
    // A symbol with no extent counts as success with nothing painted.
    if (v.width <= 0 || v.height <= 0)
        return true;
    // Normalises and snaps down to a multiple of 90: −90 gives 270, 135 gives 90 and 450 gives 90.
    const int turn = ((rotation % 360) + 360) % 360 / 90 * 90;
    const bool sideways = turn == 90 || turn == 270;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->translate(rect.center());
    painter->rotate(-turn); // counter-clockwise on the page, as the designer shows it
    // For 90 and 270 the width and height swap, so after rotation the symbol still fills rect.
    const QSizeF size = sideways ? QSizeF(rect.height(), rect.width()) : rect.size();
    // The rectangle is centred on the origin because the painter was translated to rect's centre.
    paintVector(painter, v, fitInto(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), v, type->twoD));
    painter->restore();
    return true;
}

QImage makeQrImage(const QString& text, int pixels, QString* error)
{
    QString message;
    if (text.trimmed().isEmpty())
        message = QStringLiteral("请输入二维码的内容");
    else if (pixels < 21 || pixels > 4096)
        message = QStringLiteral("二维码的尺寸应在 21 到 4096 像素之间");
    Symbol symbol;
    if (message.isEmpty()) {
        symbol = encode(BARCODE_QRCODE, true, text.toUtf8(), &message);
        if (!symbol)
            message = QStringLiteral("无法生成二维码：%1").arg(message);
    }
    if (!message.isEmpty()) {
        if (error)
            *error = message;
        return {};
    }
    QImage image(pixels, pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Example: 240 px gives a 20 px margin and a 200×200 area for the square-fitted symbol.
    const double margin = pixels / 12.0; // the quiet zone a scanner needs
    const QRectF area(margin, margin, pixels - 2 * margin, pixels - 2 * margin);
    paintVector(&painter, *symbol->vector, fitInto(area, *symbol->vector, true));
    // Ending the painter before returning releases the image it paints on.
    painter.end();
    return image;
}

} // namespace report
