// The properties of bands and of the page; PropertyPanel.cpp holds those of objects.
#include "designer/PropertyPanel.h"

#include "designer/ObjectFactory.h"
#include "widgets/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

namespace designer {

using namespace report;

namespace {

// One paper the page section offers: its name fills the paper combo, its code goes into the page's
// paperSize, and its width and height are in millimetres, the unit the page's paper boxes show.
struct Paper
{
    const char* name;
    int code; ///< PaperSize as templates store it
    double width, height;
};

// The combo's index i stands for kPapers[i], so the order here is the order of the combo; the
// custom entry is added after the last one, at index std::size(kPapers). Sizes are listed as the
// sheet stands upright, except the last entry, which is wider than it is tall.
const Paper kPapers[] = {{"A4", 9, 210, 297},         {"A5", 11, 148, 210},
                         {"B5", 13, 182, 257},        {"A3", 8, 297, 420},
                         {"Letter", 1, 215.9, 279.4}, {"241 × 93.1（三联连续纸）", 256, 241, 93.1}};

/// What a kind of band is for, in a word.
QString kindName(BandKind kind)
{
    // The band's title plus a short note on when that kind prints; kinds not listed get the title
    // alone.
    switch (kind) {
    case BandKind::ReportTitle:
        return bandTitle(kind) + QStringLiteral("：每份报表开头打印一次");
    case BandKind::ReportSummary:
        return bandTitle(kind) + QStringLiteral("：报表末尾打印一次");
    case BandKind::PageHeader:
        return bandTitle(kind) + QStringLiteral("：每页顶部");
    case BandKind::PageFooter:
        return bandTitle(kind) + QStringLiteral("：每页底部");
    case BandKind::Header:
        return bandTitle(kind) + QStringLiteral("：数据行之前");
    case BandKind::Footer:
        return bandTitle(kind) + QStringLiteral("：数据行之后");
    case BandKind::MasterData:
        return bandTitle(kind) + QStringLiteral("：每行数据打印一次");
    default:
        return bandTitle(kind);
    }
}

} // namespace

// Builds the band group once; refreshBand fills it for the current band. Each editor writes
// through changeBand, which does nothing while the panel is refreshing.
void PropertyPanel::buildBandSection(QWidget* page)
{
    m_bandGroup = new QGroupBox(QStringLiteral("区域"), page);
    auto* b = new QFormLayout(m_bandGroup);
    m_bandKind = new QLabel(this);
    m_bandKind->setObjectName(QStringLiteral("lblBandKind"));
    m_bandKind->setWordWrap(true);
    // Heights are shown in millimetres, from 0 to 26000, and converted with toPx before they reach
    // the band, so the band keeps its own unit.
    m_bandHeight = mmBox("edtBandHeight", 0, 26000);
    m_bandDataSet = combo("cbbBandDataSet", {});
    m_rowCount = new QSpinBox(this);
    m_rowCount->setObjectName(QStringLiteral("edtRowCount"));
    // At 0 the box shows its special text instead of a number, so a row count of 0 reads as
    // printing one row per data row.
    m_rowCount->setRange(0, 100000);
    // Without keyboard tracking, valueChanged fires only when typing is finished, so typing "120"
    // records one change and not three (1, 12, 120).
    m_rowCount->setKeyboardTracking(false);
    m_rowCount->setSpecialValueText(QStringLiteral("按数据行"));
    m_bandStretched = check("chkBandStretched", QStringLiteral("可伸展（随内容变高）"));
    m_startNewPage = check("chkStartNewPage", QStringLiteral("每行从新页开始"));
    m_keepTogether = check("chkKeepTogether", QStringLiteral("与明细保持在同一页"));
    m_keepChild = check("chkKeepChild", QStringLiteral("与子区域保持在同一页"));
    m_keepHeader = check("chkKeepHeader", QStringLiteral("表头与第一行在同一页"));
    m_keepFooter = check("chkKeepFooter", QStringLiteral("表尾与最后一行在同一页"));
    m_printOnFirstPage = check("chkPrintOnFirstPage", QStringLiteral("第一页也打印"));
    b->addRow(m_bandKind);
    b->addRow(QStringLiteral("高度"), m_bandHeight);
    b->addRow(QStringLiteral("数据源"), m_bandDataSet);
    b->addRow(QStringLiteral("行数"), m_rowCount);
    for (QCheckBox* c : {m_bandStretched, m_startNewPage, m_keepTogether, m_keepChild, m_keepHeader,
                         m_keepFooter, m_printOnFirstPage})
        b->addRow(c);
    // The height bypasses changeBand and goes straight to setBandHeight, so this handler checks
    // m_updating itself to keep refreshBand's setValue from being written back.
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        if (!m_updating)
            m_doc->setBandHeight(m_doc->currentBand(), toPx(mm));
    });
    connect(m_bandDataSet, &QComboBox::activated, this, [this] {
        const QString set = m_bandDataSet->currentText();
        // The empty first entry unbinds the band: both the set name and its component are cleared.
        // Otherwise the component is the one the template gives that data set.
        const QString component = set.isEmpty() ? QString() : dataSetComponent(m_doc->report(), set);
        changeBand(QStringLiteral("数据源"), [&](ReportBand& band) {
            band.dataSetName = set;
            band.dataSet = component;
        });
    });
    // Unlike the check boxes, this reacts to valueChanged, so refreshBand's setValue also reaches
    // it; changeBand's m_updating guard is what keeps that from becoming a change.
    connect(m_rowCount, &QSpinBox::valueChanged, this, [this](int n) {
        changeBand(QStringLiteral("行数"), [n](ReportBand& band) { band.rowCount = n; });
    });
    // Connects a check box to one bool member of ReportBand through a pointer-to-member; the box's
    // own label names the change. clicked fires only on user clicks, not on setChecked.
    const auto flag = [this](QCheckBox* box, bool ReportBand::*field) {
        connect(box, &QCheckBox::clicked, this, [this, box, field](bool on) {
            changeBand(box->text(), [field, on](ReportBand& band) { band.*field = on; });
        });
    };
    flag(m_bandStretched, &ReportBand::stretched);
    flag(m_startNewPage, &ReportBand::startNewPage);
    flag(m_keepTogether, &ReportBand::keepTogether);
    flag(m_keepChild, &ReportBand::keepChild);
    flag(m_keepHeader, &ReportBand::keepHeader);
    flag(m_keepFooter, &ReportBand::keepFooter);
    flag(m_printOnFirstPage, &ReportBand::printOnFirstPage);
}

// Builds the page group once; refreshPage fills it. Paper size, width and height are interlocked:
// choosing a paper sets both sides, and typing a side picks the matching paper code.
void PropertyPanel::buildPageSection(QWidget* page)
{
    m_pageGroup = new QGroupBox(QStringLiteral("页面"), page);
    auto* p = new QFormLayout(m_pageGroup);
    QStringList papers;
    for (const Paper& paper : kPapers)
        papers << QString::fromUtf8(paper.name);
    // The extra entry after the table stands for a size typed by hand; paperSizeChosen ignores it.
    papers << QStringLiteral("自定义");
    m_paperSize = combo("cbbPaperSize", papers);
    m_paperWidth = mmBox("edtPaperWidth", 1, 10000);
    m_paperHeight = mmBox("edtPaperHeight", 1, 10000);
    m_orientation = combo("cbbOrientation", {QStringLiteral("纵向"), QStringLiteral("横向")});
    // Both arrays follow the order left, top, right, bottom, which the margin handler below relies
    // on when it picks the side by index.
    const char* marginNames[4] = {"edtMarginLeft", "edtMarginTop", "edtMarginRight", "edtMarginBottom"};
    const QString marginTexts[4] = {QStringLiteral("左边距"), QStringLiteral("上边距"),
                                    QStringLiteral("右边距"), QStringLiteral("下边距")};
    p->addRow(QStringLiteral("纸张"), m_paperSize);
    p->addRow(QStringLiteral("宽"), m_paperWidth);
    p->addRow(QStringLiteral("高"), m_paperHeight);
    p->addRow(QStringLiteral("方向"), m_orientation);
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = mmBox(marginNames[i], 0, 1000);
        p->addRow(marginTexts[i], m_margins[i]);
        // Margins are stored in millimetres as typed, without the toPx conversion band heights
        // get.
        connect(m_margins[i], &QDoubleSpinBox::valueChanged, this, [this, i](double mm) {
            changePage(QStringLiteral("页边距"), [i, mm](ReportPage& page) {
                // Index i picks the member in the same left, top, right, bottom order as
                // marginNames, so i = 2 writes rightMargin.
                double* sides[4] = {&page.leftMargin, &page.topMargin, &page.rightMargin, &page.bottomMargin};
                *sides[i] = mm;
            });
        });
    }
    auto* back = new QPushButton(QStringLiteral("背景图片（套打底图）…"), this);
    back->setObjectName(QStringLiteral("btnBackPicture"));
    m_clearBack = new QToolButton(this);
    m_clearBack->setObjectName(QStringLiteral("btnClearBackPicture"));
    m_clearBack->setText(QStringLiteral("去掉背景"));
    m_backVisible = check("chkBackVisible", QStringLiteral("显示背景图片"));
    m_backPrintable = check("chkBackPrintable", QStringLiteral("打印背景图片"));
    p->addRow(back);
    p->addRow(m_clearBack);
    p->addRow(m_backVisible);
    p->addRow(m_backPrintable);
    connect(m_paperSize, &QComboBox::activated, this, &PropertyPanel::paperSizeChosen);
    connect(m_paperWidth, &QDoubleSpinBox::valueChanged, this, &PropertyPanel::paperSideChanged);
    connect(m_paperHeight, &QDoubleSpinBox::valueChanged, this, &PropertyPanel::paperSideChanged);
    connect(m_orientation, &QComboBox::activated, this, &PropertyPanel::orientationChosen);
    connect(back, &QPushButton::clicked, this, &PropertyPanel::chooseBackPicture);
    // Removing the background also sets both of its flags back to true, so a picture added later
    // starts out shown and printed.
    connect(m_clearBack, &QToolButton::clicked, this, [this] {
        changePage(QStringLiteral("去掉背景图片"), [](ReportPage& page) {
            page.backPicture.clear();
            page.backPictureVisible = page.backPicturePrintable = true;
        });
    });
    connect(m_backVisible, &QCheckBox::clicked, this, [this](bool on) {
        changePage(QStringLiteral("显示背景图片"), [on](ReportPage& page) { page.backPictureVisible = on; });
    });
    connect(m_backPrintable, &QCheckBox::clicked, this, [this](bool on) {
        changePage(QStringLiteral("打印背景图片"),
                   [on](ReportPage& page) { page.backPicturePrintable = on; });
    });
}

// Applies fn to the current band as one change named by what. It does nothing while m_updating is
// set, which is how refreshBand fills the editors without writing back.
void PropertyPanel::changeBand(const QString& what, const std::function<void(ReportBand&)>& fn)
{
    if (!m_updating)
        m_doc->changeBand(m_doc->currentBand(), what, fn);
}

// The page counterpart of changeBand, with the same m_updating guard.
void PropertyPanel::changePage(const QString& what, const std::function<void(ReportPage&)>& fn)
{
    if (!m_updating)
        m_doc->changePage(what, fn);
}

void PropertyPanel::refreshBand()
{
    // Expects currentBand() to be a valid index; refresh calls this only when it is 0 or more.
    const ReportBand& band = m_doc->page().bands[m_doc->currentBand()];
    m_heading->setText(QStringLiteral("区域 %1").arg(band.name));
    m_bandKind->setText(kindName(band.kind));
    m_bandHeight->setValue(toMm(band.height));
    // The list is rebuilt on every refresh, because data sets can change between refreshes; the
    // empty first entry means no data set.
    m_bandDataSet->clear();
    m_bandDataSet->addItem(QString());
    for (const DataSetRef& d : m_doc->report().dataSets)
        m_bandDataSet->addItem(d.name);
    // On a non-editable combo, setCurrentText selects only a matching entry, so a band whose data
    // set is not listed stays on the empty entry.
    m_bandDataSet->setCurrentText(band.dataSetName);
    m_bandDataSet->setEnabled(band.isData());
    m_rowCount->setValue(band.rowCount);
    m_rowCount->setEnabled(band.isData());
    m_bandStretched->setChecked(band.stretched);
    m_startNewPage->setChecked(band.startNewPage);
    m_keepTogether->setChecked(band.keepTogether);
    m_keepChild->setChecked(band.keepChild);
    m_keepHeader->setChecked(band.keepHeader);
    m_keepFooter->setChecked(band.keepFooter);
    m_printOnFirstPage->setChecked(band.printOnFirstPage);
    // Row-page options apply only to data bands and are hidden for others. Stretching and keeping
    // the child stay visible for every band, and "first page too" is shown only for page headers
    // and footers.
    for (QCheckBox* c : {m_startNewPage, m_keepTogether, m_keepHeader, m_keepFooter})
        c->setVisible(band.isData());
    m_printOnFirstPage->setVisible(band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter);
}

// Fills the page group from the page; the paper combo shows the table entry whose size matches
// either way round, or the custom entry.
void PropertyPanel::refreshPage()
{
    const ReportPage& page = m_doc->page();
    m_heading->setText(QStringLiteral("页面 %1").arg(page.name));
    // Starts at the custom entry's index, kept when no paper matches.
    int paper = int(std::size(kPapers));
    for (int i = 0; i < int(std::size(kPapers)); ++i) {
        const Paper& k = kPapers[i];
        // A tolerance of 0.5 mm absorbs rounding such as Letter's 215.9. The turned test lets a
        // landscape page find its paper: 297 × 210 matches A4.
        const bool portrait =
            std::abs(k.width - page.paperWidth) < 0.5 && std::abs(k.height - page.paperHeight) < 0.5;
        const bool turned =
            std::abs(k.height - page.paperWidth) < 0.5 && std::abs(k.width - page.paperHeight) < 0.5;
        if (portrait || turned) {
            paper = i;
            break;
        }
    }
    m_paperSize->setCurrentIndex(paper);
    m_paperWidth->setValue(page.paperWidth);
    m_paperHeight->setValue(page.paperHeight);
    m_orientation->setCurrentIndex(page.landscape ? 1 : 0);
    const double margins[4] = {page.leftMargin, page.topMargin, page.rightMargin, page.bottomMargin};
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setValue(margins[i]);
    // Without a picture there is nothing to remove, show or print, so those three controls are
    // disabled, while their checks still show the stored flags.
    const bool hasBack = !page.backPicture.isEmpty();
    m_clearBack->setEnabled(hasBack);
    m_backVisible->setEnabled(hasBack);
    m_backPrintable->setEnabled(hasBack);
    m_backVisible->setChecked(page.backPictureVisible);
    m_backPrintable->setChecked(page.backPicturePrintable);
}

// Sets the chosen paper's code and both sides, turned to the current orientation.
void PropertyPanel::paperSizeChosen(int index)
{
    if (index < 0 || index >= int(std::size(kPapers)))
        return; // a custom size is typed into width and height
    // Indexing is safe here: the check above has already ruled out the custom entry and any
    // negative index.
    const Paper& k = kPapers[index];
    changePage(QStringLiteral("纸张"), [&k](ReportPage& page) {
        page.paperSize = k.code;
        // Sides follow the orientation: A5 on a landscape page becomes 210 wide and 148 high.
        page.paperWidth = page.landscape ? k.height : k.width;
        page.paperHeight = page.landscape ? k.width : k.height;
    });
}

// Each side's box calls this, so typing a width records a change that holds both current values.
void PropertyPanel::paperSideChanged()
{
    const double w = m_paperWidth->value(), h = m_paperHeight->value();
    changePage(QStringLiteral("纸张大小"), [w, h](ReportPage& page) {
        page.paperWidth = w;
        page.paperHeight = h;
        // 256 is kept when no table entry matches.
        page.paperSize = 256;
        // A size matching a paper either way round takes that paper's code: 210 × 297 or 297 × 210
        // gives 9. The loop does not stop early, so the last match wins.
        for (const Paper& k : kPapers) {
            if ((std::abs(k.width - w) < 0.5 && std::abs(k.height - h) < 0.5) ||
                (std::abs(k.height - w) < 0.5 && std::abs(k.width - h) < 0.5))
                page.paperSize = k.code;
        }
    });
}

// Index 0 is portrait and 1 is landscape, as in the orientation combo.
void PropertyPanel::orientationChosen(int index)
{
    const bool landscape = index == 1;
    changePage(QStringLiteral("方向"), [landscape](ReportPage& page) {
        // Choosing the orientation the page already has changes nothing, so the sides are not
        // swapped twice.
        if (page.landscape == landscape)
            return;
        page.landscape = landscape;
        // Sizes are stored as the paper lies.
        std::swap(page.paperWidth, page.paperHeight);
    });
}

// A cancelled or unusable file yields nullopt, which askForPicture has already reported, so only a
// failure of setBackPicture is shown here.
void PropertyPanel::chooseBackPicture()
{
    const std::optional<QByteArray> file =
        askForPicture(QStringLiteral("选择背景图片（空白表格的扫描件或照片）"));
    QString error;
    if (file && !m_doc->setBackPicture(*file, &error))
        ShowError(error);
}

} // namespace designer
