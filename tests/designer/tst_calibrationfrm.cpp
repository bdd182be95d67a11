#include "TestSupport.h"
#include "WidgetTestSupport.h"

#include "designer/CalibrationFrm.h"
#include "report/PrinterCalibration.h"
#include "report/ReportPrinter.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

Q_DECLARE_METATYPE(PrinterCalibration)

/// The calibration window: measured places in, a correction kept per printer.
class TestCalibrationFrm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QVERIFY(m_work.start());
        setPrinterFactory([this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(m_dir.filePath(QStringLiteral("test-page.pdf")));
            return printer;
        });
    }
    void cleanup()
    {
        setPrinterFactory({});
        m_work.stop();
    }

    void measuredMarksGiveTheCorrection_data()
    {
        QTest::addColumn<QList<double>>("measured"); // A x, A y, B x, B y
        QTest::addColumn<QString>("message");
        QTest::addColumn<PrinterCalibration>("kept");
        QTest::newRow("1.5 mm right, 2 mm up")
            << QList<double>{21.5, 18, 191.5, 275} << "提示: 保存成功" << PrinterCalibration{-1.5, 2, 100};
        QTest::newRow("a slip of the pen is refused")
            << QList<double>{21.5, 18, 21.5, 18} << "提示: 十字 A 和 B 的位置不能相同。"
            << PrinterCalibration{};
    }
    void measuredMarksGiveTheCorrection()
    {
        QFETCH(QList<double>, measured);
        designer::TfrmCalibration w(QSizeF(210, 297));
        Child<QComboBox>(&w, "cbbPrinter")->setCurrentText(QStringLiteral("套打机"));
        const char* names[4] = {"edtMarkAX", "edtMarkAY", "edtMarkBX", "edtMarkBY"};
        for (int i = 0; i < 4; ++i)
            Child<QDoubleSpinBox>(&w, names[i])->setValue(measured[i]);
        Child<QPushButton>(&w, "btnCompute")->click();
        if (Child<QLabel>(&w, "lblMsg")->text().startsWith(QStringLiteral("提示: 已算出")))
            Child<QPushButton>(&w, "btnSave")->click();
        QTEST(Child<QLabel>(&w, "lblMsg")->text(), "message");
        QTEST(printerCalibration(QStringLiteral("套打机")), "kept");
        // Chosen again, the printer shows what it keeps.
        designer::TfrmCalibration again(QSizeF(210, 297));
        Child<QComboBox>(&again, "cbbPrinter")->setCurrentText(QStringLiteral("套打机"));
        QFETCH(PrinterCalibration, kept);
        QCOMPARE(Child<QDoubleSpinBox>(&again, "edtOffsetY")->value(), kept.offsetYMm);
    }

    void printsTheTestPage()
    {
        designer::TfrmCalibration w(QSizeF(210, 297));
        Child<QPushButton>(&w, "btnPrintTestPage")->click();
        QCOMPARE(Child<QLabel>(&w, "lblMsg")->text(), QStringLiteral("提示: 测试页已打印"));
        const QString pdf = m_dir.filePath(QStringLiteral("test-page.pdf"));
        QVERIFY(QFile(pdf).size() > 1000);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("A (20 mm, 20 mm)")) &&
                     text.contains(QStringLiteral("B (190 mm, 277 mm)")),
                 qPrintable(text.left(300)));
    }

private:
    WindowWorkspace m_work;
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestCalibrationFrm)
#include "tst_calibrationfrm.moc"
