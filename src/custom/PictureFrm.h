#pragma once

#include "widgets/BaseFrm.h"
#include "custom/SettingStore.h"

#include <QByteArray>

namespace Ui {
class TfrmPicture;
}

/// The common window of "设置 Logo" (TfrmLogo) and "设置二维码" (TfrmQRCode):
/// a preview of the stored or chosen picture, the chosen file, "保存" and
/// "删除". The two windows differ only in the column they work on.
///
/// The preview reloads from the database at every showing. A chosen JPEG
/// file is stored as it is; a PNG, BMP or GIF file is stored converted to
/// JPEG; other files are refused with a message.
class TfrmPicture : public TfrmBase
{
    Q_OBJECT
public:
    TfrmPicture(SettingStore::Picture column, const QString& caption, QWidget* parent);
    ~TfrmPicture() override;

    /// True when the preview holds a picture (stored, chosen or made).
    bool hasPicture() const { return !m_jpeg.isEmpty(); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Puts @p jpeg (already checked to decode) into the preview.
    void showPicture(const QByteArray& jpeg);
    void setMessage(const QString& text);

    Ui::TfrmPicture* ui;

private:
    void connectSignals();
    void FormShow();
    void btnSelectClick();
    void btnSaveClick();
    void btnDeleteClick();
    void clearPreview();

    SettingStore::Picture m_column;
    QByteArray m_jpeg; ///< the picture in the preview, as it would be stored
};
