/*
 * Loads and saves report templates through the fixtures helpers and report::load. Most checks load
 * bytes into a ReportTemplate, inspect the model or save it, then load the saved bytes again and
 * compare models or bytes. memoTemplate() wraps raw attribute bytes in a report with one band and
 * one memo, and firstObject() reaches that memo. Rows that need the real template files call
 * SKIP_WITHOUT_TEMPLATES, and Stream feeds bytes through a sequential device so that reading
 * without a known size is exercised. A refused input must leave the target model unchanged, and
 * its message must name the cause.
 */
#include "ReportFixtures.h"

#include "report/DelphiStream.h"

#include <QImage>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

using namespace report;

class TestReportIo : public QObject
{
    Q_OBJECT

private slots:
    void fixturesRoundTrip_data();
    void fixturesRoundTrip();
    void ownTemplatesRoundTrip_data();
    void ownTemplatesRoundTrip();
    void attributeValues_data();
    void attributeValues();
    void defaultsAndBandOrder();
    void dataSetsBothForms();
    void inlinePictures();
    void unknownAttributesKept();
    void writerOutput();
    void numbersWrittenAsTemplatesCarryThem_data();
    void numbersWrittenAsTemplatesCarryThem();
    void shiftMode_data();
    void shiftMode();
    void badInput_data();
    void badInput();
    void warningsNameTheirLines();
    void oversizedFile_data();
    void oversizedFile();
    void streamedTemplate();
    void referencedFieldsComeFromTheModel();
};

namespace {

/// One memo in one band; @p memoAttributes are raw bytes, so any encoding can be tried.
QByteArray memoTemplate(const QByteArray& memoAttributes)
{
    // The header says utf-8, but the attributes are spliced in as raw bytes, so rows can carry
    // bytes that are not valid UTF-8. The memo is named "M", and shiftMode searches the saved
    // output for that name.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"5\">\n"
           "<TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"MD\" Height=\"20\">\n"
           "<TfrxMemoView Name=\"M\" " +
           memoAttributes +
           "/>\n"
           "</TfrxMasterData></TfrxReportPage></TfrxReport>";
}

/// Bytes handed out like a pipe: sequential, no size known in advance.
class Stream : public QIODevice
{
public:
    // The device is opened read-only in the constructor, so it can go straight to load().
    explicit Stream(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
    // A sequential device has no known size, so the reader must take the data in pieces.
    bool isSequential() const override { return true; }
    // QIODevice may already hold read-ahead data in its own buffer, so its count is added to the
    // bytes not yet handed out.
    qint64 bytesAvailable() const override { return m_bytes.size() - m_at + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        // At the end, n is 0 and nothing is copied.
        const qint64 n = std::min(max, qint64(m_bytes.size()) - m_at);
        memcpy(data, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    // -1 makes every write fail.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

// It returns null instead of indexing when any of the three lists is empty, so a load that yields
// no memo fails QVERIFY(m) rather than crashing.
const ReportObject* firstObject(const ReportTemplate& t)
{
    if (t.pages.isEmpty() || t.pages[0].bands.isEmpty() || t.pages[0].bands[0].objects.isEmpty())
        return nullptr;
    return &t.pages[0].bands[0].objects[0];
}

} // namespace

void TestReportIo::fixturesRoundTrip_data()
{
    QTest::addColumn<QString>("file");
    SKIP_WITHOUT_TEMPLATES();
    const QStringList files = fixtures::templateFiles();
    // Exactly ten fixture files are expected, so adding or removing one changes this count.
    QCOMPARE(files.size(), 10);
    for (const QString& f : files)
        QTest::newRow(qPrintable(f)) << f;
}

void TestReportIo::fixturesRoundTrip()
{
    QFETCH(QString, file);
    ReportTemplate first;
    QString errors;
    QVERIFY2(fixtures::loadFile(fixtures::folder() + QLatin1Char('/') + file, &first, &errors),
             qPrintable(errors));
    QVERIFY(!first.pages.isEmpty());
    // The first load, the save, the second load and the second save must agree. The models are
    // compared first, then the bytes of both saves.
    const QByteArray saved = fixtures::saveBytes(first);
    ReportTemplate second;
    QVERIFY2(fixtures::loadBytes(saved, &second, &errors), qPrintable(errors));
    QVERIFY(first == second);
    QCOMPARE(fixtures::saveBytes(second), saved);
}

void TestReportIo::ownTemplatesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The explicit length of 24 keeps the embedded NUL byte, where the const char* constructor
    // would stop at it. 24 covers the literal exactly: 7 characters for Text="a, 2 control bytes,
    // then 15 for the rest.
    QTest::newRow("control characters raw and as entities") << memoTemplate(QByteArray("Text=\"a\x00\x01"
                                                                                       "b&#0;&#1;&#9;c\"",
                                                                                       24));
    QTest::newRow("gbk bytes and unknown attributes")
        << memoTemplate("Font.Name=\"\xcb\xce\xcc\xe5\" Foo=\"&#60;x&#62;\"");
    QTest::newRow("objects on the page, unknown elements") << QByteArray(
        "<TfrxReport><Styles><item Name=\"s\"/></Styles><TfrxReportPage><TfrxMemoView Name=\"M\" Text=\"t\"/>"
        "<TfrxMasterData Name=\"MD\" RowCount=\"3\"><Custom A=\"1\"><Inner/></Custom></TfrxMasterData>"
        "</TfrxReportPage></TfrxReport>");
    // Zoom="2,5" uses a comma decimal, and the entities hold quotes and angle brackets inside
    // expressions.
    QTest::newRow("every kind of object") << QByteArray(
        "<TfrxReport><TfrxReportPage Orientation=\"poLandscape\" EndlessHeight=\"True\"><TfrxReportTitle>"
        "<TfrxLineView Diagonal=\"True\" Frame.Typ=\"4\"/><TfrxShapeView Shape=\"skEllipse\" Curve=\"3\"/>"
        "<TfrxPictureView Picture.PropData=\"0A0B\" Center=\"True\" Stretched=\"False\"/>"
        "<TfrxBarCodeView BarType=\"bcCode128B\" Expression=\"&#60;d.&#34;No&#34;&#62;\" Zoom=\"2,5\"/>"
        "<TfrxSysMemoView Text=\"[SUM(&#60;d.&#34;x&#34;&#62;,MD)]\" Highlight.Condition=\"Value &#62; 0\"/>"
        "<TfrxRichView Name=\"R\" RichEdit=\"abc\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>");
    QTest::newRow("page background and the keep flags of bands") << QByteArray(
        "<TfrxReport><TfrxReportPage BackPicture.PropData=\"0A0B\" BackPictureVisible=\"False\" "
        "BackPicturePrintable=\"False\"><TfrxMasterData Name=\"M\" KeepChild=\"True\" "
        "KeepFooter=\"True\" KeepHeader=\"True\" KeepTogether=\"True\"/></TfrxReportPage></TfrxReport>");
    // A data set named in the root's binary stream with a control character
    // in its name (a form feed instead of the "l" of "tblRelCaixa").
    QFile real(fixtures::folder() + QStringLiteral("/08-RelatorioRecibo.fr3"));
    // If the folder is missing, open fails and readAll returns empty bytes, so
    // ownTemplatesRoundTrip skips that row.
    real.open(QIODevice::ReadOnly);
    // The replacement is made in the hex text of the root's stream, so only one byte of the data
    // set's name changes.
    QTest::newRow("control character in a data set of the stream")
        << real.readAll().replace("74626C52656C4361697861", "74620C52656C4361697861");
}

void TestReportIo::ownTemplatesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    if (bytes.isEmpty())
        SKIP_WITHOUT_TEMPLATES();
    ReportTemplate first, second;
    QString errors;
    QVERIFY2(fixtures::loadBytes(bytes, &first, &errors), qPrintable(errors));
    QVERIFY2(fixtures::loadBytes(fixtures::saveBytes(first), &second, &errors), qPrintable(errors));
    // Only the models are compared, because these inputs are not in the form the writer produces.
    QVERIFY(first == second);
}

void TestReportIo::attributeValues_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("wordWrap");

    const QString plain = QStringLiteral("x");
    // The last three columns hold what is expected after loading: "Arial", width 0 and word wrap
    // on when the attribute is absent.
    QTest::newRow("utf-8 text") << QByteArray("Text=\"收据 NO.\"") << QStringLiteral("收据 NO.") << "Arial"
                                << 0.0 << true;
    // 宋体 and 合计 in GBK, as old Chinese files store them although the header says utf-8.
    QTest::newRow("gbk attributes") << QByteArray(
                                           "Font.Name=\"\xcb\xce\xcc\xe5\" Memo.Text=\"\xba\xcf\xbc\xc6\"")
                                    << QStringLiteral("合计") << QStringLiteral("宋体") << 0.0 << true;
    // The encoding is chosen per attribute value, so a GBK value and a UTF-8 value in one element
    // both decode.
    QTest::newRow("gbk beside utf-8 in one element")
        << QByteArray("Font.Name=\"\xcb\xce\xcc\xe5\" Text=\"合计\"") << QStringLiteral("合计")
        << QStringLiteral("宋体") << 0.0 << true;
    QTest::newRow("line breaks and escapes")
        << QByteArray("Text=\"a&#13;&#10;&#34;b&#34; &#60;c&#62; &amp; &apos;\"")
        << QStringLiteral("a\r\n\"b\" <c> & '") << "Arial" << 0.0 << true;
    // Comma, dot and slash are all read as the decimal mark, so 718/1107 gives 718.1107.
    QTest::newRow("comma decimals") << QByteArray("Width=\"718,1107\" Text=\"x\"") << plain << "Arial"
                                    << 718.1107 << true;
    QTest::newRow("dot decimals") << QByteArray("Width=\"718.1107\" Text=\"x\"") << plain << "Arial"
                                  << 718.1107 << true;
    QTest::newRow("slash decimals") << QByteArray("Width=\"718/1107\" Text=\"x\"") << plain << "Arial"
                                    << 718.1107 << true;
    QTest::newRow("booleans True") << QByteArray("WordWrap=\"False\" Text=\"x\"") << plain << "Arial" << 0.0
                                   << false;
    QTest::newRow("booleans lower case")
        << QByteArray("WordWrap=\"false\" Text=\"x\"") << plain << "Arial" << 0.0 << false;
    QTest::newRow("older Memo.Text") << QByteArray("Memo.Text=\"x\"") << plain << "Arial" << 0.0 << true;
    // An unreadable number keeps its default, and loading still succeeds.
    QTest::newRow("unreadable number keeps the default")
        << QByteArray("Width=\"wide\" Text=\"x\"") << plain << "Arial" << 0.0 << true;
}

void TestReportIo::attributeValues()
{
    QFETCH(QByteArray, attributes);
    ReportTemplate t;
    QString errors;
    QVERIFY2(fixtures::loadBytes(memoTemplate(attributes), &t, &errors), qPrintable(errors));
    const ReportObject* m = firstObject(t);
    QVERIFY(m);
    QTEST(m->text, "text");
    QTEST(m->font.name, "fontName");
    QTEST(m->width, "width");
    QTEST(m->wordWrap, "wordWrap");
    // Every row except the "wide" one must load with no messages at all.
    QCOMPARE(errors.isEmpty(), !attributes.contains("wide")); // an unreadable value is reported
}

void TestReportIo::defaultsAndBandOrder()
{
    ReportTemplate t;
    QString errors;
    // A memo with no attributes shows the defaults the loader fills in.
    QVERIFY(fixtures::loadBytes(memoTemplate(""), &t, &errors));
    const ReportObject& m = *firstObject(t);
    QCOMPARE(m.gapX, 2.0);
    QCOMPARE(m.gapY, 1.0);
    QCOMPARE(m.lineSpacing, 2.0);
    QCOMPARE(m.wordWrap, true);
    QCOMPARE(m.hAlign, HAlign::Left);
    QCOMPARE(m.vAlign, VAlign::Top);
    QCOMPARE(m.font, ReportFont({"Arial", -13, 0, 0, 1}));
    QCOMPARE(m.frame.width, 1.0);
    QCOMPARE(m.fillColor, ColorNone);
    QCOMPARE(t.pages[0].paperWidth, 210.0);
    QCOMPARE(t.pages[0].leftMargin, 10.0);

    // Bands are kept in file order with their Top; objects keep band-relative positions.
    SKIP_WITHOUT_TEMPLATES();
    ReportTemplate f;
    QVERIFY(fixtures::loadFile(fixtures::folder() + "/01-02-CustomerSales-MasterDetail.fr3", &f, &errors));
    QStringList kinds;
    for (const ReportBand& b : f.pages[0].bands)
        kinds << b.name;
    QVERIFY(kinds.contains("CustomerBand"));
    // A band keeps its Top as read, and its objects keep positions relative to the band.
    QCOMPARE(f.pages[0].bands[0].top, 113.3859);
    QCOMPARE(f.pages[0].bands[0].child, QStringLiteral("Child1"));
    QCOMPARE(f.pages[0].bands[0].objects[1].top, 34.01577);
}

void TestReportIo::dataSetsBothForms()
{
    SKIP_WITHOUT_TEMPLATES();
    ReportTemplate element, stream;
    QString errors;
    QVERIFY(
        fixtures::loadFile(fixtures::folder() + "/01-02-CustomerSales-MasterDetail.fr3", &element, &errors));
    // In this file, the data sets are listed as elements.
    QCOMPARE(element.dataSets.size(), 3);
    QCOMPARE(element.dataSets[1], DataSetRef({"frxdsOrders", "Orders"}));
    // This file names its data sets only inside the root's binary stream, and the loader reads
    // them out of it.
    QVERIFY(fixtures::loadFile(fixtures::folder() + "/06-PONTO.fr3", &stream, &errors));
    QCOMPARE(stream.dataSets,
             QList<DataSetRef>({{"frxDBAPURA", "frxDBAPURA"}, {"frxDBFUNCIONARIO", "frxDBFUNCIONARIO"}}));
    // Written back, the stream's list becomes the element form and stays the same.
    ReportTemplate again;
    // After a save and a reload the list is unchanged.
    QVERIFY(fixtures::loadBytes(fixtures::saveBytes(stream), &again, &errors));
    QCOMPARE(again.dataSets, stream.dataSets);
}

void TestReportIo::inlinePictures()
{
    SKIP_WITHOUT_TEMPLATES();
    for (const char* file : {"31-BOMPriceRpt_Out.fr3", "08-RelatorioRecibo.fr3"}) {
        ReportTemplate t;
        QString errors;
        QVERIFY(fixtures::loadFile(fixtures::folder() + '/' + file, &t, &errors));
        int pictures = 0;
        for (const ReportBand& b : t.pages[0].bands) {
            for (const ReportObject& o : b.objects) {
                // Non-picture objects and pictures without data are not counted.
                if (o.kind != ObjectKind::Picture || o.pictureData.isEmpty())
                    continue;
                ++pictures;
                // The stored picture stream is unwrapped to image-file bytes that QImage can
                // decode.
                const QImage image = QImage::fromData(delphi::imageFromPictureStream(o.pictureData));
                QVERIFY2(!image.isNull(), file);
            }
        }
        // Each of the two files must yield at least two decodable pictures.
        QVERIFY2(pictures >= 2, file);
    }
    // Our own stream form reads back as the same image file.
    const QByteArray png =
        delphi::imageFromPictureStream(delphi::pictureStreamFromImage("\x89PNG\r\n\x1a\nrest"));
    QCOMPARE(png, QByteArray("\x89PNG\r\n\x1a\nrest"));
}

void TestReportIo::unknownAttributesKept()
{
    ReportTemplate t;
    QString errors;
    QVERIFY(fixtures::loadBytes(
        memoTemplate("Zeta=\"1\" Text=\"x\" Alpha=\"\xcb\xce\" OnBeforePrint=\"M1Before\""), &t, &errors));
    // Unknown attributes are kept in file order, and Text is taken into the model instead. The GBK
    // value is decoded.
    const QList<RawAttribute> expected{{"Zeta", "1"}, {"Alpha", "宋"}, {"OnBeforePrint", "M1Before"}};
    QCOMPARE(firstObject(t)->extra, expected);
    const QByteArray saved = fixtures::saveBytes(t);
    // They are written back in the same order, encoded as UTF-8.
    QVERIFY(saved.contains("Zeta=\"1\" Alpha=\"宋\" OnBeforePrint=\"M1Before\""));
}

void TestReportIo::writerOutput()
{
    // A model made in code is written in the current form.
    ReportTemplate made;
    made.version = "5.0";
    ReportPage page;
    ReportBand band;
    band.kind = BandKind::ReportTitle;
    band.height = 30.5;
    ReportObject memo;
    memo.kind = ObjectKind::Memo;
    memo.className = "TfrxMemoView";
    memo.name = "Title";
    memo.width = 100.25;
    memo.text = "a\r\nb";
    band.objects.append(memo);
    page.bands.append(band);
    made.pages.append(page);
    const QByteArray text = fixtures::saveBytes(made);
    QVERIFY(text.contains("<TfrxReport Version=\"5.0\">"));
    QVERIFY(text.contains("<TfrxReportTitle Height=\"30.5\">"));
    // CR and LF are written as character references because XML attribute-value normalisation
    // would turn literal line breaks into spaces. Only non-default values appear.
    QVERIFY(text.contains("<TfrxMemoView Name=\"Title\" Width=\"100.25\" Text=\"a&#13;&#10;b\"/>"));
    ReportTemplate back;
    QString errors;
    QVERIFY(fixtures::loadBytes(text, &back, &errors));
    band.className = "TfrxReportTitle";
    // The reloaded memo equals the one built in code, class name included.
    QCOMPARE(back.pages[0].bands[0].objects[0], memo);

    // A template of another program is written back in the same form.
    SKIP_WITHOUT_TEMPLATES();
    ReportTemplate t;
    QVERIFY(fixtures::loadFile(fixtures::folder() + "/14-jlyda.fr3", &t, &errors));
    const QByteArray saved = fixtures::saveBytes(t);
    QVERIFY(saved.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\""));
    QVERIFY(QString::fromUtf8(saved).contains("Font.Name=\"华文新魏\""));  // GBK in the file, UTF-8 when written
    // The regular expression finds attribute values like "12,5", so no number may be written with
    // a comma decimal.
    QVERIFY(!saved.contains(",") || !QRegularExpression("=\"-?\\d+,\\d+\"").match(QString::fromUtf8(saved)).hasMatch());
    // Default values such as GapY 1 and WordWrap True are omitted from the output.
    QVERIFY(!saved.contains("GapY=\"1\""));      // defaults are left out
    QVERIFY(!saved.contains("WordWrap=\"True\""));
}

void TestReportIo::numbersWrittenAsTemplatesCarryThem_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<QString>("written");
    // 146.2 * 3.77953 is 552.567286 in decimal, and fifteen significant digits cut off the binary
    // residue of the product.
    QTest::newRow("146.2 mm in pixels") << 146.2 * 3.77953 << "552.567286";
    // 0.30000000000000004 has more than fifteen significant digits, so it is written as 0.3.
    QTest::newRow("a sum with a remainder of arithmetic") << 0.1 + 0.2 << "0.3";
    // This value has exactly fifteen significant digits, so it comes back as it was read.
    QTest::newRow("a value read from another program's file") << 3.77952999999999 << "3.77952999999999";
    QTest::newRow("a width of our own templates") << 718.1107 << "718.1107";
    QTest::newRow("negative") << -12.5 << "-12.5";
    // Whole numbers are written without a decimal point.
    QTest::newRow("whole") << 100.0 << "100";
}

// Numbers are written with fifteen significant digits, as templates carry
// them: what was read comes back, what arithmetic left behind does not.
void TestReportIo::numbersWrittenAsTemplatesCarryThem()
{
    QFETCH(double, left);
    QFETCH(QString, written);
    ReportTemplate t;
    QString errors;
    QVERIFY(fixtures::loadBytes(memoTemplate("Text=\"x\""), &t, &errors));
    ReportObject& memo = t.pages[0].bands[0].objects[0];
    memo.left = left;
    const QByteArray text = fixtures::saveBytes(t);
    QVERIFY2(text.contains("Left=\"" + written.toLatin1() + "\""), text.constData());
    ReportTemplate back;
    QVERIFY(fixtures::loadBytes(text, &back, &errors));
    QCOMPARE(back.pages[0].bands[0].objects[0].left, written.toDouble());
    // After one save and reload, a second save gives the same bytes.
    QCOMPARE(fixtures::saveBytes(back), text);
}

void TestReportIo::shiftMode_data()
{
    QTest::addColumn<QByteArray>("attribute");
    QTest::addColumn<ShiftMode>("mode");
    QTest::addColumn<QByteArray>("written"); // empty: left out as the default

    // An absent attribute means Always, which is not written.
    QTest::newRow("absent: always") << QByteArray() << ShiftMode::Always << QByteArray();
    QTest::newRow("always, left out when written")
        << QByteArray("ShiftMode=\"smAlways\"") << ShiftMode::Always << QByteArray();
    QTest::newRow("when overlapped") << QByteArray("ShiftMode=\"smWhenOverlapped\"")
                                     << ShiftMode::WhenOverlapped
                                     << QByteArray("ShiftMode=\"smWhenOverlapped\"");
    // Names are matched without regard to case and written back in the canonical case.
    QTest::newRow("don't shift, any case") << QByteArray("ShiftMode=\"SMDONTSHIFT\"") << ShiftMode::DontShift
                                           << QByteArray("ShiftMode=\"smDontShift\"");
    // An unknown name keeps the default and is reported.
    QTest::newRow("unknown name keeps the default")
        << QByteArray("ShiftMode=\"smSideways\"") << ShiftMode::Always << QByteArray();
}

void TestReportIo::shiftMode()
{
    QFETCH(QByteArray, attribute);
    QFETCH(QByteArray, written);
    ReportTemplate t;
    QString errors;
    QVERIFY(fixtures::loadBytes(memoTemplate(attribute + " Text=\"x\""), &t, &errors));
    // Only the unknown-name row may produce a ShiftMode message.
    QCOMPARE(errors.contains("ShiftMode"), attribute.contains("Sideways")); // an unknown name is reported
    QTEST(firstObject(t)->shiftMode, "mode");
    const QByteArray saved = fixtures::saveBytes(t);
    QCOMPARE(saved.contains("ShiftMode"), !written.isEmpty());
    if (!written.isEmpty())
        QVERIFY2(saved.contains("<TfrxMemoView Name=\"M\" " + written), saved.constData());
}

// Unreadable values are reported with their own line, however many there
// are (the lines are counted once for all of them).
void TestReportIo::warningsNameTheirLines()
{
    QByteArray bytes = "<TfrxReport Version=\"5\">\n<TfrxReportPage Name=\"P\">\n"
                       "<TfrxMasterData Name=\"MD\" Height=\"20\">\n";
    // Each memo has the unreadable Left="x", which makes one warning per memo.
    for (int i = 0; i < 3000; ++i)
        bytes += "<TfrxMemoView Name=\"M" + QByteArray::number(i) + "\" Left=\"x\"/>\n";
    bytes += "</TfrxMasterData></TfrxReportPage></TfrxReport>";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ReportTemplate t;
    QString warnings;
    // A QBuffer is handed to load() directly, bypassing the fixtures helpers.
    QVERIFY(load(&buffer, &t, &warnings));
    const QStringList lines = warnings.split(QLatin1Char('\n'));
    // Exactly 3000 parts means one line per warning, with no header and no trailing newline.
    QCOMPARE(lines.size(), 3000);
    QVERIFY2(lines.first().startsWith(QStringLiteral("第 4 行第 1 列：")), qPrintable(lines.first()));
    QVERIFY2(lines.last().startsWith(QStringLiteral("第 3003 行第 1 列：")), qPrintable(lines.last()));
    QVERIFY(lines.first().contains(QStringLiteral("Left")));
}

void TestReportIo::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QFile f(fixtures::folder() + "/01-02-CustomerSales-MasterDetail.fr3");
    // If the file is absent, readAll returns empty bytes.
    f.open(QIODevice::ReadOnly);
    // Rows cut from the real template are null without it, and skip.
    const QByteArray real = f.readAll();
    QTest::newRow("empty file") << QByteArray("") << "没有模板内容";
    QTest::newRow("truncated in the middle")
        << (real.isEmpty() ? QByteArray() : real.left(real.size() / 2)) << "第 42 行";
    QTest::newRow("truncated inside an attribute")
        << (real.isEmpty() ? QByteArray() : real.left(2000)) << "第 ";
    QTest::newRow("mismatched end tag") << QByteArray("<TfrxReport><TfrxReportPage></TfrxReport>") << "不匹配";
    QTest::newRow("attribute without quotes") << QByteArray("<TfrxReport Version=5/>") << "引号";
    QTest::newRow("not a template") << QByteArray("<html><body/></html>") << "不是报表模板";
    // The explicit length of 8 keeps the NUL bytes.
    QTest::newRow("binary garbage") << QByteArray("\x00\x01<\xff\xfe\x00>", 8) << "第 1 行";
    QTest::newRow("inherited template") << QByteArray("<inherited ParentReport=\"base.fr3\"/>") << "继承";
    // Sizes far out of range are refused, and the message names the attribute.
    QTest::newRow("memo a billion pixels wide") << memoTemplate("Width=\"1000000000\"") << "Width";
    QTest::newRow("paper twenty metres long")
        << QByteArray("<TfrxReport><TfrxReportPage PaperHeight=\"20000\"/></TfrxReport>") << "PaperHeight";
    QTest::newRow("height far below the page") << memoTemplate("Height=\"-1e7\"") << "Height";
    // Ten thousand nested unknown elements are refused as too deep.
    QTest::newRow("nested ten thousand deep")
        << QByteArray("<TfrxReport>") + QByteArray("<a>").repeated(10000) << "太深";
    QTest::newRow("error position") << QByteArray("<TfrxReport>\n  <TfrxReportPage\n    Name=\"P\" Left>")
                                    << "第 3 行第 18 列";
}

void TestReportIo::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // Null bytes mark a row cut from a fixture that is absent.
    if (bytes.isNull())
        SKIP_WITHOUT_TEMPLATES();
    ReportTemplate t;
    // The sentinel shows whether a failed load wrote into the model.
    t.version = "untouched";
    QString errors;
    QVERIFY(!fixtures::loadBytes(bytes, &t, &errors));
    QVERIFY2(errors.contains(message), qPrintable(errors));
    QCOMPARE(t.version, QStringLiteral("untouched")); // a refused file leaves the model alone
}

void TestReportIo::oversizedFile_data()
{
    QTest::addColumn<bool>("streamed");
    QTest::newRow("file") << false;
    QTest::newRow("stream") << true;
}

void TestReportIo::oversizedFile()
{
    QFETCH(bool, streamed);
    // The attribute value is never closed, and MaxTemplateBytes of 'x' plus this prefix exceeds
    // the limit.
    QByteArray huge = "<TfrxReport ScriptText.Text=\"";
    huge.append(QByteArray(MaxTemplateBytes, 'x'));
    ReportTemplate t;
    QString errors;
    if (streamed) {
        // With no size known in advance, the limit has to be enforced while reading.
        Stream stream(std::move(huge));
        QVERIFY(!load(&stream, &t, &errors));
    } else {
        QVERIFY(!fixtures::loadBytes(huge, &t, &errors));
    }
    QVERIFY2(errors.contains("100 MB"), qPrintable(errors));
}

void TestReportIo::streamedTemplate()
{
    // Larger than one piece of a streamed read.
    SKIP_WITHOUT_TEMPLATES();
    QFile f(fixtures::folder() + "/31-BOMPriceRpt_Out.fr3");
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // 64 * 1024 bytes is the size the file must exceed.
    QVERIFY(bytes.size() > 64 * 1024);
    ReportTemplate direct, streamed;
    QString errors;
    QVERIFY(fixtures::loadBytes(bytes, &direct, &errors));
    Stream stream(bytes);
    QVERIFY2(load(&stream, &streamed, &errors), qPrintable(errors));
    // The streamed read must build the same model as the read from bytes.
    QVERIFY(streamed == direct);
}

// The fields a template uses are read from what it means, not from its
// bytes: a field in a quoted text or in the script is not a use, one in a
// condition or a variable is.
void TestReportIo::referencedFieldsComeFromTheModel()
{
    // The script and the quoted string inside a memo mention fields that must not count. The
    // variable, the band filter, DataField, the memo text and the barcode expression give the
    // rest.
    const QByteArray bytes =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<TfrxReport Version=\"5\" ScriptText.Text=\"begin x := d.&#34;Secret&#34;; end.\">\n"
        "<Variables><item Name=\"Who\" Value=\"s.&#34;Title&#34; + &#39;!&#39;\"/></Variables>\n"
        "<TfrxReportPage Name=\"Page1\">"
        "<TfrxMasterData Name=\"MD\" Height=\"20\" DataSetName=\"d\" Filter=\"d.&#34;Total&#34; &#62; 0\">\n"
        "<TfrxMemoView Name=\"A\" DataSetName=\"d\" DataField=\"StudentName\"/>\n"
        "<TfrxMemoView Name=\"B\" Text=\"[d.&#34;Price&#34; #n%2.2n] [&#39;not d.&#34;Quoted&#34;&#39;] "
        "[IIF(&#60;d.&#34;Num&#34;&#62; &#62; 1, s.&#34;Label&#34;, &#39;&#39;)]\"/>\n"
        "<TfrxBarCodeView Name=\"C\" Expression=\"d.&#34;ReceiptNO&#34;\"/>\n"
        "</TfrxMasterData>"
        "<TfrxPageHeader Name=\"PH\" Height=\"20\" DataSetName=\"x\"/>"
        "</TfrxReportPage></TfrxReport>";
    ReportTemplate t;
    QString errors;
    QVERIFY2(fixtures::loadBytes(bytes, &t, &errors), qPrintable(errors));
    const QHash<QString, QStringList> fields = report::referencedFields(t);
    // Three data sets count: d, s, and x from the page header.
    QCOMPARE(QStringList(fields.keys()).size(), 3);
    // s is compared in exact order, Title from the variable before Label from the memo, while d is
    // sorted first.
    QCOMPARE(fields.value("s"), (QStringList{"Title", "Label"}));
    QStringList d = fields.value("d");
    d.sort();
    QCOMPARE(d, (QStringList{"Num", "Price", "ReceiptNO", "StudentName", "Total"}));
    QVERIFY(fields.contains("x"));
    // x is present with an empty list, so a band's DataSetName counts as a use even when no field
    // of that set is named.
    QVERIFY(fields.value("x").isEmpty());
}

QTEST_MAIN(TestReportIo)
#include "tst_reportio.moc"
