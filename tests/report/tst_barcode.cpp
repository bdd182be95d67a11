/*
 * Paints barcodes with report::paintBarcode into white images, judges each result by counting dark
 * pixels, and checks report::makeQrImage. Data-driven rows cover each supported symbology for
 * success, and a set of bad inputs that must be refused with a warning naming the type or the
 * data. A further test reads the bars' direction from edge counts across a row and down a column
 * at three rotations.
 */
#include "report/Barcode.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

/// Dark pixels of a white image after painting the barcode into @p rect.
int paintAndCount(const QString& type, const QString& data, int rotation, QString* warning, bool* ok,
                  const QSize& size = QSize(300, 120))
{
    // The image starts all white, so every pixel with gray below 128 was painted by the barcode.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    *ok = report::paintBarcode(&painter, QRectF(QPointF(0, 0), size), type, data, rotation, warning);
    painter.end();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

} // namespace

class TestBarcode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void paints_data();
    void paints();
    void refuses_data();
    void refuses();
    void rotationTurnsTheBars();
    void qrImage();
};

void TestBarcode::paints_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("data");
    QTest::newRow("Code128") << "bcCode128" << "NO.2018012500001";
    QTest::newRow("Code128C") << "bcCode128C" << "2018012500001";
    QTest::newRow("Code39") << "bcCode39" << "ABC-123";
    QTest::newRow("Code39 extended") << "bcCode39Extended" << "abc+123";
    QTest::newRow("Code93") << "bcCode93" << "ABC123";
    // The EAN13, EAN8 and UPC-A data are one digit shorter than the full symbol, so the painter
    // must supply the check digit.
    QTest::newRow("EAN13 twelve digits") << "bcCodeEAN13" << "690123456789";
    QTest::newRow("EAN8") << "bcCodeEAN8" << "1234567";
    QTest::newRow("UPC-A") << "bcCodeUPC_A" << "01234567890";
    QTest::newRow("2 of 5 interleaved") << "bcCode_2_5_interleaved" << "12345678";
    QTest::newRow("Codabar without start/stop") << "bcCodeCodabar" << "123456";
    QTest::newRow("EAN128 plain") << "bcCodeEAN128B" << "ABC123";
    QTest::newRow("QR chinese") << "bcCodeQR" << "收据 NO.2018012500001 合计 ￥1,234.50";
    QTest::newRow("PDF417") << "bcCodePDF417" << "Tallyquill";
    QTest::newRow("DataMatrix") << "bcCodeDataMatrix" << "2018012500001";
}

void TestBarcode::paints()
{
    QFETCH(QString, type);
    QFETCH(QString, data);
    QString warning;
    bool ok = false;
    const int dark = paintAndCount(type, data, 0, &warning, &ok);
    QVERIFY2(ok, qPrintable(warning));
    QVERIFY(warning.isEmpty());
    const int total = 300 * 120;
    // Between 1/20 and 3/4 of the 36000 pixels must be dark, that is 1800 to 27000, so a blank or
    // a fully inked image fails.
    QVERIFY2(dark > total / 20 && dark < total * 3 / 4, qPrintable(QString::number(dark)));
}

void TestBarcode::refuses_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("EAN13 wrong check digit") << "bcCodeEAN13" << "6901234567891" << "bcCodeEAN13";
    QTest::newRow("EAN13 letters") << "bcCodeEAN13" << "69012345678X" << "69012345678X";
    QTest::newRow("EAN13 too long") << "bcCodeEAN13" << "69012345678901234" << "bcCodeEAN13";
    QTest::newRow("unknown type") << "bcCodeTelepen" << "123" << "bcCodeTelepen";
    QTest::newRow("empty data") << "bcCode128" << "" << "bcCode128";
    QTest::newRow("interleaved letters") << "bcCode_2_5_interleaved" << "12AB" << "12AB";
}

void TestBarcode::refuses()
{
    QFETCH(QString, type);
    QFETCH(QString, data);
    QFETCH(QString, mentions);
    QString warning;
    // ok starts true, so the assertion proves that paintBarcode set it false. A dark count of 0
    // means a refused code paints nothing.
    bool ok = true;
    const int dark = paintAndCount(type, data, 0, &warning, &ok);
    QVERIFY(!ok);
    QCOMPARE(dark, 0);
    QVERIFY2(warning.contains(mentions), qPrintable(warning));
}

void TestBarcode::rotationTurnsTheBars()
{
    // Upright, the bars are vertical: a row crosses many edges, a column few.
    auto edges = [](const QImage& img, bool alongRow) {
        int count = 0;
        const int n = alongRow ? img.width() : img.height();
        for (int i = 1; i < n; ++i) {
            // Rows are sampled at a third of the height, and columns at the middle of the width.
            const QPoint a = alongRow ? QPoint(i - 1, img.height() / 3) : QPoint(img.width() / 2, i - 1);
            const QPoint b = alongRow ? QPoint(i, img.height() / 3) : QPoint(img.width() / 2, i);
            count += (qGray(img.pixel(a)) < 128) != (qGray(img.pixel(b)) < 128);
        }
        return count;
    };
    for (int rotation : {0, 90, 270}) {
        QImage image(240, 240, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QString warning;
        QVERIFY(report::paintBarcode(&painter, QRectF(0, 0, 240, 240), QStringLiteral("bcCode39"),
                                     QStringLiteral("AB12"), rotation, &warning));
        painter.end();
        const bool upright = rotation == 0;
        // Upright, the row must cross more than four times as many edges as the column. At 90 and
        // 270 degrees the roles swap.
        QVERIFY2(edges(image, upright) > 4 * edges(image, !upright), qPrintable(QString::number(rotation)));
    }
}

void TestBarcode::qrImage()
{
    QString error;
    const QImage qr = report::makeQrImage(QStringLiteral("https://example.edu.cn/缴费?no=2018012500001"), 200, &error);
    QVERIFY2(!qr.isNull(), qPrintable(error));
    QCOMPARE(qr.size(), QSize(200, 200));
    // The quiet zone stays white, the finder pattern's corner is dark.
    QCOMPARE(qGray(qr.pixel(3, 3)), 255);
    QVERIFY(qGray(qr.pixel(20, 20)) < 128);

    // Text that is only blanks is refused with an error.
    QVERIFY(report::makeQrImage(QStringLiteral("   "), 200, &error).isNull());
    QVERIFY(!error.isEmpty());
    error.clear();
    // 8000 CJK characters exceed the capacity of the largest QR symbol, so the result is a null
    // image with an error.
    QVERIFY(report::makeQrImage(QString(8000, u'字'), 200, &error).isNull());
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TestBarcode)
#include "tst_barcode.moc"
