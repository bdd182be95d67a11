// The receipt list's template box and printing.
#include "receipts/ListFrm.h"

#include "ui_ListFrm.h"

#include "core/Shell.h"
#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "receipts/PrintJob.h"
#include "receipts/ReceiptPrint.h"
#include "report/PreviewFrm.h"
#include "report/ReportPrinter.h"
#include "widgets/MessageBoxes.h"

#include <QDateTime>
#include <QDir>
#include <QPrinter>
#include <QSignalBlocker>

namespace {

const QString kMain = QStringLiteral("Main");
const QString kTemplateIndex = QStringLiteral("TemplateIndex");

} // namespace

void TfrmList::setupTemplates()
{
    connect(ui->cbbTemplate, &QComboBox::currentIndexChanged, this, &TfrmList::cbbTemplateChange);
    connect(ui->btnRefreshTemplate, &QPushButton::clicked, this, &TfrmList::btnRefreshTemplateClick);
    connect(ui->btnOpenTemplateFolder, &QPushButton::clicked, this, &TfrmList::btnOpenTemplateFolderClick);
    connect(ui->btnEditTemplate, &QPushButton::clicked, this, &TfrmList::btnEditTemplateClick);
    connect(ui->btnPreview, &QPushButton::clicked, this, [this] { PrintReport(true); });
    connect(ui->btnPrint, &QPushButton::clicked, this, [this] { PrintReport(false); });
    LoadTemplateList();
    // The stored position; one beyond the list chooses nothing.
    const int stored = ReadIniInteger(kMain, kTemplateIndex, 0, kConfigIni);
    const QSignalBlocker block(ui->cbbTemplate);
    ui->cbbTemplate->setCurrentIndex(stored >= 0 && stored < ui->cbbTemplate->count() ? stored : -1);
}

void TfrmList::LoadTemplateList()
{
    {
        const QSignalBlocker block(ui->cbbTemplate);
        ui->cbbTemplate->clear();
        ui->cbbTemplate->addItems(ReceiptPrint::TemplateNames());
        ui->cbbTemplate->setCurrentIndex(ui->cbbTemplate->count() > 0 ? 0 : -1);
    }
    emit templatesChanged(templateNames(), templateIndex());
}

QStringList TfrmList::templateNames() const
{
    QStringList names;
    for (int i = 0; i < ui->cbbTemplate->count(); ++i)
        names << ui->cbbTemplate->itemText(i);
    return names;
}

int TfrmList::templateIndex() const
{
    return ui->cbbTemplate->currentIndex();
}

void TfrmList::SelectTemplate(int index)
{
    {
        const QSignalBlocker block(ui->cbbTemplate);
        ui->cbbTemplate->setCurrentIndex(index);
    }
    WriteIniInteger(kMain, kTemplateIndex, index, kConfigIni);
}

void TfrmList::cbbTemplateChange(int index)
{
    emit templateChosen(index);
    WriteIniInteger(kMain, kTemplateIndex, index, kConfigIni);
}

// The first template is chosen again; the stored position stays until the
// next choice.
void TfrmList::btnRefreshTemplateClick()
{
    LoadTemplateList();
}

void TfrmList::btnOpenTemplateFolderClick()
{
    if (QDir(ReceiptPrint::TemplateFolder()).exists())
        OpenWithShell(ReceiptPrint::TemplateFolder());
}

// Until the program has a report designer of its own, the template opens
// in the program the desktop has for it.
void TfrmList::btnEditTemplateClick()
{
    if (ui->cbbTemplate->currentIndex() < 0) {
        ShowInfo(QStringLiteral("请先选择模板"));
        return;
    }
    OpenWithShell(ReceiptPrint::TemplateFile(ui->cbbTemplate->currentText()));
}

void TfrmList::PrintReport(bool isPreview)
{
    const QString receiptNo = CurrentReceipt.ReceiptNO.trimmed();
    if (receiptNo.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择要打印的收据"));
        return;
    }
    if (ui->cbbTemplate->currentIndex() < 0) {
        ShowInfo(
            QStringLiteral("没有可用的打印模板：请把模板文件（.fr3）放入目录“%1”，再点【刷新】并选择模板。")
                .arg(QDir::toNativeSeparators(ReceiptPrint::TemplateFolder())));
        return;
    }
    QList<RowSet> sets;
    QString error;
    if (!ReceiptPrint::ReadPrintData(Db::Connection(), receiptNo, &sets, &error)) {
        ShowMethodError(QStringLiteral("PrintReport"), error);
        return;
    }
    const std::optional<PreparedReport> prepared =
        PrepareReport(ReceiptPrint::TemplateFile(ui->cbbTemplate->currentText()), sets, &error);
    if (!prepared) {
        ShowError(error);
        return;
    }
    if (isPreview) {
        report::TfrmPreview preview(prepared->pages, receiptNo, prepared->warnings, window());
        connect(&preview, &report::TfrmPreview::printed, this, [this, receiptNo] { afterPrint(receiptNo); });
        preview.exec();
        return;
    }
    std::unique_ptr<QPrinter> printer = report::defaultPrinter(&error);
    if (!printer || !report::printReport(prepared->pages, printer.get(), &error)) {
        ShowError(error);
        return;
    }
    afterPrint(receiptNo);
}

void TfrmList::afterPrint(const QString& receiptNo)
{
    QString error;
    if (!ReceiptPrint::CountPrint(Db::Connection(), receiptNo, QDateTime::currentDateTime(), &error))
        ShowMethodError(QStringLiteral("ExecSql"), error);
    BindReceiptMain();
}

void TfrmList::ReceiptStored(const QString& receiptNo, bool print, bool preview)
{
    BindReceiptMain();
    CurrentReceipt.ReceiptNO = receiptNo;
    if (print)
        PrintReport(preview);
}
