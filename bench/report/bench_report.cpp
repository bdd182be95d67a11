// Report engine speed: a ten-line A4 receipt, the two shipped templates with ten
// lines of the program's sample receipt and a 500-row list, each read from its
// template, laid out and written to PDF; and opening the print preview on the
// shipped A4 template until its first page is painted. Baselines in the same run:
// the same texts drawn straight onto a QPdfWriter (the bare cost of Qt's PDF
// output), and for the preview a bare window drawing the same texts.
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

#include "receipts/ReceiptPrint.h"
#include "report/PreviewFrm.h"
#include "report/ReportIo.h"
#include "report/ReportLayout.h"
#include "report/ReportPainter.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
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
    ReportDataSet s{"s",
                    {"id", "Title", "Label", "Remark", "Logo", "QRCode"},
                    {{1, "某某培训学校收费收据", "第一联 存根 第二联 收据", "本收据盖章后生效，请妥善保管。",
                      png(120, Qt::blue), png(60, Qt::black)}}};
    ReportDataSet d{"d",
                    {"mReceiptNo", "ReceiptDate", "StudentName", "Grade", "School", "ProductName", "Unit",
                     "Quantity", "Price", "SubTotal", "dRemark", "TotalBig", "PayType", "Accountant",
                     "Rechecker", "Cashier", "ReceiptNo", "Total"},
                    {}};
    for (int i = 1; i <= lines; ++i)
        d.rows.append({"SJ180105001", "2018-01-05 09:30:00", QString("学生%1").arg(i), "三年级二班",
                       "第一中学", QString("钢琴一对一课·初级（寒假）%1").arg(i), "课时", 2, 150.0, 300.0, "",
                       "叁仟元整", "现金", "王会计", "李复核", "张出纳",
                       QString("SJ18%1").arg(i, 6, 10, QChar('0')), 300.0 + i});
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

void run(const char* what, const QByteArray& bytes, const QList<ReportDataSet>& data, double limit,
         const QString& dir)
{
    const LaidOutReport laid = layoutReport(readTemplate(bytes), data, nullptr);
    const timing::Figures base = timing::measure(3, [&](int) { plainPdf(laid.pages, dir + "/plain.pdf"); });
    const timing::Figures f = timing::measure(3, [&](int) { toPdf(bytes, data, dir + "/report.pdf"); });
    timing::report(what, f, limit);
    std::printf("%-52s median %8.3f ms   (ratio %.1f, %lld pages)\n",
                "  baseline: same texts drawn straight to PDF", base.median, f.median / base.median,
                qlonglong(laid.pages.size()));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("template missing: %s", qPrintable(path));
    return file.readAll();
}

/// The program's own sample rows for a template, its receipt lines repeated up to @p lines.
QList<ReportDataSet> sampleReceipt(const QString& templateFile, int lines)
{
    QList<RowSet> sets = ReceiptPrint::SampleData(ReceiptPrint::ReferencedFields(templateFile));
    for (RowSet& set : sets) {
        if (set.name != QLatin1String("d") || set.rows.isEmpty())
            continue;
        const QList<QVariantList> sample = set.rows;
        set.rows.clear();
        for (int i = 0; i < lines; ++i)
            set.rows << sample[i % sample.size()];
    }
    return sets;
}

/// Runs the event loop until @p window's widget @p name (or the window itself)
/// has painted once; the paint is done inside the wait.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget* window, const char* name)
        : m_target(name ? window->findChild<QWidget*>(QString::fromLatin1(name)) : window)
    {
        if (!m_target)
            qFatal("no widget %s", name);
        m_target->installEventFilter(this);
    }
    void wait()
    {
        timing::runUntil([this] { return m_painted; }, 1);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_painted)
            return false;
        m_target->removeEventFilter(this);
        static_cast<QObject*>(m_target)->event(event); // paint now, then count it as done
        m_painted = true;
        return true;
    }

private:
    QWidget* m_target;
    bool m_painted = false;
};

/// A bare window drawing the same texts: what any window showing a page costs.
class TextWindow : public QWidget
{
public:
    explicit TextWindow(const LaidOutPage& page) : m_page(page) { resize(1000, 800); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.scale(0.7, 0.7);
        for (const LaidOutItem& item : m_page.items)
            p.drawText(item.rect, item.text);
    }

private:
    const LaidOutPage& m_page;
};

/// From the call the receipt list makes to open the preview until its first page is painted.
void openPreview(const QString& templateFile, const QList<RowSet>& sets)
{
    QString error;
    const std::optional<ReceiptPrint::PreparedReport> prepared =
        ReceiptPrint::PrepareReport(templateFile, sets, &error);
    if (!prepared)
        qFatal("%s", qPrintable(error));
    TfrmPreview preview(prepared->pages, QStringLiteral("SJ20261214001"), prepared->warnings);
    FirstPaint painted(&preview, "pageView");
    preview.show();
    painted.wait();
}

void openTextWindow(const LaidOutPage& page)
{
    TextWindow window(page);
    FirstPaint painted(&window, nullptr);
    window.show();
    painted.wait();
}

/// Aggregates add each row once: a running total on every row of a list costs
/// the same per row at 500 and at 2000 rows (layout only).
void runRunningTotals()
{
    QByteArray running = ListTemplate;
    running.replace(
        R"(Text="[d.&#34;Total&#34;]"/>)",
        R"(Text="[d.&#34;Total&#34;]"/><TfrxMemoView Name="Sum" Left="620" Width="80" Height="20" )"
        R"(Text="[SUM(&#60;d.&#34;Total&#34;&#62;,Rows)]"/>)");
    const ReportTemplate t = readTemplate(running);
    const QList<ReportDataSet> small = receiptData(500), large = receiptData(2000);
    const timing::Figures a = timing::measure(3, [&](int) { (void)layoutReport(t, small, nullptr); });
    const timing::Figures b = timing::measure(3, [&](int) { (void)layoutReport(t, large, nullptr); });
    timing::report("running total on every row, 500 rows: lay out", a, 1000);
    timing::report("running total on every row, 2000 rows: lay out", b, 4000);
    std::printf("%-52s %.1f (4 when each row is added once)\n", "  2000 rows / 500 rows",
                b.median / a.median);
}

void runPreview(const QString& templateFile, const QList<RowSet>& sets)
{
    const LaidOutReport laid = layoutReport(readTemplate(readFile(templateFile)), sets, nullptr);
    // The first window of a process loads the style and the window fonts: shown apart.
    const timing::Figures cold = timing::measure(1, [&](int) { openPreview(templateFile, sets); });
    openTextWindow(laid.pages.first());
    const timing::Figures f = timing::measure(3, [&](int) { openPreview(templateFile, sets); });
    const timing::Figures base = timing::measure(3, [&](int) { openTextWindow(laid.pages.first()); });
    timing::report("preview open, first of the process", cold, 200);
    timing::report("preview open, A4收据 ten lines, first page painted", f, 200);
    std::printf("%-52s median %8.3f ms   (ratio %.1f)\n", "  baseline: bare window drawing the same texts",
                base.median, f.median / base.median);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QByteArray receiptBytes = readFile(QStringLiteral(TQ_RECEIPT_TEMPLATE));
    toPdf(receiptBytes, receiptData(10), dir.filePath("warm.pdf")); // fonts loaded once, as in the program
    run("ten-line A4 receipt: read, lay out, PDF", receiptBytes, receiptData(10), 50, dir.path());
    const QString a4 = QStringLiteral(TQ_TEMPLATE_DIR "/A4收据.fr3");
    const QString triple = QStringLiteral(TQ_TEMPLATE_DIR "/三联套打.fr3");
    run("shipped A4收据, ten lines: read, lay out, PDF", readFile(a4), sampleReceipt(a4, 10), 50, dir.path());
    run("shipped 三联套打, ten lines: read, lay out, PDF", readFile(triple), sampleReceipt(triple, 10), 50,
        dir.path());
    run("500-row list: read, lay out, PDF", ListTemplate, receiptData(500), 1000, dir.path());
    runRunningTotals();
    runPreview(a4, sampleReceipt(a4, 10));
    if (argc > 2) // keep the receipt for a look
        toPdf(receiptBytes, receiptData(10), QString::fromLocal8Bit(argv[2]));
    return 0;
}
