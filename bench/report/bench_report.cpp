// Report engine speed: a ten-line A4 receipt and a 500-row list, each read from
// its template, laid out and written to PDF. Baseline in the same run: the same
// number of texts drawn straight onto a QPdfWriter (the bare cost of Qt's PDF output).
#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <functional>

// BenchTiming.h has a function named report, which is also the engine's
// namespace; the Qt headers it uses are included outside the namespace first.
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>

namespace timing {
#include "BenchTiming.h"
}

#include "report/ReportIo.h"
#include "report/ReportLayout.h"
#include "report/ReportPainter.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

using namespace report;

namespace {

const char* const ListTemplate = R"(<TfrxReport Version="5"><TfrxReportPage Name="Page1">
  <TfrxPageHeader Name="PH" Top="10" Height="24"><TfrxMemoView Name="H" Width="700" Height="24" Font.Style="1" Text="收据记录"/></TfrxPageHeader>
  <TfrxMasterData Name="Rows" Top="50" Height="20" DataSetName="d">
    <TfrxMemoView Name="No" Width="120" Height="20" Frame.Typ="15" Text="[d.&#34;ReceiptNo&#34;]"/>
    <TfrxMemoView Name="Student" Left="120" Width="200" Height="20" Frame.Typ="15" Text="[d.&#34;StudentName&#34;]"/>
    <TfrxMemoView Name="Date" Left="320" Width="180" Height="20" Frame.Typ="15" Text="[d.&#34;ReceiptDate&#34;]"/>
    <TfrxMemoView Name="Total" Left="500" Width="120" Height="20" Frame.Typ="15" HAlign="haRight" DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="%2.2n" Text="[d.&#34;Total&#34;]"/>
  </TfrxMasterData>
  <TfrxPageFooter Name="PF" Top="100" Height="20"><TfrxMemoView Name="P" Left="500" Width="200" Height="20" HAlign="haRight" Text="第 [Page#] 页，共 [TotalPages#] 页"/></TfrxPageFooter>
</TfrxReportPage></TfrxReport>)";

QByteArray png(int size, Qt::GlobalColor color)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return b.data();
}

QList<ReportDataSet> receiptData(int lines)
{
    ReportDataSet s{"s", {"id", "Title", "Label", "Remark", "Logo", "QRCode"},
                    {{1, "某某培训学校收费收据", "第一联 存根 第二联 收据", "本收据盖章后生效，请妥善保管。", png(120, Qt::blue), png(60, Qt::black)}}};
    ReportDataSet d{"d", {"mReceiptNo", "ReceiptDate", "StudentName", "Grade", "School", "ProductName", "Unit", "Quantity",
                          "Price", "SubTotal", "dRemark", "TotalBig", "PayType", "Accountant", "Rechecker", "Cashier",
                          "ReceiptNo", "Total"},
                    {}};
    for (int i = 1; i <= lines; ++i)
        d.rows.append({"SJ180105001", "2018-01-05 09:30:00", QString("学生%1").arg(i), "三年级二班", "第一中学",
                       QString("钢琴一对一课·初级（寒假）%1").arg(i), "课时", 2, 150.0, 300.0, "", "叁仟元整", "现金",
                       "王会计", "李复核", "张出纳", QString("SJ18%1").arg(i, 6, 10, QChar('0')), 300.0 + i});
    return {s, d};
}

ReportTemplate readTemplate(const QByteArray& bytes)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    ReportTemplate t;
    QString errors;
    if (!load(&b, &t, &errors))
        qFatal("template not read: %s", qPrintable(errors));
    return t;
}

void toPdf(const QByteArray& templateBytes, const QList<ReportDataSet>& data, const QString& path)
{
    const LaidOutReport r = layoutReport(readTemplate(templateBytes), data, nullptr);
    QString error;
    if (!renderToPdf(r, path, &error))
        qFatal("%s", qPrintable(error));
}

/// The same texts straight onto a PDF, no template, no layout: the baseline.
void plainPdf(const QList<LaidOutPage>& pages, const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    p.scale(writer.resolution() / 96.0, writer.resolution() / 96.0);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i)
            writer.newPage();
        for (const LaidOutItem& item : pages[i].items)
            p.drawText(item.rect, item.text);
    }
}

void run(const char* what, const QByteArray& bytes, const QList<ReportDataSet>& data, double limit, const QString& dir)
{
    const LaidOutReport laid = layoutReport(readTemplate(bytes), data, nullptr);
    const timing::Figures base = timing::measure(3, [&](int) { plainPdf(laid.pages, dir + "/plain.pdf"); });
    const timing::Figures f = timing::measure(3, [&](int) { toPdf(bytes, data, dir + "/report.pdf"); });
    timing::report(what, f, limit);
    std::printf("%-52s median %8.3f ms   (ratio %.1f, %lld pages)\n", "  baseline: same texts drawn straight to PDF", base.median,
                f.median / base.median, qlonglong(laid.pages.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    QFile receipt(QStringLiteral(TQ_RECEIPT_TEMPLATE));
    if (!receipt.open(QIODevice::ReadOnly))
        qFatal("receipt template missing");
    const QByteArray receiptBytes = receipt.readAll();
    toPdf(receiptBytes, receiptData(10), dir.filePath("warm.pdf"));  // fonts loaded once, as in the program
    run("ten-line A4 receipt: read, lay out, PDF", receiptBytes, receiptData(10), 50, dir.path());
    run("500-row list: read, lay out, PDF", ListTemplate, receiptData(500), 1000, dir.path());
    if (argc > 2)  // keep the receipt for a look
        toPdf(receiptBytes, receiptData(10), QString::fromLocal8Bit(argv[2]));
    return 0;
}
