// The receipt list's template box and printing.
#include "receipts/ListFrm.h"

#include "ui_ListFrm.h"

#include "core/Shell.h"
#include "grid/DataGrid.h"
#include "receipts/EditTemplate.h"
#include "receipts/PrintReceipt.h"
#include "receipts/ReceiptPrint.h"
#include "widgets/MessageBoxes.h"

#include <QDir>
#include <QSignalBlocker>

// Wires the template box and buttons, then the shared template list's signals; these connections
// come before load() so whatever load() announces already reaches showTemplates and
// showChosenTemplate.
void TfrmList::setupTemplates()
{
    connect(ui->cbbTemplate, &QComboBox::currentIndexChanged, this, &TfrmList::cbbTemplateChange);
    connect(ui->btnRefreshTemplate, &QPushButton::clicked, this, &TfrmList::btnRefreshTemplateClick);
    connect(ui->btnOpenTemplateFolder, &QPushButton::clicked, this, &TfrmList::btnOpenTemplateFolderClick);
    connect(ui->btnEditTemplate, &QPushButton::clicked, this, &TfrmList::btnEditTemplateClick);
    connect(ui->btnPreview, &QPushButton::clicked, this, [this] { PrintReport(true); });
    connect(ui->btnPrint, &QPushButton::clicked, this, [this] { PrintReport(false); });
    ReceiptPrint::TemplateChoice& templates = ReceiptPrint::Templates();
    connect(&templates, &ReceiptPrint::TemplateChoice::listChanged, this, &TfrmList::showTemplates);
    connect(&templates, &ReceiptPrint::TemplateChoice::chosenChanged, this, &TfrmList::showChosenTemplate);
    // The list is made once per run: it reads the templates and takes the
    // stored choice.
    templates.load();
}

void TfrmList::showTemplates(const QStringList& names, int index)
{
    // Blocking keeps clear, addItems and setCurrentIndex from firing currentIndexChanged, which
    // would call cbbTemplateChange and feed the box's own refill back into the shared choice.
    const QSignalBlocker block(ui->cbbTemplate);
    ui->cbbTemplate->clear();
    ui->cbbTemplate->addItems(names);
    ui->cbbTemplate->setCurrentIndex(index);
}

void TfrmList::showChosenTemplate(int index)
{
    // Mirrors a choice made elsewhere, blocked for the same reason as in showTemplates.
    const QSignalBlocker block(ui->cbbTemplate);
    ui->cbbTemplate->setCurrentIndex(index);
}

void TfrmList::cbbTemplateChange(int index)
{
    // Only the user's picks arrive here, since the box's own updates are blocked.
    ReceiptPrint::Templates().choose(index);
}

// The first template is chosen again; the stored position stays until the
// next choice.
void TfrmList::btnRefreshTemplateClick()
{
    ReceiptPrint::Templates().refresh();
}

void TfrmList::btnOpenTemplateFolderClick()
{
    // A missing folder is passed over silently rather than handed to the shell.
    if (QDir(ReceiptPrint::TemplateFolder()).exists())
        OpenWithShell(ReceiptPrint::TemplateFolder());
}

void TfrmList::btnEditTemplateClick()
{
    const QString file = ReceiptPrint::Templates().file();
    // An empty file name means no template is chosen, so the user is asked to pick one first.
    if (file.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择模板"));
        return;
    }
    EditTemplate(file, currentReceiptNo(), window());
}

void TfrmList::PrintReport(bool isPreview)
{
    // Only a result above zero rebinds the receipt list; zero or less leaves it untouched.
    if (PrintReceipt(currentReceiptNo(), isPreview, window()) > 0)
        BindReceiptMain();
}
