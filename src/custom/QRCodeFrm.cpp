#include "custom/QRCodeFrm.h"

#include "ui_PictureFrm.h"

#include "widgets/KeptWindow.h"
#include "widgets/RightCheck.h"
#include "custom/PictureFile.h"
#include "report/Barcode.h"

namespace {

QPointer<TfrmQRCode> g_qrCodeWindow;

/// Pixels of a made QR code: sharp enough for print, previewed at 200.
constexpr int kQrPixels = 400;

} // namespace

TfrmQRCode::TfrmQRCode(QWidget* parent)
    : TfrmPicture(SettingStore::Picture::QRCode, QStringLiteral("设置二维码"), parent)
{
    setObjectName(QStringLiteral("frmQRCode"));
    ui->gbMakeQR->setVisible(true);
    connect(ui->btnMakeQR, &QPushButton::clicked, this, &TfrmQRCode::btnMakeQRClick);
}

TfrmQRCode* TfrmQRCode::Instance(QWidget* owner)
{
    return KeptWindow(g_qrCodeWindow, owner);
}

// Opened by administrators only: nothing is shown to anyone else but the
// refusal.
TfrmQRCode* TfrmQRCode::ShowInstance(QWidget* owner)
{
    if (!CheckRight(CurrentUser, Right::CustomizeReceipts))
        return nullptr;
    return ShowKeptWindow(g_qrCodeWindow, owner);
}

void TfrmQRCode::btnMakeQRClick()
{
    QString error;
    const QImage image = report::makeQrImage(ui->edtQRText->text().trimmed(), kQrPixels, &error);
    if (image.isNull()) {
        setMessage(QStringLiteral("提示: ") + error);
        return;
    }
    // Made, not chosen: no file stands behind the preview now.
    ui->edtPic->clear();
    showPicture(PictureFile::ToJpeg(image));
    setMessage(QStringLiteral("提示: 二维码已生成，请保存"));
}
