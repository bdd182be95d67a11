// The band and page commands of the designer document, and the names it gives.
#include "designer/DesignDocument.h"

#include "designer/ObjectFactory.h"
#include "report/DelphiStream.h"

#include <QSet>

#include <algorithm>

namespace designer {

using namespace report;

namespace {

/// Where a kind of band prints among the others, from the top of a page.
int printRank(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
        return 0;
    case BandKind::PageHeader:
        return 1;
    case BandKind::ColumnHeader:
        return 2;
    case BandKind::Header:
        return 3;
    case BandKind::GroupHeader:
        return 4;
    case BandKind::MasterData:
        return 5;
    case BandKind::DetailData:
        return 6;
    case BandKind::SubdetailData:
        return 7;
    case BandKind::Child:
        return 8;
    case BandKind::GroupFooter:
        return 9;
    case BandKind::Footer:
        return 10;
    case BandKind::ColumnFooter:
        return 11;
    case BandKind::ReportSummary:
        return 12;
    case BandKind::PageFooter:
        return 13;
    case BandKind::Overlay:
        return 14;
    }
    // Any kind not listed ranks with Overlay, last.
    return 14;
}

// Starting height of a new band in page pixels: 20 mm for title and summary, 6 mm for the data
// bands and Header, and 10 mm for the rest.
double defaultBandHeight(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
    case BandKind::ReportSummary:
        return toPx(20);
    case BandKind::MasterData:
    case BandKind::DetailData:
    case BandKind::SubdetailData:
    case BandKind::Header:
        return toPx(6);
    default:
        return toPx(10);
    }
}

/// The data set component a template gives a name ("d" → "frxDsData"),
/// added to its list when missing.
QString listedDataSet(ReportTemplate* report, const QString& name, const QString& component)
{
    for (const DataSetRef& d : std::as_const(report->dataSets)) {
        // Names are compared without case. A match returns the component already listed for that
        // name, which may differ from the one passed in.
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return d.dataSet;
    }
    report->dataSets.append({component, name});
    return component;
}

} // namespace

// Adds a band of the given kind as one named edit and returns its index, which is the end of the
// band list, or -1 if the edit's function did not run. Its name is built from the class name
// without its first four characters, skipping names already taken on the page.
int DesignDocument::addBand(BandKind kind)
{
    int added = -1;
    edit(QStringLiteral("添加区域"), [&](ReportPage& p, State& s) {
        ReportBand band;
        band.kind = kind;
        band.className = bandClassName(kind);
        QSet<QString> taken = takenNames(p);
        band.name = takeName(&taken, band.className.mid(4));
        // A new band spans the printable width between the margins.
        band.width = clampPx(toPx(p.paperWidth - p.leftMargin - p.rightMargin));
        band.height = clampPx(defaultBandHeight(kind));
        // A master data band is bound to the data set "d" at once, and that set is added to the
        // template's list when it is missing.
        if (kind == BandKind::MasterData) {
            band.dataSetName = QStringLiteral("d");
            band.dataSet = listedDataSet(&s.report, band.dataSetName, QStringLiteral("frxDsData"));
        }
        // Below the bands that print before it, above those that print after.
        double top = BandGap;
        for (const ReportBand& b : std::as_const(p.bands)) {
            if (printRank(b.kind) <= printRank(kind))
                top = std::max(top, b.top + b.height + BandGap);
        }
        band.top = clampPx(top);
        // The bands that print after the new one are pushed down by the largest amount any of them
        // overlaps the new band plus its gap. Example: a new band at top 100, height 20 and gap 5
        // needs later bands to start at 125 or lower, so one at 110 gives a push of 15.
        double push = 0;
        for (const ReportBand& b : std::as_const(p.bands)) {
            if (printRank(b.kind) > printRank(kind))
                push = std::max(push, top + band.height + BandGap - b.top);
        }
        // Bands that print earlier but lie at or below the chosen top move by the same push, so
        // the spacing between all bands below the new one is kept.
        for (ReportBand& b : p.bands) {
            if (printRank(b.kind) > printRank(kind) || b.top >= top)
                b.top = clampPx(b.top + push);
        }
        // The band is appended, not inserted, so the indices of existing bands stay valid; its
        // place on the page comes from top alone.
        added = int(p.bands.size());
        p.bands.append(band);
        // The selection is cleared and the new band becomes the current one.
        s.selection.clear();
        s.band = added;
    });
    return added;
}

void DesignDocument::removeBand(int band)
{
    // An index outside the band list is ignored.
    if (band < 0 || band >= page().bands.size())
        return;
    edit(QStringLiteral("删除区域"), [&](ReportPage& p, State& s) {
        const double top = p.bands[band].top;
        p.bands.removeAt(band);
        // The bands below close the gap: the next one takes its place.
        double next = -1;
        for (const ReportBand& b : std::as_const(p.bands)) {
            if (b.top > top && (next < 0 || b.top < next))
                next = b.top;
        }
        // Example: the removed band started at 100 and the next band below starts at 130. Every
        // band below 100 moves up by 30, so the band at 130 lands at 100.
        for (ReportBand& b : p.bands) {
            if (next >= 0 && b.top > top)
                b.top = clampPx(b.top - (next - top));
        }
        s.selection.clear();
        s.band = -1;
    });
}

// Sets a band's height, never below zero, and moves every band that starts lower on the page by
// the same change, so the gaps between bands are kept.
void DesignDocument::setBandHeight(int band, double height)
{
    if (band < 0 || band >= page().bands.size())
        return;
    edit(
        QStringLiteral("区域高度"),
        [&](ReportPage& p, State&) {
            ReportBand& b = p.bands[band];
            const double delta = clampPx(std::max(height, 0.0)) - b.height;
            for (ReportBand& other : p.bands) {
                if (other.top > b.top)
                    other.top = clampPx(other.top + delta);
            }
            b.height = clampPx(b.height + delta);
        },
        QStringLiteral("band height %1").arg(band));
}

// Applies a caller's change to one band as one edit, named by what; an invalid index is ignored.
void DesignDocument::changeBand(int band, const QString& what, const std::function<void(ReportBand&)>& change)
{
    if (band < 0 || band >= page().bands.size())
        return;
    edit(
        what, [&](ReportPage& p, State&) { change(p.bands[band]); },
        QStringLiteral("band %1 ").arg(band) + what);
}

// Runs a page change as one edit and keeps full-width bands full width. A band whose width was
// within half a pixel of the old printable width gets the new width, at least 1 pixel. Bands
// narrowed by the user keep their width.
void DesignDocument::changePage(const QString& what, const std::function<void(ReportPage&)>& change)
{
    edit(
        what,
        [&](ReportPage& p, State&) {
            const double before = toPx(p.paperWidth - p.leftMargin - p.rightMargin);
            change(p);
            const double after = toPx(p.paperWidth - p.leftMargin - p.rightMargin);
            for (ReportBand& b : p.bands) {
                if (std::abs(b.width - before) < 0.5)
                    b.width = std::max(1.0, clampPx(after));
            }
        },
        QStringLiteral("page ") + what);
}

// Data that isPicture rejects is refused, with its error passed out. Otherwise the image is stored
// in the page's picture stream form, shown in the designer and marked not printable.
bool DesignDocument::setBackPicture(const QByteArray& imageFile, QString* error)
{
    if (!isPicture(imageFile, error))
        return false;
    edit(QStringLiteral("背景图片"), [&](ReportPage& p, State&) {
        p.backPicture = delphi::pictureStreamFromImage(imageFile);
        p.backPictureVisible = true;
        p.backPicturePrintable = false;
    });
    return true;
}

// Builds a blank template with two data set entries and one page with 10 mm margins on each side.
// The page holds a title band and a master data band bound to "d", both spanning the printable
// width.
ReportTemplate newReport()
{
    ReportTemplate report;
    report.version = QStringLiteral("5.6.18");
    report.dataSets = {{QStringLiteral("frxDsSetting"), QStringLiteral("s")},
                       {QStringLiteral("frxDsData"), QStringLiteral("d")}};
    ReportPage page;
    page.name = QStringLiteral("Page1");
    page.paperWidth = 210;
    page.paperHeight = 297;
    page.paperSize = 9;
    page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = 10;
    const double width = toPx(page.paperWidth - page.leftMargin - page.rightMargin);
    ReportBand title;
    title.kind = BandKind::ReportTitle;
    title.className = bandClassName(title.kind);
    title.name = QStringLiteral("ReportTitle1");
    title.top = BandGap;
    title.height = toPx(20);
    title.width = width;
    ReportBand data;
    data.kind = BandKind::MasterData;
    data.className = bandClassName(data.kind);
    data.name = QStringLiteral("MasterData1");
    // The data band sits one gap below the title band.
    data.top = title.top + title.height + BandGap;
    data.height = toPx(6);
    data.width = width;
    data.dataSet = QStringLiteral("frxDsData");
    data.dataSetName = QStringLiteral("d");
    page.bands = {title, data};
    report.pages.append(page);
    return report;
}

// Caption text drawn on each band; a kind not listed gives an empty string.
QString bandTitle(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
        return QStringLiteral("报表标题");
    case BandKind::ReportSummary:
        return QStringLiteral("报表汇总");
    case BandKind::PageHeader:
        return QStringLiteral("页眉");
    case BandKind::PageFooter:
        return QStringLiteral("页脚");
    case BandKind::Header:
        return QStringLiteral("表头");
    case BandKind::Footer:
        return QStringLiteral("表尾");
    case BandKind::MasterData:
        return QStringLiteral("主数据");
    case BandKind::DetailData:
        return QStringLiteral("明细数据");
    case BandKind::SubdetailData:
        return QStringLiteral("子明细数据");
    case BandKind::GroupHeader:
        return QStringLiteral("分组头");
    case BandKind::GroupFooter:
        return QStringLiteral("分组尾");
    case BandKind::Child:
        return QStringLiteral("子区域");
    case BandKind::ColumnHeader:
        return QStringLiteral("栏头");
    case BandKind::ColumnFooter:
        return QStringLiteral("栏尾");
    case BandKind::Overlay:
        return QStringLiteral("覆盖层");
    }
    return {};
}

// Class name used for each object kind; Other and any kind not listed fall back to the generic
// view class.
QString objectClassName(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Memo:
        return QStringLiteral("TfrxMemoView");
    case ObjectKind::SysMemo:
        return QStringLiteral("TfrxSysMemoView");
    case ObjectKind::Picture:
        return QStringLiteral("TfrxPictureView");
    case ObjectKind::Line:
        return QStringLiteral("TfrxLineView");
    case ObjectKind::Shape:
        return QStringLiteral("TfrxShapeView");
    case ObjectKind::Barcode:
        return QStringLiteral("TfrxBarCodeView");
    case ObjectKind::Barcode2D:
        return QStringLiteral("TfrxBarcode2DView");
    case ObjectKind::Other:
        break;
    }
    return QStringLiteral("TfrxView");
}

// Base for a new object's name: the object's class name, or its kind's when none is set, without a
// leading "Tfrx" and a trailing "View" in any case. For example, "TfrxMemoView" gives "Memo", and
// an empty remainder gives "Object".
QString namePrefix(const ReportObject& object)
{
    QString cls = object.className.isEmpty() ? objectClassName(object.kind) : object.className;
    if (cls.startsWith(QLatin1String("Tfrx"), Qt::CaseInsensitive))
        cls = cls.mid(4);
    if (cls.endsWith(QLatin1String("View"), Qt::CaseInsensitive))
        cls.chop(4);
    return cls.isEmpty() ? QStringLiteral("Object") : cls;
}

} // namespace designer
