/*
 * Drives the Logo and QR-code picture windows as a user would and checks what they show and what
 * lands in tb_Setting. Each test gets a fresh program folder and message recorder from init, and
 * cleanup fails the test if any error message was recorded. File choices are answered from the
 * recorder's fileAnswers queue, which the test fills before clicking a control that opens the
 * dialog. Pictures are written to the folder with writePicture and read back from the database
 * with storedColumn. The helpers message and preview read lblMsg and Image1.
 */
#include "WidgetTestSupport.h"
#include "WindowTestSupport.h"

#include "custom/LogoFrm.h"
#include "custom/PictureFile.h"
#include "custom/QRCodeFrm.h"
#include "data/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

/// A picture file of @p format with a red disc, so it is no blank image.
QString writePicture(const QString& folder, const QString& name, const QSize& size, const char* format)
{
    // The transparent fill leaves only the disc painted, so the saved file is not a blank image.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setBrush(Qt::red);
    p.drawEllipse(QRect(QPoint(0, 0), size));
    p.end();
    const QString path = QDir(folder).filePath(name);
    // An empty path means the save failed; callers check it with QVERIFY.
    return image.save(path, format) ? path : QString();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // An unreadable file gives empty bytes, which never matches a stored picture.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// The column of every row of tb_Setting, in id order.
QList<QByteArray> storedColumn(const char* column)
{
    QList<QByteArray> out;
    // The column name is placed into the SQL text, so only fixed names from this file may be
    // passed.
    QSqlQuery q =
        GetQuery(QStringLiteral("select %1 from tb_Setting order by id").arg(QLatin1String(column)));
    while (q.next())
        out << q.value(0).toByteArray();
    return out;
}

bool isJpeg(const QByteArray& data)
{
    // FF D8 FF is the start-of-image marker every JPEG file begins with.
    return data.startsWith("\xFF\xD8\xFF");
}

QString message(QWidget* w)
{
    return child<QLabel>(w, "lblMsg")->text();
}

QSize preview(QWidget* w)
{
    const QLabel* image = child<QLabel>(w, "Image1");
    // The label's size, not the pixmap's, is the shown preview; a label with no pixmap gives an
    // invalid QSize, so comparing with QSize() means "nothing shown".
    return image->pixmap().isNull() ? QSize() : image->size();
}

} // namespace

class TestPictureFrm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void controlsAndCaptions();
    void previewSize_data();
    void previewSize();
    void choosingAFile_data();
    void choosingAFile();
    void clickOnPreviewChooses();
    void saveStoresJpegInEveryRow();
    void saveWithoutPictureAsks();
    void deleteEmptiesOnlyItsColumn();
    void showingReloadsFromDatabase();
    void withoutRowSaveAndDeleteFail();
    void qrCodeFromText();
    void screenshots();

private:
    // Created in init and deleted in cleanup for every test function, so no test sees another's
    // files or messages.
    TempProgramFolder* m_folder = nullptr;
    MessageRecorder* m_messages = nullptr;
};

void TestPictureFrm::init()
{
    m_folder = new TempProgramFolder;
    QVERIFY(m_folder->isValid());
    m_messages = new MessageRecorder;
}

void TestPictureFrm::cleanup()
{
    // Checked before the recorder is deleted, so errors from the test body are still counted.
    QVERIFY2(m_messages->texts(MessageKind::Error).isEmpty(),
             qPrintable(m_messages->texts(MessageKind::Error).join(u'\n')));
    // The recorder goes first and the folder after.
    delete m_messages;
    delete m_folder;
}

void TestPictureFrm::controlsAndCaptions()
{
    TfrmLogo logo;
    TfrmQRCode qr;
    QCOMPARE(logo.windowTitle(), QStringLiteral("设置 Logo"));
    QCOMPARE(qr.windowTitle(), QStringLiteral("设置二维码"));
    for (QWidget* w : {static_cast<QWidget*>(&logo), static_cast<QWidget*>(&qr)}) {
        QCOMPARE(message(w), QStringLiteral("提示"));
        QCOMPARE(child<QPushButton>(w, "btnSave")->text(), QStringLiteral("保存"));
        QVERIFY(child<QPushButton>(w, "btnSave")->isDefault());
        QCOMPARE(child<QPushButton>(w, "btnDelete")->text(), QStringLiteral("删除"));
        QCOMPARE(child<QLabel>(w, "lblPic")->text(), QStringLiteral("图片"));
        // These calls only prove the controls exist, since child ends the program when a name is
        // missing.
        child<QLineEdit>(w, "edtPic");
        child<QToolButton>(w, "btnSelect");
    }
    // gbMakeQR is the one control that differs: hidden in the Logo window, shown in the QR window.
    QVERIFY(child<QWidget>(&logo, "gbMakeQR")->isHidden());
    QVERIFY(!child<QWidget>(&qr, "gbMakeQR")->isHidden());
}

void TestPictureFrm::previewSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("expected");
    // Pictures up to 200 high keep their size; taller ones are scaled to 200 high and the width is
    // scaled the same way and rounded.
    QTest::newRow("150 high keeps its size") << QSize(300, 150) << QSize(300, 150);
    QTest::newRow("400x800 halves") << QSize(400, 800) << QSize(100, 200);
    QTest::newRow("exactly 200") << QSize(50, 200) << QSize(50, 200);
    // 333 × 200 / 401 = 166.08, rounded to 166.
    QTest::newRow("wide and tall") << QSize(333, 401) << QSize(166, 200);        // 166.08
    // 5 × 200 / 400 = 2.5, which the expected 2 shows rounding to even.
    QTest::newRow("half rounds to even down") << QSize(5, 400) << QSize(2, 200); // 2.5
    QTest::newRow("half rounds to even up") << QSize(3, 400) << QSize(2, 200);   // 1.5
    // 302 × 200 / 401 = 150.62, rounded up to 151.
    QTest::newRow("above half rounds up") << QSize(302, 401) << QSize(151, 200); // 150.62
}

void TestPictureFrm::previewSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, expected);
    QCOMPARE(PictureFile::PreviewSize(picture), expected);
}

void TestPictureFrm::choosingAFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("format"); // "text": words in the file; "broken": a JPEG cut short
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QSize>("expectedPreview");
    QTest::addColumn<QString>("expectedMessage");
    QTest::newRow("jpeg 400x800") << "logo.jpg" << QSize(400, 800) << "JPEG" << true << QSize(100, 200)
                                  << "提示";
    QTest::newRow("jpeg 150 high") << "small.jpeg" << QSize(90, 150) << "JPEG" << true << QSize(90, 150)
                                   << "提示";
    QTest::newRow("png is converted")
        << "logo.png" << QSize(240, 120) << "PNG" << true << QSize(240, 120) << "提示";
    QTest::newRow("bmp is converted")
        << "logo.bmp" << QSize(60, 60) << "BMP" << true << QSize(60, 60) << "提示";
    QTest::newRow("text named jpg is refused")
        << "fake.jpg" << QSize() << "text" << true << QSize() << "提示: 只能使用 JPEG、PNG、BMP 或 GIF 图片";
    QTest::newRow("broken jpeg is refused")
        << "cut.jpg" << QSize() << "broken" << true << QSize() << "提示: 图片已损坏，无法读取";
    QTest::newRow("other format is refused") << "logo.ppm" << QSize(20, 20) << "PPM" << true << QSize()
                                             << "提示: 只能使用 JPEG、PNG、BMP 或 GIF 图片";
    QTest::newRow("missing file") << "gone.jpg" << QSize(20, 20) << "JPEG" << false << QSize()
                                  << "提示: 图片不存在";
}

void TestPictureFrm::choosingAFile()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QString, format);
    QFETCH(bool, exists);
    QFETCH(QSize, expectedPreview);
    QFETCH(QString, expectedMessage);
    QString path = QDir(m_folder->path()).filePath(name);
    // Text and broken files are written by hand, whatever exists says.
    if (format == QLatin1String("text") || format == QLatin1String("broken")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(format == QLatin1String("text") ? "not a picture at all" : "\xFF\xD8\xFF\xE0 cut short");
    } else if (exists) {
        path = writePicture(m_folder->path(), name, size, qPrintable(format));
        QVERIFY(!path.isEmpty());
    }
    TfrmLogo w;
    // "earlier" stands in for an earlier choice, so a refused file can be seen leaving the field
    // as it was.
    child<QLineEdit>(&w, "edtPic")->setText(QStringLiteral("earlier"));
    m_messages->fileAnswers << path;
    QTest::mouseClick(child<QToolButton>(&w, "btnSelect"), Qt::LeftButton);
    QCOMPARE(preview(&w), expectedPreview);
    QCOMPARE(message(&w), expectedMessage);
    // The path shows in the field only when a preview was accepted.
    QCOMPARE(child<QLineEdit>(&w, "edtPic")->text(),
             expectedPreview.isValid() ? path : QStringLiteral("earlier"));
    QCOMPARE(w.hasPicture(), expectedPreview.isValid());

    // A cancelled dialog changes nothing.
    QTest::mouseClick(child<QToolButton>(&w, "btnSelect"), Qt::LeftButton);
    QCOMPARE(preview(&w), expectedPreview);
}

void TestPictureFrm::clickOnPreviewChooses()
{
    const QString path = writePicture(m_folder->path(), QStringLiteral("a.jpg"), QSize(40, 30), "JPEG");
    TfrmLogo w;
    m_messages->fileAnswers << path;
    // Clicking the preview opens the same file dialog; the empty queue proves the queued answer
    // was used.
    QTest::mouseClick(child<QLabel>(&w, "Image1"), Qt::LeftButton);
    QVERIFY(m_messages->fileAnswers.isEmpty());
    QCOMPARE(preview(&w), QSize(40, 30));
}

void TestPictureFrm::saveStoresJpegInEveryRow()
{
    // A second row proves that saving writes to every row, not just the first.
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Setting (id, Title) values (2, ?)"),
                    {QStringLiteral("第二行")}));
    const QString jpg = writePicture(m_folder->path(), QStringLiteral("logo.jpg"), QSize(400, 800), "JPEG");
    const QString png = writePicture(m_folder->path(), QStringLiteral("qr.png"), QSize(100, 100), "PNG");
    TfrmLogo logo;
    m_messages->fileAnswers << jpg;
    // A JPEG of 400x800 is chosen and saved; its bytes must reach the database unchanged.
    QTest::mouseClick(child<QToolButton>(&logo, "btnSelect"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&logo, "btnSave"), Qt::LeftButton);
    QCOMPARE(message(&logo), QStringLiteral("提示: 保存成功"));
    // A JPEG file is stored byte for byte, in every row.
    QCOMPARE(storedColumn("Logo"), QList<QByteArray>({fileBytes(jpg), fileBytes(jpg)}));

    TfrmQRCode qr;
    m_messages->fileAnswers << png;
    QTest::mouseClick(child<QToolButton>(&qr, "btnSelect"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&qr, "btnSave"), Qt::LeftButton);
    QCOMPARE(message(&qr), QStringLiteral("提示: 保存成功"));
    // Saving in the QR window fills QRCode in both rows.
    const QList<QByteArray> stored = storedColumn("QRCode");
    QCOMPARE(stored.size(), 2);
    QVERIFY(isJpeg(stored[0])); // the PNG went in as JPEG
    // The conversion keeps the picture's full size; only the preview is scaled.
    QCOMPARE(QImage::fromData(stored[0]).size(), QSize(100, 100));
    QCOMPARE(storedColumn("Logo").value(0), fileBytes(jpg)); // the logo is untouched
}

void TestPictureFrm::saveWithoutPictureAsks()
{
    TfrmQRCode w;
    QTest::mouseClick(child<QPushButton>(&w, "btnSave"), Qt::LeftButton);
    QCOMPARE(message(&w), QStringLiteral("提示: 请选择图片"));
    // With no picture chosen, the one row keeps its empty QRCode.
    QCOMPARE(storedColumn("QRCode"), QList<QByteArray>({QByteArray()}));
}

void TestPictureFrm::deleteEmptiesOnlyItsColumn()
{
    // Both columns are filled with the same blank 30x20 JPEG, so a delete that cleared too much
    // would show.
    const QByteArray jpeg = PictureFile::ToJpeg(QImage(QSize(30, 20), QImage::Format_RGB32));
    QVERIFY(
        ExecSqlWithBlob(QStringLiteral("update tb_Setting set Logo = :Logo"), QStringLiteral("Logo"), &jpeg));
    QVERIFY(ExecSqlWithBlob(QStringLiteral("update tb_Setting set QRCode = :QRCode"),
                            QStringLiteral("QRCode"), &jpeg));
    TfrmLogo w;
    // Showing the window loads the Logo column, so the preview shows the stored picture at 30x20.
    w.show();
    QCOMPARE(preview(&w), QSize(30, 20));
    child<QLineEdit>(&w, "edtPic")->setText(QStringLiteral("/some/logo.jpg"));
    QTest::mouseClick(child<QPushButton>(&w, "btnDelete"), Qt::LeftButton);
    QCOMPARE(message(&w), QStringLiteral("提示: 删除成功"));
    QCOMPARE(preview(&w), QSize());
    // Deleting clears only the preview and the column; the path field keeps its text.
    QCOMPARE(child<QLineEdit>(&w, "edtPic")->text(), QStringLiteral("/some/logo.jpg"));
    QVERIFY(storedColumn("Logo").value(0).isEmpty());
    QCOMPARE(storedColumn("QRCode").value(0), jpeg);
    // Only the Logo value was emptied; the tb_Setting row itself was not deleted.
    QVERIFY(GetQuery(QStringLiteral("select Logo from tb_Setting")).next()); // the row stays
}

void TestPictureFrm::showingReloadsFromDatabase()
{
    TfrmQRCode w;
    w.show();
    QCOMPARE(preview(&w), QSize());
    const QByteArray jpeg = PictureFile::ToJpeg(QImage(QSize(400, 800), QImage::Format_RGB32));
    QVERIFY(ExecSqlWithBlob(QStringLiteral("update tb_Setting set QRCode = :QRCode"),
                            QStringLiteral("QRCode"), &jpeg));
    // Hiding and showing again loads the new data; 400x800 previews as 100x200 by the 200-high
    // rule.
    w.hide();
    w.show();
    QCOMPARE(preview(&w), QSize(100, 200));
    // Data that is no JPEG clears the preview instead of showing garbage.
    const QByteArray junk("junk");
    QVERIFY(ExecSqlWithBlob(QStringLiteral("update tb_Setting set QRCode = :QRCode"),
                            QStringLiteral("QRCode"), &junk));
    w.hide();
    w.show();
    QCOMPARE(preview(&w), QSize());
    QVERIFY(!w.hasPicture());
}

void TestPictureFrm::withoutRowSaveAndDeleteFail()
{
    // With no tb_Setting row, neither save nor delete has anything to update.
    QVERIFY(ExecSql(QStringLiteral("delete from tb_Setting")));
    const QString jpg = writePicture(m_folder->path(), QStringLiteral("logo.jpg"), QSize(40, 40), "JPEG");
    TfrmLogo w;
    w.show();
    m_messages->fileAnswers << jpg;
    QTest::mouseClick(child<QToolButton>(&w, "btnSelect"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&w, "btnSave"), Qt::LeftButton);
    QCOMPARE(message(&w), QStringLiteral("提示: 保存失败"));
    QTest::mouseClick(child<QPushButton>(&w, "btnDelete"), Qt::LeftButton);
    QCOMPARE(message(&w), QStringLiteral("提示: 删除失败"));
    // A failed save must not have inserted a row.
    QVERIFY(!SqlHasRows(QStringLiteral("select id from tb_Setting")));
}

void TestPictureFrm::qrCodeFromText()
{
    TfrmQRCode w;
    w.show();
    // Making a code with no text only gives a prompt and leaves the window without a picture.
    QTest::mouseClick(child<QPushButton>(&w, "btnMakeQR"), Qt::LeftButton);
    QCOMPARE(message(&w), QStringLiteral("提示: 请输入二维码的内容"));
    QVERIFY(!w.hasPicture());

    child<QLineEdit>(&w, "edtPic")->setText(QStringLiteral("/old/qr.jpg"));
    QTest::keyClicks(child<QLineEdit>(&w, "edtQRText"), QStringLiteral("https://example.edu.cn/"));
    child<QLineEdit>(&w, "edtQRText")->insert(QStringLiteral("缴费")); // typed through an input method
    QTest::mouseClick(child<QPushButton>(&w, "btnMakeQR"), Qt::LeftButton);
    // The code is made 400x400, so the preview shows it at 200x200 and the stored JPEG keeps
    // 400x400.
    QCOMPARE(preview(&w), QSize(200, 200));
    // A generated code replaces any chosen file, so the path field is cleared.
    QVERIFY(child<QLineEdit>(&w, "edtPic")->text().isEmpty());
    QTest::mouseClick(child<QPushButton>(&w, "btnSave"), Qt::LeftButton);
    QCOMPARE(message(&w), QStringLiteral("提示: 保存成功"));
    const QByteArray stored = storedColumn("QRCode").value(0);
    QVERIFY(isJpeg(stored));
    QCOMPARE(QImage::fromData(stored).size(), QSize(400, 400));
}

void TestPictureFrm::screenshots()
{
    // Renders the three windows for a person to look at when TQ_SCREENSHOTS names a folder.
    const QString folder = qEnvironmentVariable("TQ_SCREENSHOTS");
    const QString jpg = writePicture(m_folder->path(), QStringLiteral("logo.jpg"), QSize(400, 300), "JPEG");
    TfrmLogo logo;
    logo.show(); // showing reloads from the database, so choose afterwards
    m_messages->fileAnswers << jpg;
    QTest::mouseClick(child<QToolButton>(&logo, "btnSelect"), Qt::LeftButton);
    TfrmQRCode qr;
    qr.show();
    child<QLineEdit>(&qr, "edtQRText")->setText(QStringLiteral("https://example.edu.cn"));
    QTest::mouseClick(child<QPushButton>(&qr, "btnMakeQR"), Qt::LeftButton);
    for (QWidget* w : {static_cast<QWidget*>(&logo), static_cast<QWidget*>(&qr)}) {
        const QPixmap shot = w->grab();
        QVERIFY(!shot.isNull());
        // Each file is named after the window's objectName.
        if (!folder.isEmpty())
            shot.save(folder + u'/' + w->objectName() + QStringLiteral(".png"));
    }
}

QTEST_MAIN(TestPictureFrm)
#include "tst_picturefrm.moc"
