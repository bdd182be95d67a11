/*
 * Edits the three header texts of the print settings. FormCreate loads them once at construction.
 * Later showings reuse the kept window, so the boxes hold whatever was last typed. btnSaveClick
 * hands the box contents to SaveHeaderTexts, which trims them before storing while the boxes keep
 * the untrimmed text.
 */
#include "custom/SettingFrm.h"

#include "ui_SettingFrm.h"

#include "custom/SettingStore.h"
#include "widgets/KeptWindow.h"
#include "widgets/RightCheck.h"
#include "widgets/MessageBoxes.h"

namespace {

// Qt clears a QPointer when its window is destroyed.
QPointer<TfrmSetting> g_settingWindow;

} // namespace

TfrmSetting::TfrmSetting(QWidget* parent) : TfrmBase(parent), ui(new Ui::TfrmSetting)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSetting"));
    connect(ui->btnSave, &QPushButton::clicked, this, &TfrmSetting::btnSaveClick);
    FormCreate();
}

TfrmSetting::~TfrmSetting()
{
    delete ui;
}

TfrmSetting* TfrmSetting::Instance(QWidget* owner)
{
    return KeptWindow(g_settingWindow, owner);
}

// Opened by administrators only: nothing is shown to anyone else but the
// refusal.
TfrmSetting* TfrmSetting::ShowInstance(QWidget* owner)
{
    // The right is checked before ShowKeptWindow runs, so a refused user never causes the window
    // to be made.
    if (!CheckRight(CurrentUser, Right::CustomizeReceipts))
        return nullptr;
    return ShowKeptWindow(g_settingWindow, owner);
}

void TfrmSetting::FormCreate()
{
    // Without a settings row the boxes keep the default texts of the form.
    QString error;
    const std::optional<SettingStore::HeaderTexts> texts = SettingStore::LoadHeaderTexts(&error);
    if (!error.isEmpty())
        ShowMethodError(QStringLiteral("GetQuery"), error);
    // nullopt comes both after a load error, already shown, and when there is no row with id 1.
    if (!texts)
        return;
    ui->edtReceiptTitle->setText(texts->title);
    ui->edtRightRemark->setText(texts->label);
    ui->mmBottomRemark->setPlainText(texts->remark);
}

void TfrmSetting::btnSaveClick()
{
    const SettingStore::HeaderTexts texts{ui->edtReceiptTitle->text(), ui->edtRightRemark->text(),
                                          ui->mmBottomRemark->toPlainText()};
    QString error;
    const bool saved = SettingStore::SaveHeaderTexts(texts, &error);
    if (!error.isEmpty())
        ShowMethodError(QStringLiteral("ExecSql"), error);
    // saved is false without any error text when no row with id 1 exists, because nothing was
    // updated.
    ui->lblMsg->setText(saved ? QStringLiteral("提示: 保存成功") : QStringLiteral("提示: 保存失败"));
}
