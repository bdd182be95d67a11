#pragma once

#include "custom/PictureFrm.h"

/// "设置二维码": the QR-code picture printed beside the bottom remark
/// (column QRCode). Besides choosing a picture file, the user may type a
/// text or link and make the QR code from it ("生成").
class TfrmQRCode : public TfrmPicture
{
    Q_OBJECT
public:
    explicit TfrmQRCode(QWidget* parent = nullptr);

    /// The window of the run, created on first use as a window of @p owner.
    static TfrmQRCode* Instance(QWidget* owner);
    /// Instance(owner), shown modeless and brought to the front; for an
    /// administrator only (others get the role message and nothing).
    /// What prints on every receipt is guarded like the receipts themselves.
    static TfrmQRCode* ShowInstance(QWidget* owner);

private:
    void btnMakeQRClick();
};
