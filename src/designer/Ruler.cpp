/*
 * Draws a millimetre ruler for one edge of the design canvas. Each paint maps the paper's origin
 * through the canvas's current view transform and zoom. A tick at every 10 mm is half the ruler's
 * depth. A tick at every 5 mm is a third once a millimetre spans at least 2 px. Every other
 * millimetre gets a fifth once it spans at least 4 px. Numbers are spaced so that labels stay at
 * least 28 px apart.
 */
#include "designer/Ruler.h"

#include "designer/DesignCanvas.h"

#include <QPainter>

#include <cmath>

namespace designer {

Ruler::Ruler(Qt::Orientation orientation, DesignCanvas* canvas)
    : QWidget(canvas), m_orientation(orientation), m_canvas(canvas)
{
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("rulerTop") : QStringLiteral("rulerLeft"));
}

void Ruler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(245, 245, 245));
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int length = horizontal ? width() : height();
    const int depth = horizontal ? height() : width();
    // Where 0 mm and 1 mm land, in this widget's coordinates.
    const QPointF zero = m_canvas->toView(QPointF(0, 0));
    const double start = horizontal ? zero.x() : zero.y();
    // Pixels per millimetre at the current zoom; every position below is derived from it and from
    // start.
    const double mm = toPx(1) * m_canvas->scale();
    // For example, at 2 px per mm, 10 mm is only 20 px (under 28) while 50 mm is 100 px, so only
    // every 50th millimetre is numbered.
    const double labelEvery = mm * 10 >= 28 ? 10 : (mm * 50 >= 28 ? 50 : 100);
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(QColor(90, 90, 90));
    // The visible range can begin before the paper. With the origin 30 px into the widget at 3
    // px/mm, first is -10, so ticks before the paper's edge carry negative numbers.
    const int first = int(std::floor(-start / mm));
    const int last = int(std::ceil((length - start) / mm));
    for (int i = first; i <= last; ++i) {
        const double at = start + i * mm;
        int tick = 0;
        if (i % 10 == 0)
            tick = depth / 2;
        else if (i % 5 == 0 && mm >= 2)
            tick = depth / 3;
        else if (mm >= 4)
            tick = depth / 5;
        // Millimetres without a tick at this zoom get no label either; labelled positions are
        // multiples of 10 and always have a tick.
        if (tick == 0)
            continue;
        if (horizontal)
            p.drawLine(QPointF(at, depth), QPointF(at, depth - tick));
        else
            p.drawLine(QPointF(depth, at), QPointF(depth - tick, at));
        if (std::fmod(i, labelEvery) == 0) {
            const QString text = QString::number(i);
            if (horizontal) {
                p.drawText(QPointF(at + 2, 9), text);
            } else {
                // Side labels are rotated a quarter turn so they read upwards, starting 2 px above
                // their tick; save/restore keeps the rotation off the next ticks.
                p.save();
                p.translate(9, at - 2);
                p.rotate(-90);
                p.drawText(QPointF(0, 0), text);
                p.restore();
            }
        }
    }
    // A light line along the inner edge, where the ruler meets the canvas.
    p.setPen(QColor(200, 200, 200));
    if (horizontal)
        p.drawLine(0, depth - 1, length, depth - 1);
    else
        p.drawLine(depth - 1, 0, depth - 1, length);
}

} // namespace designer
