/*
 * Shows a laid-out report in a dialog, with a toolbar to page and zoom, an optional warnings line,
 * and a scroll area holding a PageView that paints one page at a scale. showPage clamps the page
 * index, updates the buttons and re-applies the zoom. zoomChanged turns the combo entry into a
 * scale; the first entry fits the page to the viewport and is worked out again on every viewport
 * resize through the event filter. The print and PDF buttons pass the whole report to the printing
 * and PDF routines and show any error.
 */
#include "report/PreviewFrm.h"

#include "report/ReportPainter.h"
#include "report/ReportPrinter.h"
#include "widgets/MessageBoxes.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace report {

/// One page drawn at a scale, on a white sheet with a shadow.
class PageView : public QWidget
{
public:
    explicit PageView(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("pageView")); }

    void setPage(const LaidOutPage* page, double scale)
    {
        m_page = page;
        m_scale = scale;
        const QSizeF size = page ? page->size * scale : QSizeF(0, 0);
        // The fixed size lets the scroll area show scroll bars once the scaled page outgrows the
        // viewport; kMargin on each side leaves room for the shadow.
        setFixedSize(int(size.width()) + 2 * kMargin, int(size.height()) + 2 * kMargin);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Mid));
        if (!m_page)
            return;
        const QRectF sheet(kMargin, kMargin, m_page->size.width() * m_scale, m_page->size.height() * m_scale);
        // The shadow is drawn first, offset by 3 pixels, so the white sheet covers all of it
        // except the right and bottom edges.
        painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 60));
        painter.fillRect(sheet, Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(sheet.topLeft());
        // After this translate and scale, the page's own coordinates map onto the sheet; the clip
        // keeps items outside the page off the margin.
        painter.scale(m_scale, m_scale);
        painter.setClipRect(QRectF(QPointF(0, 0), m_page->size));
        paintPage(&painter, *m_page, nullptr, PageOutput::Screen);
    }

private:
    static constexpr int kMargin = 16;
    const LaidOutPage* m_page = nullptr;
    double m_scale = 1.0;
};

namespace {

// 0 means "fit the page"; positions match the combo entries in order.
const int kZooms[] = {0, 50, 75, 100, 125, 150, 200};

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Without auto-default, Enter in the dialog does not press the first button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmPreview::TfrmPreview(LaidOutReport report, const QString& title, const QStringList& warnings,
                         QWidget* parent)
    : QDialog(parent), m_report(std::move(report))
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("打印预览 - ") + title);
    setupUi(warnings);
    connectSignals();
    resize(1000, 800);
    // The first addItem already made index 0 current, so this emits nothing, and showPage applies
    // the zoom itself.
    m_zoom->setCurrentIndex(0);
    showPage(0);
}

void TfrmPreview::setupUi(const QStringList& warnings)
{
    auto* bar = new QHBoxLayout;
    m_first = button(this, "btnFirst", QStringLiteral("首页"));
    m_prior = button(this, "btnPrior", QStringLiteral("上一页"));
    m_next = button(this, "btnNext", QStringLiteral("下一页"));
    m_last = button(this, "btnLast", QStringLiteral("末页"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("cbbZoom"));
    for (int z : kZooms)
        m_zoom->addItem(z == 0 ? QStringLiteral("整页") : QStringLiteral("%1%").arg(z));
    m_print = button(this, "btnPrint", QStringLiteral("打印"));
    m_savePdf = button(this, "btnSavePdf", QStringLiteral("另存为 PDF"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_first, m_prior, m_pageLabel, m_next, m_last, m_zoom})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(m_savePdf);
    bar->addWidget(m_print);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrollPages"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Mid);
    m_view = new PageView(m_scroll);
    m_scroll->setWidget(m_view);
    // "整页" fits the page to the room the window gives it, which is known
    // only once the window has its size (and changes with it).
    m_scroll->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    // At most five warnings are shown; the ellipsis marks that more exist.
    if (!warnings.isEmpty()) {
        // What the template asked for and could not get is said, not hidden.
        auto* note = new QLabel(QStringLiteral("注意：") + warnings.mid(0, 5).join(QStringLiteral("；")) +
                                    (warnings.size() > 5 ? QStringLiteral("……") : QString()),
                                this);
        note->setObjectName(QStringLiteral("lblWarnings"));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: #a15c00;"));
        layout->addWidget(note);
    }
    layout->addWidget(m_scroll, 1);
}

void TfrmPreview::connectSignals()
{
    connect(m_first, &QPushButton::clicked, this, [this] { showPage(0); });
    // Indexes out of range are clamped by showPage.
    connect(m_prior, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] { showPage(pageCount() - 1); });
    connect(m_zoom, &QComboBox::currentIndexChanged, this, &TfrmPreview::zoomChanged);
    connect(m_print, &QPushButton::clicked, this, &TfrmPreview::btnPrintClick);
    connect(m_savePdf, &QPushButton::clicked, this, &TfrmPreview::btnSavePdfClick);
}

void TfrmPreview::showPage(int index)
{
    // With no pages, m_page is 0 and the label reads 0 / 0.
    m_page = std::clamp(index, 0, std::max(0, pageCount() - 1));
    m_pageLabel->setText(QStringLiteral("第 %1 / %2 页").arg(pageCount() ? m_page + 1 : 0).arg(pageCount()));
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < pageCount());
    m_last->setEnabled(m_page + 1 < pageCount());
    m_print->setEnabled(pageCount() > 0);
    m_savePdf->setEnabled(pageCount() > 0);
    // The zoom is re-applied because the fitted scale depends on the page shown.
    zoomChanged(m_zoom->currentIndex());
}

void TfrmPreview::setZoom(int percent)
{
    // Only listed percentages are selected; any other value leaves the zoom as it is.
    const int* found = std::find(std::begin(kZooms), std::end(kZooms), percent);
    if (found != std::end(kZooms))
        m_zoom->setCurrentIndex(int(found - std::begin(kZooms)));
}

void TfrmPreview::zoomChanged(int comboIndex)
{
    const LaidOutPage* page = pageCount() ? &m_report.pages.at(m_page) : nullptr;
    // The clamp maps index -1 (an empty combo) to the fit entry.
    double scale = kZooms[std::clamp(comboIndex, 0, int(std::size(kZooms)) - 1)] / 100.0;
    if (scale == 0 && page) {
        // The 40 pixels cover the view's two 16-pixel margins, with some slack. A viewport of
        // 840×760 and a page of 794×1123 give min(1.007, 0.641), which is 0.641.
        const QSize room = m_scroll->viewport()->size() - QSize(40, 40);
        scale = std::min(room.width() / page->size.width(), room.height() / page->size.height());
        scale = std::clamp(scale, 0.1, 4.0);
    }
    m_view->setPage(page, scale);
}

bool TfrmPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Only the fit entry depends on the viewport size, so other zooms ignore resizes.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoom->currentIndex() == 0)
        zoomChanged(0);
    return QDialog::eventFilter(watched, event);
}

void TfrmPreview::btnPrintClick()
{
    QString error;
    std::unique_ptr<QPrinter> printer = defaultPrinter(&error);
    if (!printer || !printReport(m_report, printer.get(), &error)) {
        ShowError(error);
        return;
    }
    // printed is emitted only after printing succeeds.
    emit printed();
}

void TfrmPreview::btnSavePdfClick()
{
    // The suggested file name is the title part after " - " in the window title, with ".pdf"
    // added.
    const QString path = ChooseFile(FileDialogKind::Save, QStringLiteral("另存为 PDF"),
                                    windowTitle().section(QStringLiteral(" - "), 1) + QStringLiteral(".pdf"),
                                    QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!renderToPdf(m_report, path, &error))
        ShowError(error);
}

} // namespace report
