/*
 * A dialog that works out a printer's offset and scale correction from two crosses measured on a
 * test page, then stores it under the printer's name. The user prints the calibration page, or
 * saves it as a PDF, with no correction applied, then measures where crosses A and B landed.
 * Compute passes the four measurements to calibrationFromMarks and fills the three correction
 * boxes; Save writes whatever those boxes hold. Choosing another printer reloads that printer's
 * stored correction into the boxes, which replaces unsaved values.
 */
#include "designer/CalibrationFrm.h"

#include "report/PrinterCalibration.h"
#include "report/ReportPainter.h"
#include "report/ReportPrinter.h"
#include "widgets/MessageBoxes.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace designer {

using namespace report;

namespace {

// The object name lets each box be found by name. QDoubleSpinBox clamps every value set on it to
// [min, max].
QDoubleSpinBox* numberBox(QWidget* parent, const QString& name, double min, double max, const QString& suffix)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(min, max);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setSuffix(suffix);
    return box;
}

} // namespace

TfrmCalibration::TfrmCalibration(const QSizeF& paperMm, QWidget* parent) : QDialog(parent), m_paper(paperMm)
{
    setObjectName(QStringLiteral("frmCalibration"));
    setWindowTitle(QStringLiteral("打印机校准（套打）"));
    setupUi();
    // This runs after setupUi because it reads m_printer and the three correction boxes. It loads
    // the stored correction of the preselected printer.
    printerChosen();
}

void TfrmCalibration::setupUi()
{
    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("cbbPrinter"));
    m_printer->setEditable(true); // a printer not installed yet can be prepared by name
    // The default printer is preselected. Setting it here does not call printerChosen, because
    // that signal is connected only at the end of setupUi.
    const QString standard = QPrinterInfo::defaultPrinterName();
    m_printer->addItems(QPrinterInfo::availablePrinterNames());
    m_printer->setCurrentText(standard);

    // These are the designed positions of the crosses for this paper size. They appear in the
    // instructions and prefill the measured boxes, so the user edits only what differs.
    const QPointF a = calibrationMarkA(m_paper), b = calibrationMarkB(m_paper);
    auto* steps =
        new QLabel(QStringLiteral("1. 用这台打印机打印测试页（不加校正）；也可以把测试页存为 PDF，\n"
                                  "   再用这台打印机按实际大小（不缩放）打印。\n"
                                  "2. 用尺子量出十字 A、B 的中心离纸张左边和上边各多少毫米，填在下面。\n"
                                  "   十字应在 A（%1, %2）和 B（%3, %4）。\n"
                                  "3. 点“计算”，再点“保存”：以后在这台打印机上的打印都会按此校正。")
                       .arg(a.x())
                       .arg(a.y())
                       .arg(b.x())
                       .arg(b.y()),
                   this);
    auto* measured = new QGroupBox(QStringLiteral("量得的位置"), this);
    auto* m = new QFormLayout(measured);
    // The index order is A left, A top, B left, B top. btnComputeClick reads m_measured in this
    // same order.
    const char* names[4] = {"edtMarkAX", "edtMarkAY", "edtMarkBX", "edtMarkBY"};
    const double designed[4] = {a.x(), a.y(), b.x(), b.y()};
    for (int i = 0; i < 4; ++i) {
        m_measured[i] = numberBox(this, QString::fromLatin1(names[i]), 0, 2000, QStringLiteral(" mm"));
        m_measured[i]->setValue(designed[i]);
    }
    auto* rowA = new QHBoxLayout;
    rowA->addWidget(m_measured[0]);
    rowA->addWidget(m_measured[1]);
    auto* rowB = new QHBoxLayout;
    rowB->addWidget(m_measured[2]);
    rowB->addWidget(m_measured[3]);
    m->addRow(QStringLiteral("十字 A（左, 上）"), rowA);
    m->addRow(QStringLiteral("十字 B（左, 上）"), rowB);

    auto* result = new QGroupBox(QStringLiteral("校正"), this);
    auto* r = new QFormLayout(result);
    // Offsets beyond ±MaxOffsetMm and scales outside MinScalePercent..MaxScalePercent, whether
    // stored or computed, are clamped when they are shown, and Save then stores the clamped
    // values.
    m_offsetX =
        numberBox(this, QStringLiteral("edtOffsetX"), -MaxOffsetMm, MaxOffsetMm, QStringLiteral(" mm"));
    m_offsetY =
        numberBox(this, QStringLiteral("edtOffsetY"), -MaxOffsetMm, MaxOffsetMm, QStringLiteral(" mm"));
    m_scale =
        numberBox(this, QStringLiteral("edtScale"), MinScalePercent, MaxScalePercent, QStringLiteral(" %"));
    r->addRow(QStringLiteral("向右移（负数向左）"), m_offsetX);
    r->addRow(QStringLiteral("向下移（负数向上）"), m_offsetY);
    r->addRow(QStringLiteral("缩放"), m_scale);

    m_message = new QLabel(QStringLiteral("提示"), this);
    m_message->setObjectName(QStringLiteral("lblMsg"));
    m_message->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    const struct
    {
        const char* name;
        const char* text;
        std::function<void()> click;
    } actions[] = {{"btnPrintTestPage", "打印测试页", [this] { btnPrintTestPageClick(); }},
                   {"btnTestPagePdf", "测试页存为 PDF…", [this] { btnTestPagePdfClick(); }},
                   {"btnCompute", "计算", [this] { btnComputeClick(); }},
                   {"btnSave", "保存", [this] { btnSaveClick(); }},
                   {"btnClose", "关闭", [this] { accept(); }}};
    for (const auto& a : actions) {
        auto* b = new QPushButton(QString::fromUtf8(a.text), this);
        b->setObjectName(QString::fromLatin1(a.name));
        // A dialog's push buttons are auto-default otherwise, so Enter in a number box would click
        // one of them, such as the test-page print.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, a.click);
        buttons->addWidget(b);
        // The count reaches 2 only right after the second button, so the stretch separates the two
        // test-page buttons from the other three.
        if (buttons->count() == 2)
            buttons->addStretch(); // the test page apart from the rest
    }

    auto* printerRow = new QFormLayout;
    printerRow->addRow(QStringLiteral("打印机"), m_printer);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(printerRow);
    layout->addWidget(steps);
    layout->addWidget(measured);
    layout->addWidget(result);
    layout->addWidget(m_message);
    layout->addLayout(buttons);

    // The editable combo emits this for every typed character, so each keystroke reloads the
    // correction stored under the name typed so far.
    connect(m_printer, &QComboBox::currentTextChanged, this, &TfrmCalibration::printerChosen);
}

void TfrmCalibration::printerChosen()
{
    const PrinterCalibration c = printerCalibration(m_printer->currentText());
    m_offsetX->setValue(c.offsetXMm);
    m_offsetY->setValue(c.offsetYMm);
    m_scale->setValue(c.scalePercent);
}

void TfrmCalibration::btnPrintTestPageClick()
{
    QString error;
    std::unique_ptr<QPrinter> printer = namedPrinter(m_printer->currentText(), &error);
    LaidOutReport page;
    page.pages << calibrationPage(m_paper);
    if (!printer) {
        // Without a printer, the error is shown together with the PDF route.
        ShowError(error + QStringLiteral("\r\r测试页也可以用“测试页存为 PDF…”保存，再按实际大小（不缩放）打印。"));
        return;
    }
    // The correction is ignored so that the measured crosses show the printer's own offset and
    // scale.
    if (!printReport(page, printer.get(), &error, Correction::Ignore)) {
        ShowError(error);
        return;
    }
    m_message->setText(QStringLiteral("提示: 测试页已打印"));
}

void TfrmCalibration::btnTestPagePdfClick()
{
    QString path = ChooseFile(FileDialogKind::Save, QStringLiteral("测试页存为 PDF"),
                              QStringLiteral("打印机校准测试页.pdf"), QStringLiteral("PDF 文件 (*.pdf)"));
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return;
    // The suffix test ignores case, so ".PDF" is kept as it is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    LaidOutReport page;
    page.pages << calibrationPage(m_paper);
    QString error;
    if (!renderToPdf(page, path, &error)) {
        ShowError(error);
        return;
    }
    m_message->setText(QStringLiteral("提示: 测试页已存为 %1，请按实际大小（不缩放）打印")
                           .arg(QDir::toNativeSeparators(path)));
}

void TfrmCalibration::btnComputeClick()
{
    QString error;
    const auto c = calibrationFromMarks(m_paper, QPointF(m_measured[0]->value(), m_measured[1]->value()),
                                        QPointF(m_measured[2]->value(), m_measured[3]->value()), &error);
    // On failure, only the message changes and the correction boxes keep their earlier values.
    if (!c) {
        m_message->setText(QStringLiteral("提示: ") + error);
        return;
    }
    // Computed values take effect only after Save.
    m_offsetX->setValue(c->offsetXMm);
    m_offsetY->setValue(c->offsetYMm);
    m_scale->setValue(c->scalePercent);
    m_message->setText(QStringLiteral("提示: 已算出校正，点“保存”后生效"));
}

void TfrmCalibration::btnSaveClick()
{
    QString error;
    // The boxes hold whatever is current, whether computed, loaded or typed.
    const PrinterCalibration c{m_offsetX->value(), m_offsetY->value(), m_scale->value()};
    // The key is the combo's text, which may be a typed name of a printer that is not installed.
    if (!setPrinterCalibration(m_printer->currentText(), c, &error)) {
        m_message->setText(QStringLiteral("提示: 保存失败：") + error);
        return;
    }
    m_message->setText(QStringLiteral("提示: 保存成功"));
}

} // namespace designer
