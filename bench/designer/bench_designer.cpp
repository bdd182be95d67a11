// Report designer speed: opening a template of 300 objects (read, parse, the
// designer's model and the first painted page), and a drag replayed on the
// canvas, timed per step (mouse move and repaint), for a few objects and for
// all 300; a handle drag resizing one object; the designer's canvas is
// offscreen at 100 % zoom in a 1280 × 860 window.
// BenchTiming.h has a function named report, which is also the engine's
// namespace; the headers it uses are included outside the namespace first.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace timing {
#include "BenchTiming.h"
}

#include "designer/DesignCanvas.h"
#include "designer/DesignDocument.h"
#include "designer/DesignerFrm.h"
#include "designer/ObjectFactory.h"
#include "report/DelphiStream.h"
#include "report/ReportIo.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>

using namespace designer;
using namespace report;

namespace {

QByteArray logo()
{
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return b.data();
}

/// A receipt-like form of 300 objects: ten bands, each with 24 framed memos
/// (Chinese labels and data fields), four lines and two shapes; a logo and
/// two barcodes on top.
ReportTemplate bigTemplate()
{
    ReportTemplate t = newReport();
    ReportPage& page = t.pages[0];
    page.bands.clear();
    const double width = toPx(190);
    QString error;
    int count = 0;
    for (int b = 0; b < 10; ++b) {
        ReportBand band;
        band.kind =
            b == 0 ? BandKind::ReportTitle : (b == 9 ? BandKind::ReportSummary : BandKind::MasterData);
        band.className = bandClassName(band.kind);
        band.name = QStringLiteral("Band%1").arg(b + 1);
        band.top = BandGap + b * (toPx(24) + BandGap);
        band.height = toPx(24);
        band.width = width;
        for (int i = 0; i < 24; ++i) {
            ReportObject o = i % 2 ? makeText(QStringLiteral("[d.\"Field%1\"]").arg(i))
                                   : makeText(QStringLiteral("项目名称%1").arg(i));
            o.name = QStringLiteral("Memo%1").arg(++count);
            o.left = (i % 6) * toPx(31);
            o.top = (i / 6) * toPx(6);
            o.width = toPx(31);
            o.height = toPx(6);
            o.frame.typ = 15;
            band.objects.append(o);
        }
        for (int i = 0; i < 4; ++i) {
            ReportObject l = makeLine(i % 2);
            l.name = QStringLiteral("Line%1").arg(++count);
            l.left = i * toPx(40);
            band.objects.append(l);
        }
        for (int i = 0; i < 2; ++i) {
            ReportObject s = makeShape(i ? ShapeKind::Ellipse : ShapeKind::RoundRectangle);
            s.name = QStringLiteral("Shape%1").arg(++count);
            s.left = toPx(150 + i * 20);
            s.width = s.height = toPx(10);
            band.objects.append(s);
        }
        page.bands.append(band);
    }
    ReportObject picture = *makePicture(logo(), &error);
    picture.name = QStringLiteral("Picture1");
    page.bands[0].objects.append(picture);
    ReportObject bar = makeBarcode();
    bar.name = QStringLiteral("BarCode1");
    page.bands[1].objects.append(bar);
    ReportObject qr = makeQrCode();
    qr.name = QStringLiteral("QR1");
    page.bands[2].objects.append(qr);
    // 10 × 30 + 3 = 303; three memos of the last band go, 300 are left.
    page.bands[9].objects.remove(0, 3);
    return t;
}

int objectCount(const ReportTemplate& t)
{
    int n = 0;
    for (const ReportBand& b : t.pages[0].bands)
        n += int(b.objects.size());
    return n;
}

void send(QWidget* view, QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

/// Presses on @p grab, moves @p steps times by @p step and repaints after
/// each move; milliseconds per step (move and paint). @p press gets the
/// press with its repaint (where the canvas draws what the drag leaves alone).
timing::Figures replayDrag(DesignCanvas* canvas, const QPointF& grab, const QPointF& step, int steps,
                           double* press)
{
    QWidget* view = canvas->viewport();
    QElapsedTimer pressed;
    pressed.start();
    send(view, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    view->repaint();
    *press = pressed.nsecsElapsed() / 1e6;
    QList<double> ms;
    for (int i = 1; i <= steps; ++i) {
        QElapsedTimer t;
        t.start();
        send(view, QEvent::MouseMove, grab + step * i, Qt::LeftButton);
        view->repaint();
        ms << t.nsecsElapsed() / 1e6;
    }
    send(view, QEvent::MouseButtonRelease, grab + step * steps, Qt::NoButton);
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.last()};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.fr3"));
    {
        const ReportTemplate t = bigTemplate();
        QFile f(path);
        QString error;
        if (!f.open(QIODevice::WriteOnly) || !report::save(&f, t, &error)) {
            std::fprintf(stderr, "cannot write the template\n");
            return 1;
        }
        std::printf("template: %d objects, %lld bytes\n", objectCount(t), qlonglong(f.size()));
    }
    const QList<RowSet> sets;
    const QList<DataFieldInfo> fields{
        {QStringLiteral("d"), QStringLiteral("Name"), QStringLiteral("名称"), false}};

    // Opening: a fresh designer each round, until its page is painted.
    timing::report("open a 300-object template (read, model, first paint)",
                   timing::measure(7,
                                   [&](int) {
                                       TfrmDesigner w(fields, sets);
                                       w.resize(1280, 860);
                                       w.show();
                                       w.openFile(path);
                                       w.canvas()->setZoom(1);
                                       w.canvas()->viewport()->repaint();
                                   }),
                   300);
    timing::report("  of it: read and parse the file",
                   timing::measure(7,
                                   [&](int) {
                                       QFile f(path);
                                       f.open(QIODevice::ReadOnly);
                                       ReportTemplate t;
                                       QString errors;
                                       report::load(&f, &t, &errors);
                                   }),
                   300);

    TfrmDesigner w(fields, sets);
    w.resize(1280, 860);
    w.show();
    w.openFile(path);
    QApplication::processEvents();
    DesignCanvas* canvas = w.canvas();
    canvas->setZoom(1);
    canvas->viewport()->repaint();
    DesignDocument* doc = w.document();
    const QPointF step(1.5, 1); // viewport pixels a mouse event
    double press = 0;
    const auto pressed = [&press] {
        std::printf("%-52s %8.3f ms\n", "  the press before it (with its repaint)", press);
    };
    for (int round = 0; round < 3; ++round) {
        // A few objects: one row of six memos.
        QList<ObjectRef> row;
        for (int i = 0; i < 6; ++i)
            row.append({1, i});
        doc->setSelection(row);
        const QPointF grab = canvas->toView(canvas->objectRect({1, 0}).center());
        timing::report("drag 6 objects, per step (move + repaint)",
                       replayDrag(canvas, grab, step, 120, &press), 16);
        pressed();

        QList<ObjectRef> all;
        for (int b = 0; b < doc->page().bands.size(); ++b) {
            for (int i = 0; i < doc->page().bands[b].objects.size(); ++i)
                all.append({b, i});
        }
        doc->setSelection(all);
        timing::report(
            "drag all 300 objects, per step (move + repaint)",
            replayDrag(canvas, canvas->toView(canvas->objectRect({1, 0}).center()), step, 120, &press), 16);
        pressed();

        doc->setSelection({{2, 7}});
        const QRectF box = canvas->objectRect({2, 7});
        timing::report("resize one object by its handle, per step",
                       replayDrag(canvas, canvas->toView(box.bottomRight()), step, 120, &press), 16);
        pressed();
        while (doc->undoStack()->canUndo())
            doc->undoStack()->undo();
    }
    return 0;
}
