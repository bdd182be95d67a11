/*
 * Prints a laid-out report on a QPrinter and finds the printer to print on. printReport sizes the
 * paper from each page's 96 dpi pixel size and paints every page through paintPage, scaled to the
 * printer's resolution and, unless ignored, moved and scaled by its stored calibration. The
 * lookups ask QPrinterInfo, or a process-wide factory that setPrinterFactory installs.
 */
#include "report/ReportPrinter.h"

#include "report/PrinterCalibration.h"
#include "report/ReportPainter.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

namespace {

// A function-local static, built on first use; an empty std::function means no factory is set, and
// the lookups then go to QPrinterInfo.
std::function<std::unique_ptr<QPrinter>()>& factory()
{
    static std::function<std::unique_ptr<QPrinter>()> f;
    return f;
}

// Pages are 96 dpi pixels; paper sizes are set in millimetres.
QPageLayout layoutFor(const LaidOutPage& page)
{
    // For a 794 x 1123 px page: 794 * 25.4 / 96 ≈ 210.1 mm by 1123 * 25.4 / 96 ≈ 297.1 mm, so
    // portrait. A wider page is given as its portrait size plus landscape orientation.
    const QSizeF mm(page.size.width() * 25.4 / 96.0, page.size.height() * 25.4 / 96.0);
    const bool landscape = mm.width() > mm.height();
    const QPageSize size(landscape ? mm.transposed() : mm, QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyOrientationMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

} // namespace

bool printReport(const LaidOutReport& report, QPrinter* printer, QString* error, Correction correction)
{
    if (report.pages.isEmpty()) {
        *error = QStringLiteral("没有可打印的页面。");
        return false;
    }
    printer->setFullPage(true);
    // The first page's layout is set before begin() starts the job; later pages change it just
    // before newPage().
    printer->setPageLayout(layoutFor(report.pages.first()));
    const PrinterCalibration calibration =
        correction == Correction::Apply ? printerCalibration(printer->printerName()) : PrinterCalibration{};
    QPainter painter;
    if (!painter.begin(printer)) {
        *error = QStringLiteral("无法开始打印：打印机“%1”不可用。").arg(printer->printerName());
        return false;
    }
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            printer->setPageLayout(layoutFor(report.pages.at(i)));
            printer->newPage();
        }
        painter.save();
        const double dotsPerMm = printer->resolution() / 25.4;
        // The offset is applied before the scale, so it stays in device dots: at 600 dpi, 1.5 mm
        // becomes 1.5 * 600 / 25.4 ≈ 35.4 dots.
        painter.translate(calibration.offsetXMm * dotsPerMm, calibration.offsetYMm * dotsPerMm);
        // At 1200 dpi and 100 %, one 96 dpi page pixel becomes 12.5 device dots.
        const double scale = printer->resolution() / 96.0 * calibration.scalePercent / 100;
        painter.scale(scale, scale);
        paintPage(&painter, report.pages.at(i));
        painter.restore();
    }
    return painter.end();
}

QString printTarget(const QPrinter& printer)
{
    return printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
}

std::unique_ptr<QPrinter> defaultPrinter(QString* error)
{
    std::unique_ptr<QPrinter> printer;
    if (factory()) {
        printer = factory()();
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (!info.isNull())
            printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    if (!printer)
        *error =
            QStringLiteral("未找到打印机。请先在系统中安装打印机并设为默认打印机，或在预览中另存为 PDF。");
    return printer;
}

std::unique_ptr<QPrinter> namedPrinter(const QString& name, QString* error)
{
    if (name.trimmed().isEmpty())
        return defaultPrinter(error);
    std::unique_ptr<QPrinter> printer;
    if (factory()) {
        printer = factory()();
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        if (!info.isNull())
            printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    if (!printer)
        *error = QStringLiteral("找不到打印机“%1”。请检查打印机的名称，或在预览中另存为 PDF。").arg(name);
    return printer;
}

void setPrinterFactory(std::function<std::unique_ptr<QPrinter>()> f)
{
    factory() = std::move(f);
}

} // namespace report
