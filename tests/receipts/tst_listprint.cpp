#include "TestSupport.h"
#include "WidgetTestSupport.h"

#include "app/MainFrm.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "data/SqlHelpers.h"
#include "receipts/ListFrm.h"
#include "receipts/ReceiptPrint.h"
#include "report/PreviewFrm.h"
#include "report/ReportPrinter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

int printTimes(const QString& no)
{
    const QStringList v = QueryToStrings(QStringLiteral("select PrintTimes from tb_ReceiptMain where ReceiptNO = ?"), {no});
    return v.isEmpty() ? -1 : v.first().toInt();
}

/// Runs @p act on the preview once it is open, then closes it.
void onPreview(const std::function<void(report::TfrmPreview*)>& act)
{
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
        m_folder = std::make_unique<TempProgramFolder>();
        m_messages = std::make_unique<MessageRecorder>();
        QVERIFY(QDir().mkpath(ReceiptPrint::TemplateFolder()));
        for (const char* name : {"A4收据.fr3", "三联套打.fr3"}) {
            const QString file = QString::fromUtf8(name);
            QVERIFY(QFile::copy(QStringLiteral(TQ_SOURCE_DIR "/Data/Template/") + file,
                                ReceiptPrint::TemplateFolder() + QLatin1Char('/') + file));
        }
        QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Total, TotalBig) "
                                       "values ('R1', '2026-12-14 09:00:00', 45, '肆拾伍元整')")));
        QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptDetail (ReceiptNO, \"index\", Name, Num, Price, "
                                       "SubTotal) values ('R1', 1, '教材费', 1, 45, 45)")));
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
        report::setPrinterFactory({});
        m_messages.reset();
        m_folder.reset();
    }

    void nothingToPrintWithoutAReceipt()
    {
        TfrmList list;
        CurrentReceipt.ReceiptNO = QStringLiteral("  ");
        list.PrintReport(true);
        QCOMPARE(m_messages->texts(MessageKind::Info), QStringList{QStringLiteral("请先选择要打印的收据")});
    }

    // Showing the preview counts nothing; each job sent from it counts one.
    void printJobsCountPreviewsDoNot()
    {
        TfrmList list;
        CurrentReceipt.ReceiptNO = QStringLiteral("R1");
        int pages = 0;
        onPreview([&pages](report::TfrmPreview* preview) { pages = preview->pageCount(); });
        list.PrintReport(true);
        QCOMPARE(pages, 1);
        QCOMPARE(printTimes(QStringLiteral("R1")), 0);

        onPreview([](report::TfrmPreview* preview) {
            QPushButton* print = preview->findChild<QPushButton*>(QStringLiteral("btnPrint"));
            print->click();
            print->click();
        });
        list.PrintReport(true);
        QCOMPARE(printTimes(QStringLiteral("R1")), 2);

        list.PrintReport(false);
        QCOMPARE(printTimes(QStringLiteral("R1")), 3);
        QVERIFY(QFileInfo(m_pdf).size() > 1000);
        QVERIFY2(m_messages->isEmpty(), qPrintable(m_messages->messages.value(0).text));
    }

    // The preview opens on the whole page, fitted to the window it opens in.
    void previewOpensOnTheWholePage()
    {
        TfrmList list;
        CurrentReceipt.ReceiptNO = QStringLiteral("R1");
        QSize page, room;
        onPreview([&](report::TfrmPreview* preview) {
            page = preview->findChild<QWidget*>(QStringLiteral("pageView"))->size();
            room = preview->findChild<QScrollArea*>(QStringLiteral("scrollPages"))->viewport()->size();
            SaveScreenshot(preview, QStringLiteral("preview-first-open"));
        });
        list.PrintReport(true);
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
        report::setPrinterFactory([] { return std::unique_ptr<QPrinter>(); });
        TfrmList list;
        CurrentReceipt.ReceiptNO = QStringLiteral("R1");
        list.PrintReport(false);
        QVERIFY(m_messages->texts(MessageKind::Error).value(0).contains(QStringLiteral("未找到打印机")));
        QCOMPARE(printTimes(QStringLiteral("R1")), 0);
    }

    void missingTemplateIsNamed()
    {
        TfrmList list;
        CurrentReceipt.ReceiptNO = QStringLiteral("R1");
        auto* box = list.findChild<QComboBox*>(QStringLiteral("cbbTemplate"));
        const QString file = ReceiptPrint::TemplateFile(box->currentText());
        QVERIFY(QFile::remove(file));
        list.PrintReport(false);
        QVERIFY(m_messages->texts(MessageKind::Error).value(0).contains(QDir::toNativeSeparators(file)));
        QCOMPARE(printTimes(QStringLiteral("R1")), 0);
    }

    // The box, the main menu's entries and the stored position move together.
    void templateChoiceInBoxAndMenu()
    {
        TfrmMain main;
        TfrmList* list = main.list();
        auto* box = list->findChild<QComboBox*>(QStringLiteral("cbbTemplate"));
        QCOMPARE(list->templateNames(), (QStringList{QStringLiteral("A4收据"), QStringLiteral("三联套打")}));
        QMenu* menu = main.findChild<QMenu*>(QStringLiteral("mniTemplate"));
        QCOMPARE(menu->actions().size(), 2);
        QVERIFY(menu->actions().at(0)->isChecked());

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
        QCOMPARE(ReadIniInteger(QStringLiteral("Main"), QStringLiteral("TemplateIndex"), -1, kConfigIni), 1);
    }

private:
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<MessageRecorder> m_messages;
    QTemporaryDir m_dir;
    QString m_pdf;
};

QTEST_MAIN(TestListPrint)
#include "tst_listprint.moc"
