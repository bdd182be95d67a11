/*
 * Tests designer::TfrmCalibration. Measured positions of two marks on a printed test page become a
 * per-printer offset correction kept in the config ini, and the window prints the test page or
 * saves it as a PDF. init starts a WindowWorkspace and installs a printer factory that writes
 * test-page.pdf in a temporary directory instead of reaching a printer; cleanup clears the factory
 * before stopping the workspace. Text checks on the PDFs use pdftotext and are skipped when it is
 * not installed.
 */
#include "TestSupport.h"
#include "WidgetTestSupport.h"

#include "designer/CalibrationFrm.h"
#include "report/PrinterCalibration.h"
#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "report/ReportPrinter.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

// Lets PrinterCalibration serve as a QTest data column and be read with QFETCH and QTEST.
Q_DECLARE_METATYPE(PrinterCalibration)

namespace {

/// The text of a PDF file as poppler's pdftotext reads it.
QString pdfText(const QString& pdf)
{
    QProcess p;
    // With "-" as the output file, pdftotext writes the text to standard output.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // Waits at most 30 seconds; whatever was read by then, possibly nothing, is returned.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

/// The calibration window: measured places in, a correction kept per printer.
class TestCalibrationFrm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QVERIFY(m_work.start());
        // Every printer the window asks for prints at high resolution into the same PDF file,
        // which printsTheTestPage then reads.
        setPrinterFactory([this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(m_dir.filePath(QStringLiteral("test-page.pdf")));
            return printer;
        });
    }
    void cleanup()
    {
        // Cleared before the workspace stops; withoutAPrinterTheTestPageIsOffered clears it too,
        // to reach the installed printers.
        setPrinterFactory({});
        m_work.stop();
    }

    void measuredMarksGiveTheCorrection_data()
    {
        QTest::addColumn<QList<double>>("measured"); // A x, A y, B x, B y
        QTest::addColumn<QString>("message");
        QTest::addColumn<PrinterCalibration>("kept");
        // The marks are printed at A (20, 20) and B (190, 277). Measured 1.5 mm right and 2 mm up
        // gives offsets of -1.5 and 2; the spacing between the marks, 170 by 257, is unchanged, so
        // the third value stays 100.
        QTest::newRow("1.5 mm right, 2 mm up")
            << QList<double>{21.5, 18, 191.5, 275} << "提示: 保存成功" << PrinterCalibration{-1.5, 2, 100};
        // Identical A and B are refused, so nothing is kept and the printer reads back the default
        // calibration.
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
        // Save is clicked only after a successful computation, so the refused row never saves.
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
        // More than 1000 bytes is taken as a sign that the page was really drawn.
        QVERIFY(QFile(pdf).size() > 1000);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("A (20 mm, 20 mm)")) &&
                     text.contains(QStringLiteral("B (190 mm, 277 mm)")),
                 qPrintable(text.left(300)));
    }

    // Without a printer at hand the test page is saved as a PDF file, to be
    // printed at its real size wherever the printer is.
    void testPageAsPdf()
    {
        // For a 241 x 93.1 mm page, mark B sits 20 mm in from the right and bottom edges: 241 - 20
        // = 221 and 93.1 - 20 ≈ 73.
        designer::TfrmCalibration w(QSizeF(241, 93.1));
        const QString chosen = m_dir.filePath(QStringLiteral("测试页"));
        // Answers the save dialog; the window adds ".pdf" to the chosen name.
        m_work.messages().fileAnswers = {chosen};
        Child<QPushButton>(&w, "btnTestPagePdf")->click();
        const QString pdf = chosen + QStringLiteral(".pdf");
        QVERIFY(QFile(pdf).size() > 1000);
        QVERIFY2(Child<QLabel>(&w, "lblMsg")->text().startsWith(QStringLiteral("提示: 测试页已存为")),
                 qPrintable(Child<QLabel>(&w, "lblMsg")->text()));
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("B (221 mm, 73 mm)")), qPrintable(text.left(300)));
    }

    // No printer installed: said plainly, with the way out.
    void withoutAPrinterTheTestPageIsOffered()
    {
        setPrinterFactory({});
        // Only meaningful where no printer is installed at all.
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("this machine has printers");
        designer::TfrmCalibration w(QSizeF(210, 297));
        // With no printers, the printer combo box is empty.
        QCOMPARE(Child<QComboBox>(&w, "cbbPrinter")->currentText(), QString());
        Child<QPushButton>(&w, "btnPrintTestPage")->click();
        const QStringList errors = m_work.messages().texts(MessageKind::Error);
        QCOMPARE(errors.size(), 1);
        // The error must not quote an empty printer name, and it must point to saving the test
        // page as a PDF.
        QVERIFY2(!errors.first().contains(QStringLiteral("“”")), qPrintable(errors.first()));
        QVERIFY2(errors.first().contains(QStringLiteral("测试页存为 PDF")), qPrintable(errors.first()));
    }

    // The settings file names each printer as the user knows it; only what
    // the file would misread is written as %XX.
    void printerNamesStayReadable_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("entry");
        // Each entry is written as name=offset X;offset Y;third value, and the empty name is
        // written as "(默认)".
        QTest::newRow("the default printer") << "" << "(默认)=1.5;-2;101";
        QTest::newRow("latin") << "HP LaserJet 1020" << "HP LaserJet 1020=1.5;-2;101";
        QTest::newRow("chinese") << "财务室 套打机" << "财务室 套打机=1.5;-2;101";
        // Semicolon, equals sign and percent sign are written as %XX, and so are blanks at either
        // end in the next row.
        QTest::newRow("the file's own marks") << ";a=b%" << "%3Ba%3Db%25=1.5;-2;101";
        QTest::newRow("blanks at the ends") << " x " << "%20x%20=1.5;-2;101";
    }
    void printerNamesStayReadable()
    {
        QFETCH(QString, printer);
        QFETCH(QString, entry);
        const PrinterCalibration c{1.5, -2, 101};
        QString error;
        QVERIFY2(setPrinterCalibration(printer, c, &error), qPrintable(error));
        // The ini file is split on CRLF line ends.
        const QStringList lines =
            QString::fromUtf8(FileBytes(IniPath(kConfigIni))).split(QStringLiteral("\r\n"));
        QVERIFY2(lines.contains(entry), qPrintable(lines.join(QLatin1Char('|'))));
        QCOMPARE(printerCalibration(printer), c);
        // A different name finds nothing and reads back the default calibration.
        QCOMPARE(printerCalibration(printer + QStringLiteral("2")), PrinterCalibration{});
    }

    // Corrections kept by an earlier version, under a percent-encoded name,
    // still apply.
    void earlierEntriesStillApply()
    {
        // A percent-encoded key must still be found when the printer is looked up by its plain
        // name.
        QVERIFY(WriteIniString(QStringLiteral("PrinterCalibration"),
                               QStringLiteral("%E8%B4%A2%E5%8A%A1%E5%AE%A4"), QStringLiteral("2;0;99.5"),
                               kConfigIni));
        QCOMPARE(printerCalibration(QStringLiteral("财务室")), (PrinterCalibration{2, 0, 99.5}));
    }

private:
    // Holds the workspace started in init, including the message recorder whose file answers
    // testPageAsPdf sets.
    WindowWorkspace m_work;
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestCalibrationFrm)
#include "tst_calibrationfrm.moc"
