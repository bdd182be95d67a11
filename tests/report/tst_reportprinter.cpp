/*
 * Tests printer calibration for reports: turning two measured marks into an offset and scale,
 * storing one correction per printer name, and applying it when printing. The print test installs
 * a printer factory that writes PDFs. It prints the same laid-out form with and without a stored
 * correction, then reads word positions back with pdftotext to measure how far each text moved.
 * Each test function gets a fresh temporary program folder in init, and cleanup restores the
 * default printer factory before dropping the folder.
 */
#include "ReportFixtures.h"
#include "TestSupport.h"

#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "report/PrinterCalibration.h"
#include "report/ReportLayout.h"
#include "report/ReportPrinter.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

/// A word pdftotext found, with its top left corner in points.
struct Word
{
    QString text;
    QPointF at;
};

/// The words of a PDF with their places; empty when it cannot be read.
QList<Word> pdfWords(const QString& pdf)
{
    // Runs pdftotext with -bbox, which writes HTML listing each word with its box in points from
    // the page's top left; only xMin and yMin are kept.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // A run that does not finish within 30 seconds, or never starts, yields an empty list, so
    // callers see no words rather than an error.
    if (!p.waitForFinished(30000))
        return {};
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    QList<Word> out;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.append({m.captured(3), QPointF(m.captured(1).toDouble(), m.captured(2).toDouble())});
    }
    return out;
}

/// The data of the boxed form, every box with a text of its own: line boxes
/// 1 … 9, the capitals' boxes 壹 … 玖.
QList<ReportDataSet> boxedFormData()
{
    // Set s holds one row of two fields; set d starts with no fields and one empty row, so add can
    // grow fields and row 0 side by side and keep each value at its field's index.
    ReportDataSet s{QStringLiteral("s"),
                    {QStringLiteral("Title"), QStringLiteral("Remark")},
                    {{QStringLiteral("收据"), QStringLiteral("备注")}}};
    ReportDataSet d{QStringLiteral("d"), {}, {{}}};
    const auto add = [&d](const QString& field, const QString& value) {
        d.fields << field;
        d.rows[0] << value;
    };
    const QString capitals = QStringLiteral("壹贰叁肆伍陆柒捌玖");
    // Each step adds a line box and a capitals box: for i = 5, SubTotal5 gets "5" and TotalBig5
    // gets capitals.mid(4, 1), the fifth character.
    for (int i = 1; i <= 9; ++i) {
        add(QStringLiteral("SubTotal%1").arg(i), QString::number(i));
        add(QStringLiteral("TotalBig%1").arg(i), capitals.mid(i - 1, 1));
    }
    add(QStringLiteral("mReceiptNo"), QStringLiteral("SJ1"));
    add(QStringLiteral("Name"), QStringLiteral("学费"));
    return {s, d};
}

} // namespace

class TestReportPrinter : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<TempProgramFolder>(false);
        QVERIFY(m_folder->isValid());
    }
    void cleanup()
    {
        // Setting an empty factory drops the PDF factory installed by offsetMovesEveryBox, whose
        // lambda refers to a local of that test.
        setPrinterFactory({});
        m_folder.reset();
    }

    void calibrationFromMarks_data()
    {
        QTest::addColumn<QPointF>("measuredA");
        QTest::addColumn<QPointF>("measuredB");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("scale");
        // On A4 the marks are designed at (20, 20) and (190, 277) mm.
        QTest::newRow("where designed: nothing to correct")
            << QPointF(20, 20) << QPointF(190, 277) << true << 0.0 << 0.0 << 100.0;
        // The correction is the opposite of the error: 1.5 mm too far right gives x = -1.5, and 2
        // mm too high gives y = +2.
        QTest::newRow("printed 1.5 mm right and 2 mm up: moved back")
            << QPointF(21.5, 18) << QPointF(191.5, 275) << true << -1.5 << 2.0 << 100.0;
        // As designed, the marks are 170 mm apart across and 257 mm down; as measured, 168.3 and
        // 254.43 mm, which is 99 % of that, and the expected scale is 101 %.
        QTest::newRow("printed 1 % small: enlarged")
            << QPointF(19.8, 19.8) << QPointF(188.1, 274.23) << true << 0.0 << 0.0 << 101.0;
        QTest::newRow("both marks in one place")
            << QPointF(20, 20) << QPointF(20, 20) << false << 0.0 << 0.0 << 0.0;
        QTest::newRow("a typing slip far off")
            << QPointF(200, 20) << QPointF(190, 277) << false << 0.0 << 0.0 << 0.0;
    }
    void calibrationFromMarks()
    {
        QFETCH(QPointF, measuredA);
        QFETCH(QPointF, measuredB);
        QString error;
        const auto c = report::calibrationFromMarks(QSizeF(210, 297), measuredA, measuredB, &error);
        QTEST(c.has_value(), "ok");
        // A rejected measurement must come with a message, and then there are no values to check.
        if (!c) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QTEST(c->offsetXMm, "x");
        QTEST(c->offsetYMm, "y");
        QTEST(c->scalePercent, "scale");
    }

    // Each printer keeps its own correction, whatever its name holds.
    void storedPerPrinter()
    {
        QString error;
        // The name mixes brackets, non-Latin characters, an equals sign and a semicolon, which
        // could clash with how a setting key or value is written.
        const QString odd = QStringLiteral("HP LaserJet [办公室]=1;2");
        QVERIFY(setPrinterCalibration(odd, {1.25, -3, 99.5}, &error));
        QVERIFY(setPrinterCalibration(QString(), {0.5, 0.5, 100}, &error));
        QCOMPARE(printerCalibration(odd), PrinterCalibration({1.25, -3, 99.5}));
        QCOMPARE(printerCalibration(QString()), PrinterCalibration({0.5, 0.5, 100}));
        QCOMPARE(printerCalibration(QStringLiteral("HP LaserJet")), PrinterCalibration());
        // An offset of 500 mm is refused with a message and leaves the stored correction
        // untouched.
        QVERIFY(!setPrinterCalibration(odd, {500, 0, 100}, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(printerCalibration(odd), PrinterCalibration({1.25, -3, 99.5}));
        // A value edited by hand into nonsense is no correction.
        QVERIFY(WriteIniString(QStringLiteral("PrinterCalibration"), QStringLiteral("x"),
                               QStringLiteral("1;zwei;100"), kConfigIni));
        QCOMPARE(printerCalibration(QStringLiteral("x")), PrinterCalibration());
    }

    // The boxed form printed on a printer with a correction: every text, the
    // figures in the boxes among them, lands moved by exactly the offset.
    void offsetMovesEveryBox()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        ReportTemplate form;
        QString error;
        QVERIFY2(
            fixtures::loadFile(QStringLiteral(TQ_SOURCE_DIR "/Data/Template/三联套打.fr3"), &form, &error),
            qPrintable(error));
        // The form is laid out once and the same pages are printed twice, so any difference
        // between the two PDFs comes from the correction alone.
        const LaidOutReport pages = layoutReport(form, boxedFormData(), nullptr);
        QTemporaryDir dir;
        QString pdf;
        // The factory captures pdf by reference, so each printer it makes writes to whatever path
        // pdf holds at that moment; pdf is therefore set before each printReport call.
        setPrinterFactory([&pdf] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        });
        // This printer is made only for its name, under which the correction is then stored.
        const QString printer = defaultPrinter(&error)->printerName();
        pdf = dir.filePath(QStringLiteral("plain.pdf"));
        QVERIFY2(printReport(pages, defaultPrinter(&error).get(), &error), qPrintable(error));
        const QList<Word> plain = pdfWords(pdf);

        const PrinterCalibration offset{3.5, -1.5, 100};
        QVERIFY(setPrinterCalibration(printer, offset, &error));
        pdf = dir.filePath(QStringLiteral("moved.pdf"));
        QVERIFY2(printReport(pages, defaultPrinter(&error).get(), &error), qPrintable(error));
        const QList<Word> moved = pdfWords(pdf);

        // The test page itself is printed as it is designed.
        pdf = dir.filePath(QStringLiteral("test-page.pdf"));
        LaidOutReport testPage;
        testPage.pages << calibrationPage(QSizeF(241, 93.1));
        // Correction::Ignore prints the calibration page as designed even though a correction is
        // stored; pdf still names this file when it is read back below.
        QVERIFY(printReport(testPage, defaultPrinter(&error).get(), &error, Correction::Ignore));

        // Equal counts keep the index pairing below within both lists.
        QCOMPARE(moved.size(), plain.size());
        QStringList texts;
        for (const Word& w : plain)
            texts << w.text;
        for (const char* box : {"1", "5", "9", "壹", "伍", "玖"})
            QVERIFY2(texts.contains(QString::fromUtf8(box)), qPrintable(texts.join(' ')));
        // Millimetres to points: 3.5 * 72 / 25.4 ≈ 9.92 and -1.5 * 72 / 25.4 ≈ -4.25, with y
        // growing downward in pdftotext's boxes; each word must move by that within 0.05 pt.
        const QPointF expected(offset.offsetXMm * 72 / 25.4, offset.offsetYMm * 72 / 25.4);
        for (qsizetype i = 0; i < plain.size(); ++i) {
            QCOMPARE(moved[i].text, plain[i].text);
            const QPointF delta = moved[i].at - plain[i].at;
            QVERIFY2(
                std::abs(delta.x() - expected.x()) < 0.05 && std::abs(delta.y() - expected.y()) < 0.05,
                qPrintable(
                    QStringLiteral("%1 moved by %2, %3").arg(plain[i].text).arg(delta.x()).arg(delta.y())));
        }

        const QList<Word> test = pdfWords(pdf);
        const auto markA =
            std::find_if(test.cbegin(), test.cend(), [](const Word& w) { return w.text == "A"; });
        QVERIFY(markA != test.cend());
        // Its label starts 2 mm right of and 2 mm below the cross at (20, 20) mm.
        QVERIFY2(std::abs(markA->at.x() - 22 * 72 / 25.4) < 2, qPrintable(QString::number(markA->at.x())));
    }

private:
    std::unique_ptr<TempProgramFolder> m_folder;
};

QTEST_MAIN(TestReportPrinter)
#include "tst_reportprinter.moc"
