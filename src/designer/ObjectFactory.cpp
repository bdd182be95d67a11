/*
 * Builds the report objects the designer inserts: texts, field-bound texts or pictures, system
 * texts, pictures from image files, lines, shapes and codes. Each maker starts from object(),
 * which sets the kind, its class name and a size given in millimetres, then fills in the kind's
 * own fields. Picture bytes pass isPicture both when picked in the file dialog and when given to
 * makePicture. dataSetComponent maps a short data set name from an expression to the component
 * name stored on the object.
 */
#include "designer/ObjectFactory.h"

#include "designer/DesignDocument.h"
#include "report/DelphiStream.h"
#include "widgets/MessageBoxes.h"

#include <QFile>

#include <QImage>

namespace designer {

using namespace report;

namespace {

/// Receipts print in a Chinese face (宋体, or the CJK face the system has).
ReportFont receiptFont()
{
    ReportFont f;
    f.name = QStringLiteral("宋体");
    f.height = -13;
    f.charset = 134;
    return f;
}

// Sizes are given in millimetres; toPx turns them into the template's pixel units.
ReportObject object(ObjectKind kind, double widthMm, double heightMm)
{
    ReportObject o;
    o.kind = kind;
    o.className = objectClassName(kind);
    o.width = toPx(widthMm);
    o.height = toPx(heightMm);
    return o;
}

} // namespace

QString dataSetComponent(const ReportTemplate& report, const QString& name)
{
    // Data sets declared in the template come first, matched case-insensitively. Only then do the
    // fixed names s and d apply, matched exactly; any other name gives an empty string.
    for (const DataSetRef& d : report.dataSets) {
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return d.dataSet;
    }
    if (name == QLatin1String("s"))
        return QStringLiteral("frxDsSetting");
    if (name == QLatin1String("d"))
        return QStringLiteral("frxDsData");
    return {};
}

ReportObject makeText(const QString& text)
{
    ReportObject o = object(ObjectKind::Memo, 30, 6);
    o.text = text;
    o.font = receiptFont();
    o.parentFont = false;
    o.vAlign = VAlign::Center;
    return o;
}

ReportObject makeField(const ReportTemplate& report, const QString& dataSet, const QString& field,
                       bool picture)
{
    // A picture field gets no text. A plain field prints its bracket expression: d with Total
    // gives [d."Total"].
    ReportObject o = picture ? object(ObjectKind::Picture, 30, 20) : makeText();
    o.dataSet = dataSetComponent(report, dataSet);
    o.dataSetName = dataSet;
    o.dataField = field;
    if (picture) {
        o.center = true;
    } else {
        o.text = QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
    }
    return o;
}

ReportObject makeSystemText(const QString& expression)
{
    ReportObject o = makeText(expression);
    // makeText set className for a Memo, so it is set again after the kind changes.
    o.kind = ObjectKind::SysMemo;
    o.className = objectClassName(o.kind);
    return o;
}

bool isPicture(const QByteArray& imageFile, QString* error)
{
    if (imageFile.size() > MaxPictureBytes) {
        *error = QStringLiteral("图片太大（超过 20 MB）。");
        return false;
    }
    if (QImage::fromData(imageFile).isNull()) {
        *error = QStringLiteral("这个文件不是可以显示的图片。");
        return false;
    }
    return true;
}

std::optional<QByteArray> askForPicture(const QString& title)
{
    const QString path = ChooseFile(FileDialogKind::Open, title, QString(),
                                    QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    QString error = QStringLiteral("无法读取图片文件：") + path;
    // A file over the limit is not read at all and gets the read-error message.
    if (file.open(QIODevice::ReadOnly) && file.size() <= MaxPictureBytes) {
        const QByteArray bytes = file.readAll();
        if (isPicture(bytes, &error))
            return bytes;
    }
    ShowError(error);
    return std::nullopt;
}

std::optional<ReportObject> makePicture(const QByteArray& imageFile, QString* error)
{
    if (!isPicture(imageFile, error))
        return std::nullopt;
    const QImage image = QImage::fromData(imageFile);
    ReportObject o = object(ObjectKind::Picture, 30, 20);
    // Designed at 96 dpi: a small picture keeps its size, a large one is fitted.
    const QSizeF size = QSizeF(image.size()).scaled(QSizeF(toPx(60), toPx(60)), Qt::KeepAspectRatio);
    // scaled() grows as well as shrinks to fit the 60 mm square, so the fitted size is used only
    // for larger images. For example, 1000×500 px becomes 60 mm by 30 mm, while 100×50 px would
    // scale up, fails this test and keeps 100×50.
    if (image.width() > size.width() || image.height() > size.height()) {
        o.width = size.width();
        o.height = size.height();
    } else {
        o.width = image.width();
        o.height = image.height();
    }
    o.pictureData = delphi::pictureStreamFromImage(imageFile);
    return o;
}

ReportObject makeLine(bool vertical)
{
    // A vertical line has zero width; a horizontal one has zero height.
    ReportObject o = object(ObjectKind::Line, vertical ? 0 : 50, vertical ? 20 : 0);
    o.frame.typ = vertical ? 1 : 4;
    return o;
}

ReportObject makeShape(ShapeKind shape)
{
    ReportObject o = object(ObjectKind::Shape, 30, 15);
    o.shape = shape;
    return o;
}

/// A code of @p type that prints the receipt's number, with a sample to show while designing.
ReportObject code(ObjectKind kind, const QString& type, double widthMm, double heightMm)
{
    // The expression is what prints, the data's ReceiptNO field; the text holds the sample shown
    // while designing.
    ReportObject o = object(kind, widthMm, heightMm);
    o.barType = type;
    o.expression = QStringLiteral("<d.\"ReceiptNO\">");
    o.text = QStringLiteral("12345678");
    return o;
}

ReportObject makeBarcode()
{
    return code(ObjectKind::Barcode, QStringLiteral("bcCode128"), 50, 15);
}

ReportObject makeQrCode()
{
    return code(ObjectKind::Barcode2D, QStringLiteral("bcCodeQR"), 25, 25);
}

} // namespace designer
