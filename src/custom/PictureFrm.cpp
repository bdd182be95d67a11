/*
 * Shows and edits one picture column of the print settings. FormShow reloads the stored JPEG at
 * every showing. btnSelectClick reads a chosen file through PictureFile::ReadFile and puts its
 * JPEG into the preview. Save writes m_jpeg back to the column, and delete empties the column.
 * m_jpeg and the preview label always change together: showPicture fills both and clearPreview
 * empties both, so hasPicture matches what the user sees.
 */
#include "custom/PictureFrm.h"

#include "ui_PictureFrm.h"

#include "custom/PictureFile.h"
#include "widgets/MessageBoxes.h"

#include <QFileInfo>
#include <QMouseEvent>

TfrmPicture::TfrmPicture(SettingStore::Picture column, const QString& caption, QWidget* parent)
    : TfrmBase(parent), ui(new Ui::TfrmPicture), m_column(column)
{
    ui->setupUi(this);
    setWindowTitle(caption);
    // The filter on the preview label lets eventFilter see its mouse releases.
    ui->Image1->installEventFilter(this);
    // The window starts with the empty frame, so hasPicture is false until FormShow or a choice
    // puts a picture in.
    clearPreview();
    connectSignals();
}

TfrmPicture::~TfrmPicture()
{
    delete ui;
}

void TfrmPicture::connectSignals()
{
    connect(ui->btnSelect, &QToolButton::clicked, this, &TfrmPicture::btnSelectClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TfrmPicture::btnSaveClick);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TfrmPicture::btnDeleteClick);
}

void TfrmPicture::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // This runs after the base handling at every showing, so a chosen but unsaved picture gives
    // way to the stored one, unless the table has no row.
    FormShow();
}

bool TfrmPicture::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the preview chooses a picture, as "..." does.
    if (watched == ui->Image1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        btnSelectClick();
        // Returning true consumes the release, so the label does nothing more with it.
        return true;
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmPicture::FormShow()
{
    QString error;
    const std::optional<QByteArray> stored = SettingStore::LoadPicture(m_column, &error);
    if (!error.isEmpty())
        ShowMethodError(QStringLiteral("GetQuery"), error);
    // LoadPicture gives nullopt both on a database error, which was just shown, and when there is
    // no row.
    if (!stored)
        return; // no settings row: the preview stays as it is
    // An empty column and data that does not decode are treated alike: the empty frame is shown
    // and hasPicture turns false.
    if (stored->isEmpty() || !PictureFile::FromJpeg(*stored)) {
        clearPreview();
        return;
    }
    showPicture(*stored);
}

void TfrmPicture::showPicture(const QByteArray& jpeg)
{
    const std::optional<PictureFile::Picture> picture = PictureFile::FromJpeg(jpeg);
    if (!picture) {
        clearPreview();
        return;
    }
    m_jpeg = jpeg;
    // For example, an 800×600 picture previews at 267×200 and a 400×400 made QR code at 200×200.
    ui->Image1->setFixedSize(PictureFile::PreviewSize(picture->image.size()));
    ui->Image1->setPixmap(QPixmap::fromImage(picture->image));
}

void TfrmPicture::clearPreview()
{
    m_jpeg.clear();
    ui->Image1->clear();
    ui->Image1->setFixedSize(200, 200); // an empty frame to click on
}

void TfrmPicture::setMessage(const QString& text)
{
    ui->lblMsg->setText(text);
}

void TfrmPicture::btnSelectClick()
{
    const QString path = ChooseFile(FileDialogKind::Open, windowTitle(), ui->edtPic->text(),
                                    QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp *.gif)"));
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        setMessage(QStringLiteral("提示: 图片不存在"));
        return;
    }
    QString error;
    const std::optional<PictureFile::Picture> picture = PictureFile::ReadFile(path, &error);
    if (!picture) {
        setMessage(QStringLiteral("提示: ") + error);
        return;
    }
    // The preview takes the JPEG that ReadFile produced, which for a PNG, BMP or GIF file is the
    // converted data, not the file's bytes.
    ui->edtPic->setText(QFileInfo(path).absoluteFilePath());
    showPicture(picture->jpeg);
}

void TfrmPicture::btnSaveClick()
{
    // Only delete ever writes an empty column; save needs a picture.
    if (!hasPicture()) {
        setMessage(QStringLiteral("提示: 请选择图片"));
        return;
    }
    QString error;
    // A database error is shown in its own box. saved is also false when no row changed, and then
    // no error text is set.
    const bool saved = SettingStore::SavePicture(m_column, &m_jpeg, &error);
    if (!error.isEmpty())
        ShowMethodError(QStringLiteral("ExecSqlWithBlob"), error);
    setMessage(saved ? QStringLiteral("提示: 保存成功") : QStringLiteral("提示: 保存失败"));
}

void TfrmPicture::btnDeleteClick()
{
    QString error;
    const bool deleted = SettingStore::SavePicture(m_column, nullptr, &error);
    if (!error.isEmpty())
        ShowMethodError(QStringLiteral("ExecSqlWithBlob"), error);
    // The preview is cleared only after a row changed, so a failed delete leaves the picture
    // shown.
    if (!deleted) {
        setMessage(QStringLiteral("提示: 删除失败"));
        return;
    }
    clearPreview();
    setMessage(QStringLiteral("提示: 删除成功"));
}
