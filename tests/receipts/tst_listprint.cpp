/*
 * Qt tests for printing from the receipt list: the preview, print counts, template choice and
 * editing, the void and reprint marks, and the print log. Before each test, init makes a temporary
 * program folder and records message boxes. It copies the two shipped templates into place,
 * inserts receipt R1 with one detail line and sets the current user. It also routes every print
 * job to one PDF file through the printer factory. Output is checked by reading that PDF with
 * pdftotext, and counts by reading PrintTimes. Modal previews and designers are driven by
 * zero-delay timers queued before the click that opens them.
 */
#include "EditorFixture.h"
#include "WidgetTestSupport.h"

#include "app/MainFrm.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "data/SqlHelpers.h"
#include "designer/DesignDocument.h"
#include "designer/DesignerFrm.h"
#include "grid/DataGrid.h"
#include "grid/GridView.h"
#include "receipts/ListFrm.h"
#include "receipts/ReceiptPrint.h"
#include "report/PreviewFrm.h"
#include "report/ReportPrinter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Reads the stored PrintTimes of one receipt number. It gives -1 when no row matches, so a missing
// receipt is never mistaken for one printed zero times.
int printTimes(const QString& no)
{
    const QStringList v =
        QueryToStrings(QStringLiteral("select PrintTimes from tb_ReceiptMain where ReceiptNO = ?"), {no});
    return v.isEmpty() ? -1 : v.first().toInt();
}

/// The text of a PDF file, as an independent reader sees it.
QString pdfText(const QString& path)
{
    // Runs the external pdftotext reader; the "-" argument sends the text to standard output, and
    // "-enc UTF-8" makes the Chinese marks decode correctly with fromUtf8.
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // On a 30 s timeout the marker text contains none of the strings the tests look for, so their
    // checks fail and print it.
    if (!reader.waitForFinished(30000))
        return QStringLiteral("<pdftotext did not finish>");
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// Joins each log row's action, template, printer, copies and user with '|', in insertion order, so
// a test can compare the whole log at once, e.g. "打印|A4收据|<pdf path>|1|超级管理员".
QStringList logRows()
{
    return QueryToStrings(
        QStringLiteral("select Action || '|' || Template || '|' || Printer || '|' || Copies || '|' "
                       "|| Who from tb_ReceiptLog order by Id"));
}

/// Runs @p act on the preview once it is open, then closes it.
void onPreview(const std::function<void(report::TfrmPreview*)>& act)
{
    // The preview is modal, so the click that opens it blocks until it closes. This zero-delay
    // timer fires inside the modal loop, runs act on the first visible preview and rejects it so
    // the click returns. It fires once: if no preview is visible then, act never runs and the
    // caller's variables keep their defaults.
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* preview = qobject_cast<report::TfrmPreview*>(w); preview && preview->isVisible()) {
                act(preview);
                preview->reject();
                return;
            }
        }
    });
}

} // namespace

class TestListPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Each test gets a fresh program folder and message recorder; the ones from the previous
        // test were released in cleanup.
        m_folder = std::make_unique<TempProgramFolder>();
        m_messages = std::make_unique<MessageRecorder>();
        // The template folder must exist before QFile::copy can place files in it.
        QVERIFY(QDir().mkpath(ReceiptPrint::TemplateFolder()));
        for (const char* name : {"A4收据.fr3", "三联套打.fr3"}) {
            const QString file = QString::fromUtf8(name);
            QVERIFY(QFile::copy(QStringLiteral(TQ_SOURCE_DIR "/Data/Template/") + file,
                                ReceiptPrint::TemplateFolder() + QLatin1Char('/') + file));
        }
        // R1 totals 45, matching its single detail line of 1 × 45.
        QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Total, TotalBig) "
                                       "values ('R1', '2026-12-14 09:00:00', 45, '肆拾伍元整')")));
        QVERIFY(
            ExecSql(QStringLiteral("insert into tb_ReceiptDetail (ReceiptNO, \"index\", Name, Num, Price, "
                                   "SubTotal) values ('R1', 1, '教材费', 1, 45, 45)")));
        // This name is what the print log records in its Who column.
        CurrentUser.Realname = QStringLiteral("超级管理员");
        CurrentUser.Power = QStringLiteral("管理员");
        m_pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
        // No printer here: every print job goes to a PDF file.
        report::setPrinterFactory([this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(m_pdf);
            return printer;
        });
    }
    void cleanup()
    {
        // The factory lambda captures this, so it is reset before the fixture's members are
        // released.
        report::setPrinterFactory({});
        m_messages.reset();
        m_folder.reset();
    }

    void nothingToPrintWithoutAReceipt()
    {
        // With no receipts the list has no current row, so preview only shows an info message.
        QVERIFY(ExecSql(QStringLiteral("delete from tb_ReceiptMain")));
        const std::unique_ptr<TfrmList> list = shownList();
        QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("btnPreview")), Qt::LeftButton);
        QCOMPARE(m_messages->texts(MessageKind::Info), QStringList{QStringLiteral("请先选择要打印的收据")});
    }

    // The highlighted row is the receipt in hand as soon as the list shows
    // it: "预览" needs no click first. Showing the preview counts nothing;
    // each job sent from it counts one, and the list shows the count.
    void printJobsCountPreviewsDoNot()
    {
        const std::unique_ptr<TfrmList> list = shownList();
        QPushButton* preview = list->findChild<QPushButton*>(QStringLiteral("btnPreview"));
        // pages stays 0 if the preview never opened, so comparing it with 1 also proves that it
        // opened.
        int pages = 0;
        onPreview([&pages](report::TfrmPreview* preview) { pages = preview->pageCount(); });
        QTest::mouseClick(preview, Qt::LeftButton);
        QCOMPARE(pages, 1);
        QCOMPARE(printTimes(QStringLiteral("R1")), 0);

        // Two prints from one preview count as two jobs, taking PrintTimes from 0 to 2.
        onPreview([](report::TfrmPreview* preview) {
            QPushButton* print = preview->findChild<QPushButton*>(QStringLiteral("btnPrint"));
            print->click();
            print->click();
        });
        QTest::mouseClick(preview, Qt::LeftButton);
        QCOMPARE(printTimes(QStringLiteral("R1")), 2);

        // The list's own print button prints without a preview: the third job.
        QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("btnPrint")), Qt::LeftButton);
        QCOMPARE(printTimes(QStringLiteral("R1")), 3);
        QVERIFY(QFileInfo(m_pdf).size() > 1000);
        // The grid's shown count may update later than the table, so this polls until the column
        // reads 3.
        QTRY_COMPARE(shownPrintTimes(list.get()), QStringLiteral("3"));
        // value(0) on an empty list yields a default message, so the diagnostic text is only
        // meaningful when the check fails.
        QVERIFY2(m_messages->isEmpty(), qPrintable(m_messages->messages.value(0).text));
    }

    // "修改" opens the designer on the chosen template; what it saves there
    // is what the list's next preview shows.
    void editTemplateInTheDesigner()
    {
        // The test needs pdftotext to read the preview's PDF, so it is skipped when that tool is
        // absent.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const std::unique_ptr<TfrmList> list = shownList();
        QString opened;
        // The designer opens modally from the click below; this timer runs inside its loop and
        // edits Memo1 in every band where it occurs, then saves and closes.
        QTimer::singleShot(0, [&opened] {
            auto* window = qobject_cast<designer::TfrmDesigner*>(QApplication::activeModalWidget());
            if (!window)
                return;
            opened = QFileInfo(window->fileName()).fileName();
            designer::DesignDocument* doc = window->document();
            const report::ReportPage& page = doc->page();
            for (int b = 0; b < page.bands.size(); ++b) {
                for (int i = 0; i < page.bands[b].objects.size(); ++i) {
                    if (page.bands[b].objects[i].name == QLatin1String("Memo1"))
                        doc->changeObjects({{b, i}}, QStringLiteral("文本"), [](report::ReportObject& o) {
                            o.text = QStringLiteral("改过的抬头");
                        });
                }
            }
            window->findChild<QAction*>(QStringLiteral("actSave"))->trigger();
            window->findChild<QAction*>(QStringLiteral("actClose"))->trigger();
        });
        QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("btnEditTemplate")), Qt::LeftButton);
        QCOMPARE(opened, QStringLiteral("A4收据.fr3"));
        // Saving the template leaves a backup of the previous file beside it.
        QVERIFY(QFile::exists(ReceiptPrint::TemplateFolder() + QStringLiteral("/A4收据.fr3.bak")));

        const QString pdf = m_dir.filePath(QStringLiteral("preview.pdf"));
        // The recorder answers the save-file dialog with this path.
        m_messages->fileAnswers = {pdf};
        onPreview([](report::TfrmPreview* preview) {
            preview->findChild<QPushButton*>(QStringLiteral("btnSavePdf"))->click();
        });
        QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("btnPreview")), Qt::LeftButton);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString shown = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(shown.contains(QStringLiteral("改过的抬头")) && shown.contains(QStringLiteral("教材费")),
                 qPrintable(shown.left(300)));
        QVERIFY2(m_messages->isEmpty(), qPrintable(m_messages->messages.value(0).text));
    }

    // The editor prints the receipt it stored, whatever the list has in hand.
    void theEditorPrintsWhatItStored()
    {
        // The full main window is used so that the editor and the list share one program state.
        TfrmMain main;
        main.resize(1200, 800);
        main.show();
        auto* tabs = main.findChild<QTabWidget*>(QStringLiteral("pcMain"));
        tabs->setCurrentIndex(1); // the list reads its rows when first shown
        // Waits up to 10 s for the list to bind its one receipt.
        QTRY_VERIFY_WITH_TIMEOUT(main.list()->grid()->view()->visibleRowCount() == 1, 10000);
        QCOMPARE(main.list()->currentReceiptNo(), QStringLiteral("R1"));
        tabs->setCurrentIndex(0);
        auto* editor = main.findChild<QWidget*>(QStringLiteral("frmEdit"));
        auto* name = editor->findChild<QComboBox*>(QStringLiteral("cbbStudentName"));
        name->setEditText(QStringLiteral("王小明"));
        auto* lines = editor->findChild<QTableWidget*>(QStringLiteral("sgAdd"));
        typeCell(lines, 0, 2, QStringLiteral("学费"));
        typeCell(lines, 0, 4, QStringLiteral("1"));
        typeCell(lines, 0, 5, QStringLiteral("300"));
        // The editor's number is read before saving, since that is the receipt the save must
        // print.
        const QString stored = editor->findChild<QLineEdit*>(QStringLiteral("edtReceiptNo"))->text();
        editor->findChild<QPushButton*>(QStringLiteral("btnSave_Print"))->click();
        QVERIFY2(m_messages->isEmpty(), qPrintable(m_messages->messages.value(0).text));
        // Only the stored receipt is counted; the list's current receipt R1 stays at 0.
        QCOMPARE(printTimes(stored), 1);
        QCOMPARE(printTimes(QStringLiteral("R1")), 0);
        QVERIFY(QFileInfo(m_pdf).size() > 1000);
    }

    // The preview opens on the whole page, fitted to the window it opens in.
    void previewOpensOnTheWholePage()
    {
        const std::unique_ptr<TfrmList> list = shownList();
        QSize page, room;
        onPreview([&](report::TfrmPreview* preview) {
            page = preview->findChild<QWidget*>(QStringLiteral("pageView"))->size();
            room = preview->findChild<QScrollArea*>(QStringLiteral("scrollPages"))->viewport()->size();
            SaveScreenshot(preview, QStringLiteral("preview-first-open"));
        });
        // true opens the preview, which onPreview measures and closes.
        list->PrintReport(true);
        // A viewport over 300 px high keeps the fit check from passing trivially in a tiny window.
        QVERIFY2(room.height() > 300,
                 qPrintable(QStringLiteral("%1x%2").arg(room.width()).arg(room.height())));
        // An A4 page fits by its height, with a small margin around it.
        QVERIFY2(page.height() <= room.height() && page.height() >= room.height() - 48,
                 qPrintable(QStringLiteral("page %1x%2 in %3x%4")
                                .arg(page.width())
                                .arg(page.height())
                                .arg(room.width())
                                .arg(room.height())));
    }

    void noPrinterIsSaid()
    {
        // A factory that returns no printer stands for a machine without one.
        report::setPrinterFactory([] { return std::unique_ptr<QPrinter>(); });
        const std::unique_ptr<TfrmList> list = shownList();
        list->PrintReport(false);
        QVERIFY(m_messages->texts(MessageKind::Error).value(0).contains(QStringLiteral("未找到打印机")));
        QCOMPARE(printTimes(QStringLiteral("R1")), 0);
    }

    void missingTemplateIsNamed()
    {
        const std::unique_ptr<TfrmList> list = shownList();
        auto* box = list->findChild<QComboBox*>(QStringLiteral("cbbTemplate"));
        // Removing the chosen template's file makes the print fail; the error must name that path
        // in native separators, and nothing is counted.
        const QString file = ReceiptPrint::TemplateFile(box->currentText());
        QVERIFY(QFile::remove(file));
        list->PrintReport(false);
        QVERIFY(m_messages->texts(MessageKind::Error).value(0).contains(QDir::toNativeSeparators(file)));
        QCOMPARE(printTimes(QStringLiteral("R1")), 0);
    }

    // The box, the main menu's entries and the stored position move together.
    void templateChoiceInBoxAndMenu()
    {
        // The main window is not shown here; the checks need only its widgets and the stored
        // setting.
        TfrmMain main;
        TfrmList* list = main.list();
        auto* box = list->findChild<QComboBox*>(QStringLiteral("cbbTemplate"));
        QCOMPARE(ReceiptPrint::Templates().names(),
                 (QStringList{QStringLiteral("A4收据"), QStringLiteral("三联套打")}));
        QCOMPARE(box->count(), 2);
        QMenu* menu = main.findChild<QMenu*>(QStringLiteral("mniTemplate"));
        QCOMPARE(menu->actions().size(), 2);
        // The first template is checked in the menu when the window is built.
        QVERIFY(menu->actions().at(0)->isChecked());

        // Triggering a menu entry moves the box and stores its index under Main/TemplateIndex; the
        // default -1 would show that nothing was written.
        menu->actions().at(1)->trigger();
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(ReadIniInteger(QStringLiteral("Main"), QStringLiteral("TemplateIndex"), -1, kConfigIni), 1);

        box->setCurrentIndex(0);
        QVERIFY(menu->actions().at(0)->isChecked());
        QVERIFY(!menu->actions().at(1)->isChecked());
        QCOMPARE(ReadIniInteger(QStringLiteral("Main"), QStringLiteral("TemplateIndex"), -1, kConfigIni), 0);

        // "刷新" chooses the first again but keeps the stored position.
        box->setCurrentIndex(1);
        list->findChild<QPushButton*>(QStringLiteral("btnRefreshTemplate"))->click();
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(menu->actions().at(0)->isChecked());
        QCOMPARE(ReadIniInteger(QStringLiteral("Main"), QStringLiteral("TemplateIndex"), -1, kConfigIni), 1);
    }

    // The first output of a receipt is the original; every later print
    // says "补打" beside the number. Each print is logged with its template,
    // printer, copies and who.
    void laterPrintsSayReprint()
    {
        // Two prints from the list: the first PDF has only "NO.R1", the second also "补打".
        const std::unique_ptr<TfrmList> list = shownList();
        list->PrintReport(false);
        const QString first = pdfText(m_pdf);
        QVERIFY2(first.contains(QStringLiteral("NO.R1")), qPrintable(first));
        QVERIFY(!first.contains(QStringLiteral("补打")));
        list->PrintReport(false);
        const QString second = pdfText(m_pdf);
        QVERIFY2(second.contains(QStringLiteral("补打")), qPrintable(second));
        QVERIFY(second.contains(QStringLiteral("NO.R1")));
        // The log's printer column holds the PDF path because the factory's printer writes to that
        // file; both jobs log identical rows.
        const QString row = QStringLiteral("打印|A4收据|") + m_pdf + QStringLiteral("|1|超级管理员");
        QCOMPARE(logRows(), (QStringList{row, row}));
        QCOMPARE(printTimes(QStringLiteral("R1")), 2);
    }

    // In the preview the first print is the original; from then on the
    // preview shows and prints the reprint. A PDF saved from it is logged
    // as such and counts no print.
    void previewTurnsToTheReprintAfterItsFirstPrint()
    {
        const std::unique_ptr<TfrmList> list = shownList();
        const QString saved = m_dir.filePath(QStringLiteral("saved.pdf"));
        // This answer is taken by the save-file dialog opened from the preview.
        m_messages->fileAnswers << saved;
        QString first, second;
        onPreview([&](report::TfrmPreview* preview) {
            QPushButton* print = preview->findChild<QPushButton*>(QStringLiteral("btnPrint"));
            print->click();
            // The PDF is read between the clicks because the second job overwrites the same file.
            first = pdfText(m_pdf);
            print->click();
            second = pdfText(m_pdf);
            preview->findChild<QPushButton*>(QStringLiteral("btnSavePdf"))->click();
        });
        QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("btnPreview")), Qt::LeftButton);
        QVERIFY2(!first.isEmpty() && !first.contains(QStringLiteral("补打")), qPrintable(first));
        QVERIFY2(second.contains(QStringLiteral("补打")), qPrintable(second));
        // The saved PDF comes after two prints, so it shows the reprint.
        QVERIFY(pdfText(saved).contains(QStringLiteral("补打")));
        const QString printed = QStringLiteral("打印|A4收据|") + m_pdf + QStringLiteral("|1|超级管理员");
        // The PDF export is logged as "PDF" but leaves PrintTimes at 2.
        QCOMPARE(logRows(),
                 (QStringList{printed, printed,
                              QStringLiteral("PDF|A4收据|") + saved + QStringLiteral("|1|超级管理员")}));
        QCOMPARE(printTimes(QStringLiteral("R1")), 2);
        QVERIFY2(m_messages->texts(MessageKind::Error).isEmpty(),
                 qPrintable(m_messages->texts(MessageKind::Error).join(QLatin1Char('\n'))));
    }

    // A void receipt prints "作废" across the page: the shipped templates
    // print their variable, a template that does not name it gets the
    // program's mark.
    void voidReceiptPrintsVoid_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::newRow("shipped template") << "A4收据";
        QTest::newRow("template without the variable") << "无标记";
    }
    void voidReceiptPrintsVoid()
    {
        QFETCH(QString, templateName);
        // Both rows write the unmarked template so that its name is in the list after the refresh.
        QVERIFY(writeUnmarkedTemplate());
        QVERIFY(ExecSql(QStringLiteral("update tb_ReceiptMain set Status = '作废' where ReceiptNO = 'R1'")));
        const std::unique_ptr<TfrmList> list = shownList();
        // refresh reads the template folder again so that "无标记" appears among the names before it
        // is chosen.
        ReceiptPrint::Templates().refresh();
        ReceiptPrint::Templates().choose(int(ReceiptPrint::Templates().names().indexOf(templateName)));
        list->PrintReport(false);
        QVERIFY2(m_messages->isEmpty(), qPrintable(m_messages->messages.value(0).text));
        // The slanted mark comes out of the reader a character at a time, in
        // either order.
        const QString text = pdfText(m_pdf).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(text.contains(QStringLiteral("作废")) || text.contains(QStringLiteral("废作")),
                 qPrintable(text));
        // The shipped template prints "NO.R1"; the unmarked one prints "收据 " and the number, which
        // is "收据R1" once whitespace is removed.
        QVERIFY2(text.contains(templateName == QStringLiteral("A4收据") ? QStringLiteral("NO.R1")
                                                                        : QStringLiteral("收据R1")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("补打")));
    }

    // A template that does not print "补打" itself: every output after the
    // first has the program's mark over the page, as a void receipt has
    // "作废", so that no reprint passes for the original.
    void reprintMarkedByTheProgram_data()
    {
        QTest::addColumn<bool>("voided");
        QTest::newRow("valid receipt") << false;
        QTest::newRow("void receipt") << true;
    }
    void reprintMarkedByTheProgram()
    {
        QFETCH(bool, voided);
        QVERIFY(writeUnmarkedTemplate());
        if (voided)
            QVERIFY(ExecSql(QStringLiteral("update tb_ReceiptMain set Status = '作废' where ReceiptNO = 'R1'")));
        const std::unique_ptr<TfrmList> list = shownList();
        ReceiptPrint::Templates().refresh();
        ReceiptPrint::Templates().choose(int(ReceiptPrint::Templates().names().indexOf(QStringLiteral("无标记"))));
        // Slanted marks come out of the reader a character at a time, in either order.
        const auto printed = [this] { return pdfText(m_pdf).remove(QRegularExpression(QStringLiteral("\\s"))); };
        // Accepts a mark in either character order: for "补打", appending the first character gives
        // "补打补", and mid(1) gives "打补". For a two-character mark this is the reversed order.
        const auto has = [](const QString& text, const QString& mark) {
            return text.contains(mark) || text.contains(QString(mark).append(mark.at(0)).mid(1));
        };
        list->PrintReport(false);
        const QString first = printed();
        QVERIFY2(first.contains(QStringLiteral("收据R1")), qPrintable(first));
        QVERIFY2(!has(first, QStringLiteral("补打")), qPrintable(first));
        // The void mark must appear exactly when the receipt is void, on the first and later
        // prints alike.
        QCOMPARE(has(first, QStringLiteral("作废")), voided);
        list->PrintReport(false);
        const QString second = printed();
        QVERIFY2(second.contains(QStringLiteral("收据R1")), qPrintable(second));
        QVERIFY2(has(second, QStringLiteral("补打")), qPrintable(second));
        QCOMPARE(has(second, QStringLiteral("作废")), voided);
        QVERIFY2(m_messages->isEmpty(), qPrintable(m_messages->messages.value(0).text));
        // When TQ_SHOT_DIR is set, the PDF is kept there for inspection under a name per data row.
        if (!qEnvironmentVariableIsEmpty("TQ_SHOT_DIR"))
            QFile::copy(m_pdf, qEnvironmentVariable("TQ_SHOT_DIR") +
                                   (voided ? QStringLiteral("/reprint-void-unmarked.pdf")
                                           : QStringLiteral("/reprint-unmarked.pdf")));
    }

private:
    /// A template "无标记" that names neither mark.
    static bool writeUnmarkedTemplate()
    {
        // Creates or overwrites the "无标记" file in the template folder; only a failed open gives
        // false.
        QFile plain(ReceiptPrint::TemplateFile(QStringLiteral("无标记")));
        if (!plain.open(QIODevice::WriteOnly))
            return false;
        // The memo prints "收据 " followed by the receipt number variable and names no mark
        // variable, so every mark on the page comes from the program.
        plain.write(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<TfrxReport><TfrxReportPage Name=\"Page1\" PaperWidth=\"150\" PaperHeight=\"100\">"
            "<TfrxReportTitle Name=\"ReportTitle1\" Top=\"0\" Height=\"40\" Width=\"500\">"
            "<TfrxMemoView Name=\"Memo1\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"30\" "
            "Text=\"收据 [d.&#34;mReceiptNo&#34;]\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>\n");
        return true;
    }

    // Shows a list and waits up to 10 s until its grid stops binding. On timeout it only warns, so
    // the caller's later checks fail instead.
    static std::unique_ptr<TfrmList> shownList()
    {
        auto list = std::make_unique<TfrmList>();
        list->resize(1200, 700);
        list->show();
        if (!QTest::qWaitFor([&list] { return !list->grid()->view()->isBinding(); }, 10000))
            qWarning("the receipt list did not bind");
        return list;
    }
    // Returns the PrintTimes text of the grid's first result row, or an empty string when there
    // are no rows or the column is not found.
    static QString shownPrintTimes(TfrmList* list)
    {
        GridView* view = list->grid()->view();
        const int column = view->result()->store->columnOfField(QStringLiteral("PrintTimes"));
        return view->result()->rows.empty() || column < 0 ? QString()
                                                          : view->text(view->result()->rows.front(), column);
    }

    // Recreated in init and released in cleanup, so each test starts from a fresh folder and an
    // empty message record.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<MessageRecorder> m_messages;
    // Lives as long as the test object, so the PDFs of all tests share this directory; m_pdf is
    // set again in each init.
    QTemporaryDir m_dir;
    QString m_pdf;
};

QTEST_MAIN(TestListPrint)
#include "tst_listprint.moc"
