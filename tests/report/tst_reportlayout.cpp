/*
 * Exercises the report layout engine from template XML to laid-out pages, painted images and PDF
 * files. Each test builds a template string, reads it with the local parse helper and passes it
 * with generated rows to layoutReport. It then checks the resulting pages and items by name
 * through textsOf, itemOf and pageText. Expected positions are written relative to a design origin
 * and shifted by Margin, since every page here has its body offset by that amount. Data-driven
 * slots pair a _data function that declares columns and rows with a test that fetches them. The
 * rendering tests go on through paintPage, renderToPdf or renderToPng, and one reads the PDF back
 * with the external pdftotext tool.
 */
#include "ReportFixtures.h"

#include "report/DelphiStream.h"
#include "report/ReportLayout.h"
#include "report/ReportPainter.h"
#include "report/ReportText.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

/// A list template on A4 with 10 mm margins: title 40 px, page header 20, one 20 px
/// row per data row, a footer with the sum and a page footer "Page n of m".
const char* const ListTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="5">
  <Datasets><item DataSet="frxdsD" DataSetName="d"/></Datasets>
  <TfrxReportPage Name="Page1">
    <TfrxPageFooter Name="PF" Top="400" Height="20" Width="718.1107">
      <TfrxMemoView Name="PageNo" Left="500" Width="200" Height="20" Text="Page [Page#] of [TotalPages#]"/>
    </TfrxPageFooter>
    <TfrxFooter Name="Sum" Top="300" Height="20" Width="718.1107">
      <TfrxMemoView Name="Total" Left="0" Width="200" Height="20" DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="%2.2n" Text="[SUM(&#60;d.&#34;Amount&#34;&#62;,Rows)]"/>
    </TfrxFooter>
    <TfrxMasterData Name="Rows" Top="200" Height="20" Width="718.1107" DataSetName="d">
      <TfrxMemoView Name="Item" Left="10" Top="2" Width="300" Height="18" Text="[d.&#34;Item&#34;]"/>
      <TfrxMemoView Name="Amount" Left="400" Width="100" Height="20" DataSetName="d" DataField="Amount" HAlign="haRight"/>
    </TfrxMasterData>
    <TfrxPageHeader Name="PH" Top="100" Height="20" Width="718.1107">
      <TfrxMemoView Name="Heading" Width="300" Height="20" Text="名称"/>
    </TfrxPageHeader>
    <TfrxReportTitle Name="Title" Top="20" Height="40" Width="718.1107">
      <TfrxMemoView Name="TitleText" Left="100" Top="5" Width="500" Height="30" HAlign="haCenter" Text="收据"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>)";

// The page body starts this far from the left and top paper edges. Templates here that set no
// margins are still expected to use it, so expected rects add it to each object's band-relative
// position.
const double Margin = 10 * PixelsPerMm;

// Returns the template even when loading fails, so a test sees whatever was filled in rather than
// stopping. keepFlags guards against that by checking that pages exist.
ReportTemplate parse(const QByteArray& xml)
{
    ReportTemplate t;
    QString errors;
    // Loader errors only become a warning in the test log. The failure then shows up as wrong
    // layout results further on.
    if (!fixtures::loadBytes(xml, &t, &errors))
        qWarning("template not read: %s", qPrintable(errors));
    return t;
}

// Builds the data set "d" with columns Item, Amount and Class, in that order, so each row's values
// must follow the same order.
ReportDataSet listRows(int count)
{
    ReportDataSet d{QStringLiteral("d"), {QStringLiteral("Item"), QStringLiteral("Amount"), QStringLiteral("Class")}, {}};
    // Row i gets "Row i" and amount i. The first count/2 rows get class A and the rest B, so 5
    // rows give A A B B B and a single row gives just B. Those two groups are what the group tests
    // rely on.
    for (int i = 1; i <= count; ++i)
        d.rows.append({QStringLiteral("Row %1").arg(i), double(i), i <= count / 2 ? QStringLiteral("A") : QStringLiteral("B")});
    return d;
}

/// Texts of the items called @p name, in page order.
QStringList textsOf(const LaidOutReport& r, const QString& name)
{
    // Walks pages, then items within each page, so the list keeps print order across the whole
    // report. A test can compare page numbers or running totals in sequence this way.
    QStringList out;
    for (const LaidOutPage& p : r.pages) {
        for (const LaidOutItem& i : p.items) {
            if (i.name == name)
                out.append(i.text);
        }
    }
    return out;
}

// Returns the zero-based nth item with that name on one page, or nullptr when there are fewer
// matches. The pointer points into page.items and stays valid only while that page does.
const LaidOutItem* itemOf(const LaidOutPage& page, const QString& name, int nth = 0)
{
    for (const LaidOutItem& i : page.items) {
        // nth is post-decremented and only on a name match, so it reaches zero exactly at the
        // wanted occurrence. With nth = 1, the first "Item" turns 1 into 0 and is skipped, and the
        // second matches.
        if (i.name == name && nth-- == 0)
            return &i;
    }
    return nullptr;
}

// The image is red throughout, which lets backPicture identify the drawn picture by pixel colour.
// It is encoded as PNG into memory, and the encoded bytes are returned.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return b.data();
}

/// Data for a real template: every data set it names, with every field its texts and
/// objects use, three rows of "field row" values (pictures get a small PNG).
QList<ReportDataSet> sampleData(const ReportTemplate& t)
{
    // Keyed by data set name, and each value lists that set's field names without duplicates.
    // Being a QMap, it yields the data sets sorted by name when the rows are built.
    QMap<QString, QStringList> fields;
    QSet<QString> pictureFields;
    // Matches an identifier, a dot and a double-quoted field name, such as d."Item" inside
    // [d."Item"]. The first capture is the data set and the second the field.
    static const QRegularExpression ref(QStringLiteral("([A-Za-z_][\\w]*)\\.\"([^\"]+)\""));
    auto collect = [&](const QString& text) {
        auto it = ref.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            if (!fields[m.captured(1)].contains(m.captured(2)))
                fields[m.captured(1)].append(m.captured(2));
        }
    };
    // Indexing with operator[] inserts an empty field list, so a declared data set gets rows even
    // if no text refers to one of its fields.
    for (const DataSetRef& d : t.dataSets)
        fields[d.name];
    for (const ReportPage& p : t.pages) {
        for (const ReportBand& b : p.bands) {
            // Group header conditions can refer to fields too, so they are scanned along with
            // object texts and expressions.
            collect(b.condition);
            if (!b.dataSetName.isEmpty())
                fields[b.dataSetName];
            for (const ReportObject& o : b.objects) {
                collect(o.text);
                collect(o.expression);
                // Objects bound through DataSetName and DataField name their field in attributes
                // rather than text, so it is added here. The same duplicate check is applied.
                if (!o.dataField.isEmpty() && !fields[o.dataSetName].contains(o.dataField))
                    fields[o.dataSetName].append(o.dataField);
                // Remembered as "set.field" so that column gets image bytes instead of text when
                // rows are generated.
                if (o.kind == ObjectKind::Picture)
                    pictureFields.insert(o.dataSetName + QLatin1Char('.') + o.dataField);
            }
        }
    }
    QList<ReportDataSet> sets;
    // Gives each collected data set three rows. A set with no fields gets three empty rows.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        ReportDataSet d{it.key(), it.value(), {}};
        for (int r = 1; r <= 3; ++r) {
            QVariantList row;
            // Picture columns get the PNG bytes and the other columns "field row". Field Amount in
            // row 2, for example, becomes "Amount 2".
            for (const QString& f : it.value())
                row.append(pictureFields.contains(it.key() + QLatin1Char('.') + f) ? QVariant(pngBytes())
                                                                                   : QVariant(QStringLiteral("%1 %2").arg(f).arg(r)));
            d.rows.append(row);
        }
        sets.append(d);
    }
    return sets;
}

}  // namespace

// Each private slot is run by QTest as one test. Slots ending in _data supply rows to the slot of
// the same name without the suffix.
class TestReportLayout : public QObject
{
    Q_OBJECT

private slots:
    void listPages_data();
    void listPages();
    void listBoxes();
    void groups();
    void childRowCountAndDetail();
    void stretchedBand();
    void keepFlags_data();
    void keepFlags();
    void keptBlockTallerThanAPage();
    void autoWidth_data();
    void autoWidth();
    void backPicture_data();
    void backPicture();
    void shiftBelowStretched_data();
    void shiftBelowStretched();
    void thousandsBelowAGrowingMemo();
    void aggregates_data();
    void aggregates();
    void endlessPage();
    void startNewPage();
    void pictures_data();
    void pictures();
    void missingDataSet();
    void pdfTextAsWritten_data();
    void pdfTextAsWritten();
    void fixturesLayOutAndRender_data();
    void fixturesLayOutAndRender();
};

// Each row gives a row count and the number of pages expected for it. The case boundaries follow
// from how many 20 px bands fit in the body above the page footer.
void TestReportLayout::listPages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    // Page 1 holds title, header and 48 rows; later pages the header and 50 rows.
    QTest::newRow("one page") << 10 << 1;
    // 47 rows plus the 20 px footer take exactly the room of 48 rows, so everything stays on page
    // 1.
    QTest::newRow("footer still fits") << 47 << 1;
    // With 48 rows the first page is full, and the footer cannot fit, so it alone starts page 2.
    QTest::newRow("footer moves to the next page") << 48 << 2;
    QTest::newRow("rows break onto a second page") << 60 << 2;
    // 48 rows on page 1 and 50 on page 2 make 98, so the footer does not fit on page 2 and goes to
    // a third page.
    QTest::newRow("three pages") << 98 << 3;
    // The data band prints nothing, but the title and the page footer still make one page.
    QTest::newRow("no rows: title and footers only") << 0 << 1;
}

void TestReportLayout::listPages()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    QStringList warnings;
    // The warnings list collects messages from the layout run. It must stay empty here, because
    // the template and the data match.
    const LaidOutReport r = layoutReport(parse(ListTemplate), {listRows(rows)}, &warnings);
    QCOMPARE(r.pages.size(), pages);
    QStringList expected;
    // TotalPages# is resolved after all pages are known, so each page's footer holds the final
    // count. With two pages, for example, the footers read "Page 1 of 2" and "Page 2 of 2".
    for (int p = 1; p <= pages; ++p)
        expected << QStringLiteral("Page %1 of %2").arg(p).arg(pages);
    QCOMPARE(textsOf(r, QStringLiteral("PageNo")), expected);
    QCOMPARE(textsOf(r, QStringLiteral("Item")).size(), rows);
    QCOMPARE(textsOf(r, QStringLiteral("Heading")).size(), pages);  // the page header repeats
    QCOMPARE(textsOf(r, QStringLiteral("TitleText")).size(), 1);
    // The sum footer appears once per data band that printed rows, and not at all with 0 rows.
    QCOMPARE(textsOf(r, QStringLiteral("Total")).size(), rows ? 1 : 0);  // a data band without rows prints no footer
    // Sum of 1..rows, formatted with two decimals and US thousands grouping. For 60 rows this is
    // 1830, so "1,830.00".
    if (rows)
        QCOMPARE(textsOf(r, QStringLiteral("Total")).first(),  // %2.2n groups thousands
                 QLocale(QLocale::English, QLocale::UnitedStates).toString(rows * (rows + 1) / 2.0, 'f', 2));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
}

void TestReportLayout::listBoxes()
{
    // Sixty rows are enough to force a second page, which the page 2 checks below need.
    const LaidOutReport r = layoutReport(parse(ListTemplate), {listRows(60)}, nullptr);
    const LaidOutPage& first = r.pages.first();
    // Without paper attributes the page defaults to A4, 210 by 297 mm, converted to pixels.
    QCOMPARE(first.size.width(), 210 * PixelsPerMm);
    QCOMPARE(first.size.height(), 297 * PixelsPerMm);
    // The title comes first, then the page header, then the rows; objects sit relative to their band.
    QCOMPARE(itemOf(first, "TitleText")->rect, QRectF(Margin + 100, Margin + 5, 500, 30));
    QCOMPARE(itemOf(first, "Heading")->rect, QRectF(Margin, Margin + 40, 300, 20));
    // First row: title 40 + page header 20 + the object's own Top 2 gives 62 below the body top.
    // Each further row adds its 20 px band height, so the second row is at 82.
    QCOMPARE(itemOf(first, "Item", 0)->rect, QRectF(Margin + 10, Margin + 62, 300, 18));
    QCOMPARE(itemOf(first, "Item", 1)->rect, QRectF(Margin + 10, Margin + 82, 300, 18));
    QCOMPARE(itemOf(first, "Item", 1)->text, QStringLiteral("Row 2"));
    QCOMPARE(itemOf(first, "Amount", 1)->text, QStringLiteral("2"));
    QCOMPARE(itemOf(first, "Amount", 1)->hAlign, HAlign::Right);
    // The page footer sits on the bottom margin, on every page.
    const double footerTop = 297 * PixelsPerMm - Margin - 20;
    QCOMPARE(itemOf(first, "PageNo")->rect.top(), footerTop);
    QCOMPARE(itemOf(r.pages[1], "PageNo")->rect.top(), footerTop);
    // Page 2 starts with the page header, then the row after the last one of page 1.
    QCOMPARE(itemOf(r.pages[1], "Heading")->rect.top(), Margin);
    // Page 1 took rows 1 to 48, so page 2 begins with row 49.
    QCOMPARE(itemOf(r.pages[1], "Item", 0)->text, QStringLiteral("Row 49"));
    // On later pages only the 20 px page header precedes the rows, so the first row sits at 20 +
    // 2.
    QCOMPARE(itemOf(r.pages[1], "Item", 0)->rect.top(), Margin + 22);
}

void TestReportLayout::groups()
{
    const QByteArray xml = R"(<TfrxReport><TfrxReportPage>
      <TfrxGroupHeader Name="GH" Top="10" Height="20" Condition="d.&#34;Class&#34;">
        <TfrxMemoView Name="ClassName" Width="100" Height="20" Text="Class [d.&#34;Class&#34;]"/></TfrxGroupHeader>
      <TfrxMasterData Name="MD" Top="40" Height="10" DataSetName="d">
        <TfrxMemoView Name="Item" Width="100" Height="10" Text="[d.&#34;Item&#34;]"/></TfrxMasterData>
      <TfrxGroupFooter Name="GF" Top="60" Height="20">
        <TfrxMemoView Name="Count" Width="100" Height="20" Text="[COUNT(MD)] rows, [SUM(&#60;d.&#34;Amount&#34;&#62;,MD)]"/></TfrxGroupFooter>
      <TfrxReportSummary Name="RS" Top="90" Height="20">
        <TfrxMemoView Name="Grand" Width="100" Height="20" Text="[COUNT(MD)] in all"/></TfrxReportSummary>
    </TfrxReportPage></TfrxReport>)";
    // The five rows split into classes A A B B B, and their amounts are 1 to 5.
    const LaidOutReport r = layoutReport(parse(xml), {listRows(5)}, nullptr);  // A A B B B
    QCOMPARE(textsOf(r, "ClassName"), QStringList({"Class A", "Class B"}));
    // COUNT and SUM reset per group: A holds rows 1 and 2, totalling 3, and B holds rows 3 to 5,
    // totalling 12.
    QCOMPARE(textsOf(r, "Count"), QStringList({"2 rows, 3", "3 rows, 12"}));
    QCOMPARE(textsOf(r, "Grand"), QStringList({"5 in all"}));
    // Print order: header A, rows 1-2, footer A, header B, rows 3-5, footer B, summary.
    QStringList order;
    for (const LaidOutItem& i : r.pages.first().items)
        order << i.name;
    // Everything fits on one page, so item order on that page is the full print order of the
    // bands.
    QCOMPARE(order.join(' '), QStringLiteral("ClassName Item Item Count ClassName Item Item Item Count Grand"));
}

void TestReportLayout::childRowCountAndDetail()
{
    // The child band's design Top of 500 is ignored. It is placed straight after its parent, and
    // the detail band runs under each master row.
    const QByteArray xml = R"(<TfrxReport><TfrxReportPage>
      <TfrxChild Name="Kid" Top="500" Height="15"><TfrxMemoView Name="KidText" Width="50" Height="15" Text="child"/></TfrxChild>
      <TfrxMasterData Name="Twice" Top="10" Height="10" RowCount="2" Child="Kid">
        <TfrxMemoView Name="Line" Width="50" Height="10" Text="[Line#]"/></TfrxMasterData>
      <TfrxDetailData Name="Lines" Top="30" Height="10" DataSetName="d">
        <TfrxMemoView Name="Item" Width="50" Height="10" Text="[d.&#34;Item&#34;]"/></TfrxDetailData>
    </TfrxReportPage></TfrxReport>)";
    // The master band takes its row count from RowCount, two, not from a data set. Each of its
    // rows brings the child band and both detail rows of "d".
    const LaidOutReport r = layoutReport(parse(xml), {listRows(2)}, nullptr);
    QStringList order;
    for (const LaidOutItem& i : r.pages.first().items)
        order << i.name + '=' + i.text;
    // Line# counts the master rows. The detail data set is walked again from its first row under
    // each master row.
    QCOMPARE(order.join(' '), QStringLiteral("Line=1 KidText=child Item=Row 1 Item=Row 2 "
                                             "Line=2 KidText=child Item=Row 1 Item=Row 2"));
    // The child band follows its parent directly.
    QCOMPARE(itemOf(r.pages.first(), "KidText")->rect.top(), Margin + 10);
}

void TestReportLayout::stretchedBand()
{
    const QByteArray xml = R"(<TfrxReport><TfrxReportPage>
      <TfrxMasterData Name="MD" Top="10" Height="20" RowCount="2" Stretched="True">
        <TfrxMemoView Name="Long" Width="60" Height="20" StretchMode="smActualHeight" Text="[d.&#34;Item&#34;]"/>
        <TfrxMemoView Name="Side" Left="100" Width="60" Height="20" StretchMode="smMaxHeight" Text="x"/></TfrxMasterData>
    </TfrxReportPage></TfrxReport>)";
    // A single row of long text, which the 60 px wide memo has to wrap onto more than three 20 px
    // lines.
    ReportDataSet d{"d", {"Item"}, {{QStringLiteral("many words that need several lines in a narrow memo box")}}};
    const LaidOutReport r = layoutReport(parse(xml), {d}, nullptr);
    const LaidOutPage& p = r.pages.first();
    const QRectF first = itemOf(p, "Long", 0)->rect;
    // The memo's actual text height must exceed the band's 20 px design height by a clear margin
    // for the stretch checks to mean anything.
    QVERIFY2(first.height() > 60, qPrintable(QString::number(first.height())));
    // The max-height memo follows the stretched band; the next band starts below it.
    QCOMPARE(itemOf(p, "Side", 0)->rect.bottom(), first.bottom());
    // The band grows to its tallest object, so the second row starts exactly where the first row's
    // stretched memo ends.
    QCOMPARE(itemOf(p, "Long", 1)->rect.top(), first.bottom());
}

namespace {

/// A title that leaves about 47 px of the A4 page, then @p bands.
QByteArray nearlyFullPage(int titleHeight, const char* bands)
{
    // The title's given height consumes most of the A4 body. After 1000 px, one 20 px band fits
    // and a second does not, and after 1010 px there is room for just one band. The band XML is
    // spliced in unescaped.
    return QByteArray(R"(<TfrxReport><TfrxReportPage>
      <TfrxReportTitle Name="T" Top="0" Height=")") +
           QByteArray::number(titleHeight) + R"(">
        <TfrxMemoView Name="TT" Width="50" Height="20" Text="t"/></TfrxReportTitle>)" +
           bands + "</TfrxReportPage></TfrxReport>";
}

/// The texts of one page, in print order.
QString pageText(const LaidOutReport& r, int page)
{
    // A page index past the end yields an empty string instead of failing, so a wrong page count
    // shows up as a text mismatch.
    QStringList out;
    if (page < r.pages.size()) {
        for (const LaidOutItem& i : r.pages[page].items)
            out << i.text;
    }
    return out.join(' ');
}

} // namespace

void TestReportLayout::keepFlags_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("page1");
    QTest::addColumn<QString>("page2");

    // A master row with three detail rows of 20 px each after a 1000 px title:
    // the row and one detail row fit on the first page.
    const char* masterDetail = R"(
      <TfrxMasterData Name="M" Top="1020" Height="20" RowCount="1" %1>
        <TfrxMemoView Name="MT" Width="50" Height="20" Text="m[Line#]"/></TfrxMasterData>
      <TfrxDetailData Name="D" Top="1060" Height="20" RowCount="3">
        <TfrxMemoView Name="DT" Width="50" Height="20" Text="d[Line#]"/></TfrxDetailData>)";
    // Without a keep flag the master row and one detail row fill page 1, and the remaining details
    // continue on page 2.
    QTest::newRow("details split from their row")
        << nearlyFullPage(1000, QString(masterDetail).arg("").toUtf8()) << "t m1 d1"
        << "d2 d3";
    // KeepTogether moves the master row and all its detail rows to page 2 as one block, leaving
    // only the title on page 1.
    QTest::newRow("KeepTogether: the row goes with its details")
        << nearlyFullPage(1000, QString(masterDetail).arg("KeepTogether=\"True\"").toUtf8()) << "t"
        << "m1 d1 d2 d3";

    // Two rows fit after the title, the footer does not.
    const char* footer = R"(
      <TfrxMasterData Name="M" Top="1020" Height="20" RowCount="2" %1>
        <TfrxMemoView Name="MT" Width="50" Height="20" Text="r[Line#]"/></TfrxMasterData>
      <TfrxFooter Name="F" Top="1060" Height="20"><TfrxMemoView Name="FT" Width="50" Height="20" Text="f"/></TfrxFooter>)";
    // Both rows fit but the footer does not, so it prints alone on page 2.
    QTest::newRow("footer alone on the next page")
        << nearlyFullPage(1000, QString(footer).arg("").toUtf8()) << "t r1 r2"
        << "f";
    // KeepFooter carries the last data row over with the footer, so the footer is never alone on a
    // page.
    QTest::newRow("KeepFooter: the last row goes with the footer")
        << nearlyFullPage(1000, QString(footer).arg("KeepFooter=\"True\"").toUtf8()) << "t r1"
        << "r2 f";

    // The header fits after the title, the first row does not.
    const char* header = R"(
      <TfrxHeader Name="H" Top="1020" Height="20"><TfrxMemoView Name="HT" Width="50" Height="20" Text="h"/></TfrxHeader>
      <TfrxMasterData Name="M" Top="1060" Height="20" RowCount="2" %1>
        <TfrxMemoView Name="MT" Width="50" Height="20" Text="r[Line#]"/></TfrxMasterData>)";
    // After the 1010 px title, only the header fits, so the rows go to page 2 without it.
    QTest::newRow("header alone at the foot of the page")
        << nearlyFullPage(1010, QString(header).arg("").toUtf8()) << "t h"
        << "r1 r2";
    // KeepHeader moves the header along with the first row instead of leaving it stranded.
    QTest::newRow("KeepHeader: the header goes with the first row")
        << nearlyFullPage(1010, QString(header).arg("KeepHeader=\"True\"").toUtf8()) << "t"
        << "h r1 r2";

    // A band fits, its child band does not.
    const char* child = R"(
      <TfrxMasterData Name="M" Top="1020" Height="20" RowCount="1" Child="C" %1>
        <TfrxMemoView Name="MT" Width="50" Height="20" Text="m"/></TfrxMasterData>
      <TfrxChild Name="C" Top="1060" Height="20"><TfrxMemoView Name="CT" Width="50" Height="20" Text="c"/></TfrxChild>)";
    // The master band fits on page 1 and its child band moves on alone.
    QTest::newRow("child band alone on the next page")
        << nearlyFullPage(1010, QString(child).arg("").toUtf8()) << "t m"
        << "c";
    // KeepChild moves the master band to page 2 along with its child band.
    QTest::newRow("KeepChild: the band goes with its child")
        << nearlyFullPage(1010, QString(child).arg("KeepChild=\"True\"").toUtf8()) << "t"
        << "m c";
}

void TestReportLayout::keepFlags()
{
    QFETCH(QByteArray, xml);
    const ReportTemplate t = parse(xml);
    QVERIFY(!t.pages.isEmpty());
    // No data sets are passed, since every band here gets its rows from RowCount.
    const LaidOutReport r = layoutReport(t, {}, nullptr);
    QCOMPARE(r.pages.size(), 2);
    QTEST(pageText(r, 0), "page1");
    QTEST(pageText(r, 1), "page2");
    // What moved sits at the top of the body, directly below the margin.
    QCOMPARE(r.pages[1].items.first().rect.top(), Margin);
}

// A kept block that does not fit on a page of its own moves once, then breaks.
void TestReportLayout::keptBlockTallerThanAPage()
{
    // The block of one master row and 120 details is taller than any page, so it cannot be kept
    // whole.
    const LaidOutReport r = layoutReport(parse(nearlyFullPage(1000, R"(
      <TfrxMasterData Name="M" Top="1020" Height="20" RowCount="1" KeepTogether="True">
        <TfrxMemoView Name="MT" Width="50" Height="20" Text="m"/></TfrxMasterData>
      <TfrxDetailData Name="D" Top="1060" Height="20" RowCount="120">
        <TfrxMemoView Name="DT" Width="50" Height="20" Text="d"/></TfrxDetailData>)")),
                                         {}, nullptr);
    QCOMPARE(pageText(r, 0), QStringLiteral("t"));
    // After one move the block breaks normally. Page 2 takes the master row and 51 details, page 3
    // takes 52, and page 4 the last 17, which makes 120 details in all.
    QCOMPARE(r.pages.size(), 4); // 52 rows a page: the row and 51 details, then 52 and 17
    QCOMPARE(textsOf(r, "DT").size(), 120);
    QCOMPARE(textsOf(r, "MT").size(), 1);
}

void TestReportLayout::autoWidth_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor"); // 0 left, 1 right, 2 centre edge that stays
    // Each row gives extra memo attributes, the text, and which edge of the fitted box must match
    // the fixed one.
    QTest::newRow("left: grows to the right") << QByteArray() << "a text longer than the box" << 0;
    QTest::newRow("right: grows to the left")
        << QByteArray("HAlign=\"haRight\"") << "a text longer than the box" << 1;
    QTest::newRow("centre: grows both ways")
        << QByteArray("HAlign=\"haCenter\"") << "a text longer than the box" << 2;
    // A one-character text is narrower than the 50 px design width, so an auto-width memo shrinks.
    QTest::newRow("a short text shrinks the box") << QByteArray() << "x" << 0;
    // The encoded CR LF splits the text into two lines. The fitted width must follow the longer
    // line.
    QTest::newRow("several lines: the widest") << QByteArray() << "x&#13;&#10;a much longer second line" << 0;
}

void TestReportLayout::autoWidth()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QString, text);
    QFETCH(int, anchor);
    // Memo A has AutoWidth and memo B is identical without it. B serves as the reference for
    // position and the 50 px design width.
    const QByteArray xml = R"(<TfrxReport><TfrxReportPage><TfrxReportTitle Name="T" Height="40">
        <TfrxMemoView Name="A" Left="100" Width="50" Height="20" AutoWidth="True" )" +
                           attributes + " Text=\"" + text.toUtf8() + R"("/>
        <TfrxMemoView Name="B" Left="100" Width="50" Height="20" )" +
                           attributes + " Text=\"" + text.toUtf8() +
                           R"("/></TfrxReportTitle></TfrxReportPage></TfrxReport>)";
    const LaidOutReport r = layoutReport(parse(xml), {}, nullptr);
    const LaidOutItem* fitted = itemOf(r.pages.first(), "A");
    const LaidOutItem* fixed = itemOf(r.pages.first(), "B");
    QVERIFY(fitted && fixed);
    // Without AutoWidth the design width is kept whatever the text.
    QCOMPARE(fixed->rect.width(), 50.0);
    QCOMPARE(fitted->rect.width(), textWidth(*fitted));
    // Every longer test text makes the box wider than 50, and the single "x" makes it narrower.
    QCOMPARE(fitted->rect.width() > 50, text.size() > 1);
    // Wide enough that no line wraps.
    LaidOutItem oneLine = *fitted;
    // Turning off wrapping on a copy gives the single-line extent. Matching it shows that the
    // fitted width causes no wrap.
    oneLine.wordWrap = false;
    QCOMPARE(textExtent(*fitted), textExtent(oneLine));
    // Left-aligned memos keep their left edge, right-aligned ones their right edge, and centred
    // ones their centre.
    switch (anchor) {
    case 0:
        QCOMPARE(fitted->rect.left(), fixed->rect.left());
        break;
    case 1:
        QCOMPARE(fitted->rect.right(), fixed->rect.right());
        break;
    default:
        QCOMPARE(fitted->rect.center().x(), fixed->rect.center().x());
    }
}

void TestReportLayout::backPicture_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<bool>("onScreen");
    QTest::addColumn<bool>("onPaper");
    // Without the two flags the background picture is drawn both on screen and on paper.
    QTest::newRow("as other programs write it: shown and printed") << QByteArray() << true << true;
    QTest::newRow("a form's scan: shown, not printed")
        << QByteArray("BackPicturePrintable=\"False\"") << true << false;
    QTest::newRow("hidden") << QByteArray("BackPictureVisible=\"False\" BackPicturePrintable=\"False\"")
                            << false << false;
}

void TestReportLayout::backPicture()
{
    QFETCH(QByteArray, attributes);
    QFETCH(bool, onScreen);
    QFETCH(bool, onPaper);
    // Wraps the PNG into a picture property stream and hex-encodes it in upper case. The page's
    // BackPicture.PropData attribute expects that form.
    const QByteArray stream = delphi::pictureStreamFromImage(pngBytes()).toHex().toUpper();
    // A 50 by 30 mm page with no bands, so any red pixel can only come from the background
    // picture.
    const ReportTemplate t = parse("<TfrxReport><TfrxReportPage PaperWidth=\"50\" PaperHeight=\"30\" "
                                   "BackPicture.PropData=\"" +
                                   stream + "\" " + attributes + "/></TfrxReport>");
    const LaidOutReport r = layoutReport(t, {}, nullptr);
    QCOMPARE(r.pages.size(), 1);
    // The picture (red) covers the whole paper, where the painter is told to show it.
    for (const PageOutput output : {PageOutput::Screen, PageOutput::Paper}) {
        // A fresh white canvas is used for each output kind, so red can only mean the picture was
        // painted for that kind.
        QImage image(r.pages[0].size.toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintPage(&painter, r.pages[0], nullptr, output);
        painter.end();
        const bool shown = output == PageOutput::Screen ? onScreen : onPaper;
        // Samples near the top-left corner, the centre and near the bottom-right corner, which
        // checks that the picture is scaled over the whole paper.
        for (const QPoint& at :
             {QPoint(2, 2), image.rect().center(), image.rect().bottomRight() - QPoint(2, 2)})
            QCOMPARE(image.pixelColor(at) == QColor(Qt::red), shown);
    }
}

/// How an object placed below a memo that grows moves.
enum class Moves { Stays, ByGrowth, ToItsBottom };

// Each row gives the "Below" memo's attributes and the movement expected for it. "Long" sits at
// Left 0, Top 0, is 60 px wide with a design height of 20, and grows.
void TestReportLayout::shiftBelowStretched_data()
{
    QTest::addColumn<QByteArray>("attributes");  // of the memo "Below"
    QTest::addColumn<Moves>("moves");

    // With no ShiftMode the object moves down by the memo's growth. It keeps its 10 px gap below
    // the design bottom of 20.
    QTest::newRow("always: by the growth") << QByteArray("Top=\"30\"") << Moves::ByGrowth;
    QTest::newRow("always, written") << QByteArray("ShiftMode=\"smAlways\" Top=\"30\"") << Moves::ByGrowth;
    // Overlap mode moves the object only as far as needed to start at the grown memo's bottom.
    QTest::newRow("when overlapped: just clear of it")
        << QByteArray("ShiftMode=\"smWhenOverlapped\" Top=\"30\"") << Moves::ToItsBottom;
    // At Top 400 the grown memo does not reach the object, so overlap mode leaves it in place.
    QTest::newRow("when overlapped, far below: stays")
        << QByteArray("ShiftMode=\"smWhenOverlapped\" Top=\"400\"") << Moves::Stays;
    QTest::newRow("don't shift") << QByteArray("ShiftMode=\"smDontShift\" Top=\"30\"") << Moves::Stays;
    // At Left 100 the object lies outside the memo's 0 to 60 span, so growth does not push it.
    QTest::newRow("beside, not below") << QByteArray("Left=\"100\" Top=\"30\"") << Moves::Stays;
    // Left 50 still overlaps 10 px of the memo's horizontal span, which is enough to be shifted.
    QTest::newRow("partly below: moves") << QByteArray("Left=\"50\" Top=\"30\"") << Moves::ByGrowth;
    // The object starts at Top 10, above the memo's design bottom of 20, so it does not count as
    // below it.
    QTest::newRow("starts above the memo's bottom: stays") << QByteArray("Left=\"50\" Top=\"10\"") << Moves::Stays;
}

void TestReportLayout::shiftBelowStretched()
{
    QFETCH(QByteArray, attributes);
    QFETCH(Moves, moves);
    // "Last" sits beside the memo. "Under" is a thin overlap-mode memo at Top 55 that can be
    // pushed by either the grown memo or a shifted "Below".
    const QByteArray xml = R"(<TfrxReport><TfrxReportPage>
      <TfrxMasterData Name="MD" Top="10" Height="60" RowCount="2" Stretched="True">
        <TfrxMemoView Name="Long" Width="60" Height="20" StretchMode="smActualHeight" Text="[d.&#34;Item&#34;]"/>
        <TfrxMemoView Name="Below" Width="60" Height="20" Text="b" )" + attributes + R"(/>
        <TfrxMemoView Name="Last" Top="30" Left="300" Width="60" Height="20" Text="c"/>
        <TfrxMemoView Name="Under" ShiftMode="smWhenOverlapped" Top="55" Width="30" Height="5" Text="u"/></TfrxMasterData>
    </TfrxReportPage></TfrxReport>)";
    ReportDataSet d{"d", {"Item"}, {{QStringLiteral("many words that need several lines in a narrow memo box")}}};
    QStringList warnings;
    const LaidOutReport r = layoutReport(parse(xml), {d}, &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    const LaidOutPage& p = r.pages.first();
    const QRectF grown = itemOf(p, "Long", 0)->rect;
    QVERIFY2(grown.height() > 60, qPrintable(QString::number(grown.height())));
    // The second object in the band is "Below". Its design Top comes from a fresh parse so each
    // row can use its own value.
    const double designTop = parse(xml).pages[0].bands[0].objects[1].top;
    const QRectF below = itemOf(p, "Below", 0)->rect;
    // Positions are compared band-relative, after taking off Margin, since the band starts at the
    // body top. ByGrowth adds the growth, the grown height minus 20.
    const double expected = moves == Moves::ByGrowth      ? designTop + grown.height() - 20
                            : moves == Moves::ToItsBottom ? grown.bottom() - Margin
                                                          : designTop;
    QCOMPARE(below.top() - Margin, expected);
    // An object beside the memo keeps its place.
    QCOMPARE(itemOf(p, "Last", 0)->rect.top() - Margin, 30.0);
    // A moved object moves those below it in turn.
    const QRectF under = itemOf(p, "Under", 0)->rect;
    // "Below" can push "Under" only if its design bottom is at or above 55 and its left edge lies
    // within Under's 0 to 30 span.
    const bool belowAboveUnder = designTop + 20 <= 55 && below.left() - Margin < 30;
    // Under ends up at the lowest of its design Top 55, the grown memo's bottom, and a shifted
    // Below's bottom when Below sits above it. With Top 400, for example, only the first two
    // count.
    const double clear = std::max({55.0, grown.bottom() - Margin, belowAboveUnder ? below.bottom() - Margin : 0});
    QCOMPARE(under.top() - Margin, clear);
    // The band grows to hold every object: the next row starts below the lowest.
    const double bandHeight = std::max({60.0, grown.height(), below.bottom() - Margin, under.bottom() - Margin});
    // The second row starts at the first row's band height, which must cover its 60 px design
    // height and every grown or moved object.
    QCOMPARE(itemOf(p, "Long", 1)->rect.top() - Margin, bandHeight);
}

void TestReportLayout::thousandsBelowAGrowingMemo()
{
    // One growing memo followed by 3000 objects below it, enough to exceed the engine's limit on
    // objects it will shift.
    QByteArray xml = R"(<TfrxReport><TfrxReportPage><TfrxMasterData Name="MD" Height="40" RowCount="1" Stretched="True">
        <TfrxMemoView Name="Long" Width="60" Height="20" StretchMode="smActualHeight" Text="many words that need several lines in a narrow memo box"/>)";
    // Every copy is named "B", so itemOf can address them only by index.
    for (int i = 0; i < 3000; ++i)
        xml += QByteArray(R"(<TfrxMemoView Name="B" Top="30" Width="60" Height="10" Text="b"/>)");
    xml += "</TfrxMasterData></TfrxReportPage></TfrxReport>";
    QStringList warnings;
    const LaidOutReport r = layoutReport(parse(xml), {}, &warnings);
    // The layout must report the limit through a warning containing this text rather than fail.
    QVERIFY2(warnings.join('\n').contains(QStringLiteral("对象太多")), qPrintable(warnings.join('\n')));
    // The last object keeps its design Top of 30 even though it lies below the grown memo, so it
    // was not shifted.
    QCOMPARE(itemOf(r.pages.first(), "B", 2999)->rect.top() - Margin, 30.0);
}

void TestReportLayout::aggregates_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QStringList>("texts");

    // Rows 1..5 of amounts 1..5, classes A A B B B; a page holds six bands: the group
    // header B and row 3 end page 1, rows 4 and 5, footer B and the summary are on page 2.
    QTest::newRow("running total in the data band, per group") << "Running" << QStringList{"1", "3", "3", "7", "12"};
    // AVG, MIN and MAX, like SUM and COUNT, restart per group: A averages 1 and 2 to 1.5, and B
    // averages 3 to 5 to 4.
    QTest::newRow("group footer: each group's rows only")
        << "GroupSum" << QStringList{"2: 3 avg 1.5 min 1 max 2", "3: 12 avg 4 min 3 max 5"};
    // The summary sees all five rows: 1 + 2 + 3 + 4 + 5 = 15.
    QTest::newRow("report summary: every row") << "Grand" << QStringList{"5: 15"};
    // Page sums only count rows printed on their page: rows 1 to 3 give 6 on page 1, and rows 4
    // and 5 give 9 on page 2.
    QTest::newRow("page footer: the rows printed on that page") << "PageSum" << QStringList{"3: 6", "2: 9"};
}

void TestReportLayout::aggregates()
{
    // A 60 mm paper height limits each page to six bands, which forces the two-page split
    // described above.
    const QByteArray xml = R"(<TfrxReport><TfrxReportPage PaperHeight="60">
      <TfrxGroupHeader Name="GH" Top="10" Height="20" Condition="d.&#34;Class&#34;">
        <TfrxMemoView Name="ClassName" Width="100" Height="20" Text="Class [d.&#34;Class&#34;]"/></TfrxGroupHeader>
      <TfrxMasterData Name="MD" Top="40" Height="20" DataSetName="d">
        <TfrxMemoView Name="Running" Width="100" Height="20" Text="[SUM(&#60;d.&#34;Amount&#34;&#62;,MD)]"/></TfrxMasterData>
      <TfrxGroupFooter Name="GF" Top="70" Height="20">
        <TfrxMemoView Name="GroupSum" Width="300" Height="20" Text="[COUNT(MD)]: [SUM(&#60;d.&#34;Amount&#34;&#62;,MD)] avg [AVG(&#60;d.&#34;Amount&#34;&#62;,MD)] min [MIN(&#60;d.&#34;Amount&#34;&#62;,MD)] max [MAX(&#60;d.&#34;Amount&#34;&#62;,MD)]"/></TfrxGroupFooter>
      <TfrxReportSummary Name="RS" Top="100" Height="20">
        <TfrxMemoView Name="Grand" Width="100" Height="20" Text="[COUNT(MD)]: [SUM(&#60;d.&#34;Amount&#34;&#62;,MD)]"/></TfrxReportSummary>
      <TfrxPageFooter Name="PF" Top="130" Height="20">
        <TfrxMemoView Name="PageSum" Width="100" Height="20" Text="[COUNT(MD)]: [SUM(&#60;d.&#34;Amount&#34;&#62;,MD)]"/></TfrxPageFooter>
    </TfrxReportPage></TfrxReport>)";
    QFETCH(QString, memo);
    QStringList warnings;
    // A single layout run serves every row. Only the memo whose texts are compared changes.
    const LaidOutReport r = layoutReport(parse(xml), {listRows(5)}, &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    QCOMPARE(r.pages.size(), 2);
    QTEST(textsOf(r, memo), "texts");
}

void TestReportLayout::endlessPage()
{
    QByteArray xml = ListTemplate;
    // An 80 mm wide page with EndlessHeight set, so the page grows to fit all content instead of
    // breaking.
    xml.replace(R"(<TfrxReportPage Name="Page1">)", R"(<TfrxReportPage Name="Page1" PaperWidth="80" EndlessHeight="True">)");
    const LaidOutReport r = layoutReport(parse(xml), {listRows(200)}, nullptr);
    // Even 200 rows stay on one page, and "TotalPages#" therefore resolves to 1.
    QCOMPARE(r.pages.size(), 1);
    // Title 40, header 20, 200 rows, footer 20, page footer 20, both margins.
    QCOMPARE(r.pages.first().size.height(), 2 * Margin + 40 + 20 + 200 * 20 + 20 + 20);
    QCOMPARE(r.pages.first().size.width(), 80 * PixelsPerMm);
    QCOMPARE(textsOf(r, "PageNo"), QStringList({"Page 1 of 1"}));
}

void TestReportLayout::startNewPage()
{
    QByteArray xml = ListTemplate;
    // The replacement only hits the master data band, the one band whose attribute list ends with
    // this text, so only data rows force page breaks.
    xml.replace(R"(DataSetName="d">)", R"(DataSetName="d" StartNewPage="True">)");
    const LaidOutReport r = layoutReport(parse(xml), {listRows(3)}, nullptr);
    // Each row after the first begins a new page, so 3 rows give 3 pages and row 3 is on the
    // third.
    QCOMPARE(r.pages.size(), 3);
    QCOMPARE(itemOf(r.pages[2], "Item")->text, QStringLiteral("Row 3"));
}

void TestReportLayout::pictures_data()
{
    QTest::addColumn<QVariant>("blob");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<bool>("warned");
    // Each row gives the field value, whether a picture item should appear, and whether a warning
    // is expected.
    QTest::newRow("png") << QVariant(pngBytes()) << true << false;
    // Bytes that are not an image give a warning and no picture item.
    QTest::newRow("not an image") << QVariant(QByteArray("this is plain text, not a picture")) << false << true;
    QTest::newRow("truncated jpeg header") << QVariant(QByteArray("\xFF\xD8\xFF\xE0", 4)) << false << true;
    // An empty or null value yields neither a picture nor a warning.
    QTest::newRow("empty: nothing to draw") << QVariant(QByteArray()) << false << false;
    QTest::newRow("null value") << QVariant() << false << false;
}

void TestReportLayout::pictures()
{
    QFETCH(QVariant, blob);
    QFETCH(bool, drawn);
    QFETCH(bool, warned);
    const QByteArray xml = R"(<TfrxReport><TfrxReportPage><TfrxReportTitle Name="T" Height="100">
      <TfrxPictureView Name="Logo" Width="80" Height="80" DataSetName="s" DataField="Logo"/>
      <TfrxMemoView Name="After" Top="80" Width="80" Height="20" Text="still printed"/>
    </TfrxReportTitle></TfrxReportPage></TfrxReport>)";
    QStringList warnings;
    // Data set "s" has one row whose only column "Logo" is the blob under test.
    const LaidOutReport r = layoutReport(parse(xml), {ReportDataSet{"s", {"Logo"}, {{blob}}}}, &warnings);
    const LaidOutItem* logo = itemOf(r.pages.first(), "Logo");
    // An undrawable picture leaves no item, yet the memo after it must still print.
    QCOMPARE(logo != nullptr, drawn);
    QCOMPARE(!warnings.isEmpty(), warned);
    QCOMPARE(textsOf(r, "After"), QStringList({"still printed"}));
    QTemporaryDir dir;
    QString error;
    // Writing the PDF must succeed in every case, including those where the picture was dropped.
    QVERIFY2(renderToPdf(r, dir.filePath("p.pdf"), &error), qPrintable(error));
}

void TestReportLayout::missingDataSet()
{
    QStringList warnings;
    const LaidOutReport r = layoutReport(parse(ListTemplate), {}, &warnings);
    QCOMPARE(r.pages.size(), 1);
    QCOMPARE(textsOf(r, "Item").size(), 0);
    QCOMPARE(textsOf(r, "TitleText"), QStringList({"收据"}));
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().contains("“d”"));
}

void TestReportLayout::pdfTextAsWritten_data()
{
    QTest::addColumn<QString>("font");
    // Covers a face name that is probably absent, a common Latin face, an empty name and a CJK
    // face. Output text must not depend on which one is named.
    QTest::newRow("Song face, not installed") << QStringLiteral("宋体");
    QTest::newRow("Arial, a metric twin installed") << QStringLiteral("Arial");
    QTest::newRow("no name") << QString();
    QTest::newRow("the CJK face by name") << QStringLiteral("Noto Sans CJK SC");
}

// Numbers, Latin letters and Chinese in one line are found in the saved PDF
// as they were printed, whatever face the template names.
void TestReportLayout::pdfTextAsWritten()
{
    QFETCH(QString, font);
    // The check needs pdftotext on the PATH to extract text from the PDF, and without it the test
    // is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QStringList lines = {QStringLiteral("No. SJ180601001"), QStringLiteral("A (20 mm, 277 mm)"),
                               QStringLiteral("2026年12月14日 学费 123.45 元")};
    LaidOutReport r;
    LaidOutPage page;
    // Builds a laid-out A4 page directly, without a template, so only text output in the PDF is
    // under test.
    page.size = QSizeF(210, 297) * PixelsPerMm;
    for (int i = 0; i < lines.size(); ++i) {
        LaidOutItem item;
        item.kind = LaidOutItem::Text;
        // Lines start 10 mm from the top-left and are stacked 10 mm apart in 150 by 8 mm boxes,
        // which is enough so none of them overlap.
        item.rect = QRectF(QPointF(10, 10 + 10 * i) * PixelsPerMm, QSizeF(150, 8) * PixelsPerMm);
        item.text = lines[i];
        item.font.name = font;
        // Wrapping is off so each line stays whole in the PDF and can be matched as one string.
        item.font.height = -13;
        item.wordWrap = false;
        page.items << item;
    }
    r.pages << page;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
    QString error;
    QVERIFY2(renderToPdf(r, pdf, &error), qPrintable(error));
    QProcess p;
    // The "-" argument makes pdftotext write to standard output, which is then read as UTF-8.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // Waits up to 30 seconds for the tool to finish.
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& line : lines)
        QVERIFY2(text.contains(line), qPrintable(text));
}

void TestReportLayout::fixturesLayOutAndRender_data()
{
    QTest::addColumn<QString>("file");
    // Rows are added only if template fixtures are available, with one row per file.
    SKIP_WITHOUT_TEMPLATES();
    for (const QString& f : fixtures::templateFiles())
        QTest::newRow(qPrintable(f)) << f;
}

void TestReportLayout::fixturesLayOutAndRender()
{
    QFETCH(QString, file);
    ReportTemplate t;
    QString errors;
    // Fixture files are read from the fixtures folder using the row's relative name.
    QVERIFY2(fixtures::loadFile(fixtures::folder() + '/' + file, &t, &errors), qPrintable(errors));
    QStringList warnings;
    // The generated sample data gives every data set and field the template uses three rows of
    // values.
    const LaidOutReport r = layoutReport(t, sampleData(t), &warnings);
    if (qEnvironmentVariableIsSet("TQ_REPORT_OUT"))
        qInfo("%s", qPrintable(warnings.join('\n')));
    QVERIFY(!r.pages.isEmpty());
    int texts = 0;
    // Counts text items with non-empty text on all pages. At least one must exist, so the template
    // produced visible output.
    for (const LaidOutPage& p : r.pages) {
        for (const LaidOutItem& i : p.items)
            texts += i.kind == LaidOutItem::Text && !i.text.isEmpty();
    }
    QVERIFY(texts > 0);
    QTemporaryDir dir;
    // The default path lies in the QTemporaryDir, which deletes the file when the test ends.
    const QString pdf = qEnvironmentVariableIsSet("TQ_REPORT_OUT") ? qEnvironmentVariable("TQ_REPORT_OUT") + '/' + file + ".pdf"
                                                                   : dir.filePath("out.pdf");
    QVERIFY2(renderToPdf(r, pdf, &errors), qPrintable(errors));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file must start with the PDF header signature "%PDF-".
    QVERIFY(f.read(5) == "%PDF-");
    // The first page is also rendered to a PNG in the temporary folder with the argument 30. The
    // call must report success.
    QVERIFY(renderToPng(r.pages.first(), dir.filePath("p1.png"), 30, &errors));
}

QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
