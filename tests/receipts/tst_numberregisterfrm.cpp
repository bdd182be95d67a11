/*
 * Checks the number register window against a seeded database. Each test's init stores receipts
 * SJ180601001–SJ180601037 on June 1, except 20, 21 and 30. Number 12 is marked void, and 30 gets
 * only a deletion log row. It also stores SJ180602038 on June 2 and the hand-typed 补开-1, and
 * copies the report template into the program folder. The single test opens the register from the
 * receipt list's menu, queries June, and checks the three grids, the totals line and the range
 * text. It then exports to Excel and prints through the preview into a PDF, whose text is read
 * back with pdftotext.
 */
#include "WidgetTestSupport.h"

#include "core/Shell.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "grid/DataGrid.h"
#include "receipts/ListFrm.h"
#include "receipts/NumberRegisterFrm.h"
#include "receipts/Numbering.h"
#include "report/PreviewFrm.h"
#include "report/ReportPrinter.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Inserts one receipt with a fixed student and total; an empty status is an ordinary receipt,
// while 作废 stores it as void.
void store(const QString& no, const QString& when, const QString& status = QString())
{
    QVERIFY(ExecSql(
        QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, StudentName, Total, Status) "
                       "values (?, ?, '王小明', '120', ?)"),
        {no, when, status}));
}

// Installed as the shell opener for the whole run, so a request to open a file does nothing.
void ignoreOpen(const QString&) {}

// The text of a PDF file, as pdftotext reads it ("" when it cannot).
QString pdfText(const QString& file)
{
    QProcess p;
    // The "-" argument sends the extracted text to standard output instead of a file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // Gives up after 30 s; this also returns false when the program could not be started, so a
    // missing pdftotext yields an empty string.
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestNumberRegisterFrm : public QObject
{
    Q_OBJECT
private:
    // m_out holds the exported workbook and the printed PDF for the test's lifetime.
    WindowWorkspace m_work;
    QTemporaryDir m_out;

private Q_SLOTS:
    void initTestCase() { SetShellOpener(ignoreOpen); }
    void cleanupTestCase()
    {
        SetShellOpener(nullptr);
        // The printer factory is reset so that nothing after this class keeps writing to this
        // test's PDF.
        report::setPrinterFactory(nullptr);
    }
    void init()
    {
        QVERIFY(m_work.start());
        // Someone who may not delete or correct receipts: the register only reads.
        CurrentUser.Realname = QStringLiteral("普通操作员");
        CurrentUser.Power = kRoleUser;
        QString error;
        QVERIFY(SaveNumberingScheme({QStringLiteral("SJ"), true, QStringLiteral("001")}, &error));
        // The hour is 8 + c/6, so c = 5 gives "08:00:00" and c = 37 gives "14:00:00". This stores
        // 34 receipts on June 1, one of them void (12).
        for (int c = 1; c <= 37; ++c) {
            if (c == 20 || c == 21 || c == 30)
                continue; // skipped, and 30 deleted below
            store(QStringLiteral("SJ180601%1").arg(c, 3, 10, QLatin1Char('0')),
                  QStringLiteral("2018-06-01 %1:00:00").arg(8 + c / 6, 2, 10, QLatin1Char('0')),
                  c == 12 ? QStringLiteral("作废") : QString());
        }
        // The log row alone makes SJ180601030 a deleted number. Without it, 30 would be a missing
        // number, and the only run of missing numbers would no longer be 20–21.
        QVERIFY(
            ExecSql(QStringLiteral("insert into tb_ReceiptLog (LogTime, Who, Action, ReceiptNO, ReceiptDate, "
                                   "Reason) values ('2018-06-01 12:00:00', '系统管理员', '删除', "
                                   "'SJ180601030', '2018-06-01 11:00:00', '重复')")));
        // The counter continues across days, so June 2 starts at 038 and forms a second range.
        // 补开-1 fits no scheme and lands in the outside tab.
        store(QStringLiteral("SJ180602038"), QStringLiteral("2018-06-02 09:00:00"));
        store(QStringLiteral("补开-1"), QStringLiteral("2018-06-02 10:00:00"));
        QVERIFY(QDir().mkpath(DataPath(QStringLiteral("Report"))));
        QVERIFY(QFile::copy(QStringLiteral(TQ_SOURCE_DIR "/Data/Report/收据号登记.fr3"),
                            DataPath(QStringLiteral("Report/收据号登记.fr3"))));
    }
    void cleanup() { m_work.stop(); }

    // The receipt list's pop-up menu opens the register for a user who is
    // no administrator; the query fills the three tabs and the totals; the
    // tab shown exports to Excel; printing previews the register and its
    // print button writes the page.
    void openQueryExportAndPrint()
    {
        TfrmList list;
        list.resize(1000, 600);
        list.show();
        auto* entry = list.popupMenu()->findChild<QAction*>(QStringLiteral("mniNumberRegister"));
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("收据号登记"));
        entry->trigger();
        auto* window = list.window()->findChild<TfrmNumberRegister*>();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("收据号登记"));
        window->resize(1200, 600);

        Child<QDateEdit>(window, "dtpBeginDate")->setDate(QDate(2018, 6, 1));
        Child<QDateEdit>(window, "dtpEndDate")->setDate(QDate(2018, 6, 30));
        QSignalSpy queried(window, &TfrmNumberRegister::queried);
        QTest::mouseClick(Child<QPushButton>(window, "btnQuery"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(queried.count() == 1, 20000);
        QCOMPARE(Child<DataGrid>(window, "tvList"), window->numberGrid());
        // The count is 34 stored plus deleted 030 on June 1, plus 038, which gives 36 rows. The
        // run 020–021 adds one row, for 37.
        QCOMPARE(window->numberGrid()->view()->visibleRowCount(), 37); // 36 numbers, one run of 2 missing
        QCOMPARE(window->rangeGrid()->view()->visibleRowCount(), 2);
        QCOMPARE(window->outsideGrid()->view()->visibleRowCount(), 1);
        // The 35 issued are the 33 non-void June 1 receipts, plus 038, plus the outside 补开-1.
        QCOMPARE(Child<QLabel>(window, "lblTotals")->text(),
                 QStringLiteral("已开 35 张，作废 1 张，已删除 1 张，缺号 2 张；方案外号码 1 张"));
        GridView* ranges = window->rangeGrid()->view();
        QCOMPARE(ranges->text(ranges->result()->rows[0], ranges->columnOfField(QStringLiteral("Text"))),
                 QStringLiteral("SJ180601001–SJ180601037 已开 33 张，作废 1 张（SJ180601012），"
                                "已删除 1 张（SJ180601030），缺号 2 张（SJ180601020–SJ180601021）"));
        // The footer sums the Missing column over all ranges.
        QCOMPARE(ranges->footerText(QStringLiteral("Missing")), QStringLiteral("2"));
        SaveScreenshot(window, QStringLiteral("number-register"));

        const QString xls = m_out.filePath(QStringLiteral("register.xls"));
        // The queued answer is what the recorded save-file prompt returns, so the export writes
        // here without a real dialog.
        m_work.messages().fileAnswers << xls;
        Child<QTabWidget>(window, "pgcRegister")->setCurrentIndex(1);
        QTest::mouseClick(Child<QPushButton>(window, "btnExport"), Qt::LeftButton);
        // A size above 4096 bytes only shows that something substantial was written, not its
        // contents.
        QVERIFY(QFileInfo(xls).size() > 4096);

        const QString pdf = m_out.filePath(QStringLiteral("register.pdf"));
        // Every printer the report code asks for writes to this PDF file.
        report::setPrinterFactory([pdf] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        });
        int pages = 0;
        // The zero timer fires once the event loop runs again, which happens inside the modal
        // preview that the click below opens. If no preview is modal at that moment, pages stays 0
        // and the comparison after the click fails.
        QTimer::singleShot(0, [&pages] {
            if (auto* preview = qobject_cast<report::TfrmPreview*>(QApplication::activeModalWidget())) {
                pages = preview->pageCount();
                QTest::mouseClick(Child<QPushButton>(preview, "btnPrint"), Qt::LeftButton);
                preview->reject();
            }
        });
        QTest::mouseClick(Child<QPushButton>(window, "btnPrint"), Qt::LeftButton);
        QCOMPARE(pages, 1);
        // Any message shown during query, export or print is reported with its first text.
        QVERIFY2(m_work.messages().isEmpty(), qPrintable(m_work.messages().messages.value(0).text));
        const QString text = pdfText(pdf);
        if (text.isEmpty())
            QSKIP("pdftotext could not read the printed register");
        for (const char* expected : {"收据号登记", "SJ180601001–SJ180601037 已开 33 张",
                                     "SJ180602038 已开 1 张", "SJ180601030", "补开-1"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // When TQ_SHOT_DIR is set, the printed PDF is kept there beside the screenshots.
        if (!qEnvironmentVariable("TQ_SHOT_DIR").isEmpty())
            QFile::copy(
                pdf,
                QDir(qEnvironmentVariable("TQ_SHOT_DIR")).filePath(QStringLiteral("number-register.pdf")));
    }
};

QTEST_MAIN(TestNumberRegisterFrm)
#include "tst_numberregisterfrm.moc"
