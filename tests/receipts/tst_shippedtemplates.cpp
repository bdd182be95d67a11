/*
 * Lays out the shipped receipt templates with sample data through ReceiptPrint::PrepareReport and
 * inspects the single page that results. Each test prepares a report, fails on the returned error
 * or on any warning, then reads the laid-out items: their texts, rectangles, names and rotation.
 * The receipt tests check the page size in millimetres, the expected strings, that every item
 * stays on the paper, the order of the detail lines, and where the reprint and void marks land.
 * The last test builds a receipt-number register with NumberRegister::Build and prints it through
 * the register template.
 */
#include "receipts/NumberRegister.h"
#include "receipts/ReceiptPrint.h"

#include <QTest>

namespace {

// TQ_SOURCE_DIR is a string-literal macro joined to the path at compile time, and the trailing
// slash lets the template file names be appended directly.
const QString kFolder = QStringLiteral(TQ_SOURCE_DIR "/Data/Template/");

// Keeps only the strings of Text items, in the order the page lists them, so the contains() checks
// look at printed words and never at lines or other item kinds.
QStringList texts(const report::LaidOutPage& page)
{
    QStringList out;
    for (const report::LaidOutItem& item : page.items) {
        if (item.kind == report::LaidOutItem::Text)
            out << item.text;
    }
    return out;
}

} // namespace

/// The templates the program ships, laid out with sample data: what a school
/// hands over must be on the page, in the right place.
class TestShippedTemplates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void receiptContent_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSizeF>("pageMm");
        QTest::addColumn<QStringList>("expected");
        // Page sizes are in millimetres. The A4 receipt is 210 by 297, and the boxed three-part
        // form is 241 by 93.1.
        QTest::newRow("A4 receipt") << "A4收据.fr3" << QSizeF(210, 297)
                                    << QStringList{"NO.SJ20261214001",
                                                   "2026 年 12 月 14 日",
                                                   "明德培训学校收款收据",
                                                   "合计人民币（大写）:",
                                                   "贰仟捌佰柒拾壹元整",
                                                   "￥2,871.00",
                                                   "2,680.00",
                                                   "91.00",
                                                   "春季学费",
                                                   "付款方式：微信",
                                                   "会计：王会计",
                                                   "复核：李复核",
                                                   "出纳：赵出纳",
                                                   "序号",
                                                   "名  称  及  规  格"};
        // One figure per box: 2871.00 yuan is 贰 捌 柒 壹 元 零 零 in the
        // capitals' boxes; the line boxes hold 2 6 8 0 . 0 0 and "￥".
        QTest::newRow("three-part boxed form")
            << "三联套打.fr3" << QSizeF(241, 93.1)
            << QStringList{"NO.SJ20261214001", "贰", "捌", "柒", "壹", "￥", "会计：王会计", "￥2,871.00"};
    }
    void receiptContent()
    {
        QFETCH(QString, file);
        QFETCH(QSizeF, pageMm);
        QFETCH(QStringList, expected);
        QString error;
        const std::optional<ReceiptPrint::PreparedReport> prepared =
            ReceiptPrint::PrepareReport(kFolder + file, ReceiptPrint::SampleData({}), &error);
        // PrepareReport returns an empty optional and fills error when it fails. Any warning also
        // fails the row, with the warnings printed one per line.
        QVERIFY2(prepared, qPrintable(error));
        QVERIFY2(prepared->warnings.isEmpty(), qPrintable(prepared->warnings.join(QLatin1Char('\n'))));
        // The sample data must fit on one sheet, so a second page would mean the template
        // overflowed.
        QCOMPARE(prepared->pages.pages.size(), 1);
        const report::LaidOutPage& page = prepared->pages.pages.first();
        // Page sizes are pixels at 96 per inch, so px × 25.4 / 96 gives millimetres: 793.7 px →
        // 210.0 mm. Both sides are rounded, so the 93.1 mm height compares as 93, and any drift
        // under half a millimetre passes.
        QCOMPARE(qRound(page.size.width() * 25.4 / 96), qRound(pageMm.width()));
        QCOMPARE(qRound(page.size.height() * 25.4 / 96), qRound(pageMm.height()));
        const QStringList shown = texts(page);
        for (const QString& text : expected)
            QVERIFY2(shown.contains(text),
                     qPrintable(text + QStringLiteral(" not in: ") + shown.join(QLatin1Char('|'))));
        // Everything stays on the paper.
        const QRectF paper = QRectF(QPointF(0, 0), page.size).adjusted(-1, -1, 1, 1);
        // The paper is widened by one pixel on every side, so items laid flush on an edge still
        // count as on it after rounding. A failure reports the offending item by name.
        for (const report::LaidOutItem& item : page.items) // lines have no height: corners are checked
            QVERIFY2(paper.contains(item.rect.topLeft()) && paper.contains(item.rect.bottomRight()),
                     qPrintable(item.name));
    }

    // The three sample lines print in order beneath the headings.
    void linesInOrder()
    {
        QString error;
        const auto prepared = ReceiptPrint::PrepareReport(kFolder + QStringLiteral("A4收据.fr3"),
                                                          ReceiptPrint::SampleData({}), &error);
        QVERIFY(prepared);
        QList<double> tops;
        for (const report::LaidOutItem& item : prepared->pages.pages.first().items) {
            if (item.text == QStringLiteral("春季学费") || item.text == QStringLiteral("教材费") ||
                item.text == QStringLiteral("报名费"))
                tops << item.rect.top();
        }
        // Tops are gathered in the order the page lists the items. A missing or repeated text
        // changes the count and fails here first, and the next check then demands that each item
        // sits lower than the one listed before it.
        QVERIFY2(tops.size() == 3, qPrintable(QString::number(tops.size())));
        QVERIFY(tops.at(0) < tops.at(1) && tops.at(1) < tops.at(2));
    }

    // A reprint says "补打" beside the number and a void receipt has "作废"
    // across the page, both from the templates' own variables (so not the
    // program's mark); a first print of a valid receipt shows neither.
    void marks_data()
    {
        QTest::addColumn<QString>("file");
        // Both templates must carry the reprint and void variables themselves.
        QTest::newRow("A4 receipt") << "A4收据.fr3";
        QTest::newRow("three-part boxed form") << "三联套打.fr3";
    }
    void marks()
    {
        QFETCH(QString, file);
        QString error;
        const auto marked = ReceiptPrint::PrepareReport(kFolder + file, ReceiptPrint::SampleData({}), &error,
                                                        ReceiptPrint::PrintMarks{true, true});
        QVERIFY2(marked, qPrintable(error));
        const QStringList shown = texts(marked->pages.pages.first());
        QVERIFY(shown.contains(QStringLiteral("补打")));
        QVERIFY(shown.contains(QStringLiteral("作废")));
        for (const report::LaidOutItem& item : marked->pages.pages.first().items)
            QVERIFY(item.name != QLatin1String("VoidStamp"));
        // The same file without a PrintMarks argument must show neither word, so the words depend
        // on the flags and are not fixed template text.
        const auto plain = ReceiptPrint::PrepareReport(kFolder + file, ReceiptPrint::SampleData({}), &error);
        QVERIFY(plain);
        const QStringList plainTexts = texts(plain->pages.pages.first());
        QVERIFY(!plainTexts.contains(QStringLiteral("补打")));
        QVERIFY(!plainTexts.contains(QStringLiteral("作废")));
    }

    // On the A4 receipt "补打" stands on the number's line, just before it:
    // clear of the date beneath and of the label printed down the right edge.
    void reprintMarkBesideTheNumber()
    {
        QString error;
        const auto marked = ReceiptPrint::PrepareReport(kFolder + QStringLiteral("A4收据.fr3"),
                                                        ReceiptPrint::SampleData({}), &error,
                                                        ReceiptPrint::PrintMarks{true, false});
        QVERIFY2(marked, qPrintable(error));
        QRectF mark, number, date, label;
        // "补打" is tested first in the chain, so the mark is never mistaken for the number, date or
        // label. For each kind, the last matching item wins.
        for (const report::LaidOutItem& item : marked->pages.pages.first().items) {
            if (item.text == QStringLiteral("补打"))
                mark = item.rect;
            else if (item.text.startsWith(QStringLiteral("NO.")))
                number = item.rect;
            else if (item.text.endsWith(QStringLiteral(" 日")))
                date = item.rect;
            else if (item.rotation == 270)
                label = item.rect;
        }
        // A default QRectF is null and so empty, so four non-empty rects prove that each item was
        // found.
        QVERIFY(!mark.isEmpty() && !number.isEmpty() && !date.isEmpty() && !label.isEmpty());
        // Both checks allow one pixel: the two centres share a horizontal line, and the mark's
        // right edge meets the number's left edge.
        QVERIFY2(std::abs(mark.center().y() - number.center().y()) < 1, "on the number's line");
        QVERIFY2(std::abs(mark.right() - number.left()) < 1, "just before the number");
        QVERIFY(!mark.intersects(number));
        QVERIFY(!mark.intersects(date));
        QVERIFY(!mark.intersects(label));
        // Requiring the bottom to be at or above the date's top is stricter than non-intersection:
        // the mark must lie wholly above the date.
        QVERIFY(mark.bottom() <= date.top());
    }

    // The register of receipt numbers prints one line per prefix and day,
    // its totals and the numbers of no scheme.
    void registerTemplate()
    {
        using NumberRegister::Found;
        using NumberRegister::State;
        // Two numbers follow the SJ pattern, the first issued and the third voided with a reason,
        // which leaves the middle serial missing. The third entry fits no scheme.
        const QList<Found> found = {{QStringLiteral("SJ180601001"), QStringLiteral("2018-06-01 09:00:00"),
                                     QStringLiteral("甲"), QStringLiteral("10"), QString(), State::Issued},
                                    {QStringLiteral("SJ180601003"), QStringLiteral("2018-06-01 10:00:00"),
                                     QStringLiteral("乙"), QStringLiteral("20"), QStringLiteral("写错"),
                                     State::Voided},
                                    {QStringLiteral("手工7"), QStringLiteral("2018-06-01 11:00:00"),
                                     QStringLiteral("丙"), QStringLiteral("30"), QString(), State::Issued}};
        // With a scheme of prefix SJ, the register summarises 001 to 003 as one issued, one voided
        // (003) and one missing (002). 手工7 is listed apart from that range.
        const NumberRegister::Register r =
            NumberRegister::Build({QStringLiteral("SJ"), true, QStringLiteral("001")}, QDate(2018, 6, 1),
                                  QDate(2018, 6, 30), found, {});
        QString error;
        const auto prepared =
            ReceiptPrint::PrepareReport(QStringLiteral(TQ_SOURCE_DIR "/Data/Report/收据号登记.fr3"),
                                        NumberRegister::PrintData(r), &error);
        QVERIFY2(prepared, qPrintable(error));
        QVERIFY2(prepared->warnings.isEmpty(), qPrintable(prepared->warnings.join(QLatin1Char('\n'))));
        QCOMPARE(prepared->pages.pages.size(), 1);
        const report::LaidOutPage& page = prepared->pages.pages.first();
        // The register prints on A4 paper.
        QCOMPARE(qRound(page.size.width() * 25.4 / 96), 210);
        QCOMPARE(qRound(page.size.height() * 25.4 / 96), 297);
        const QStringList shown = texts(page);
        // The totals line is checked against r.totalsText(), so the test follows whatever wording
        // the register produces instead of fixing it.
        for (const QString& text :
             {QStringLiteral("收据号登记"), QStringLiteral("期间：2018-06-01 至 2018-06-30"),
              QStringLiteral(
                  "SJ180601001–SJ180601003 已开 1 张，作废 1 张（SJ180601003），缺号 1 张（SJ180601002）"),
              QStringLiteral("合计：") + r.totalsText(), QStringLiteral("手工7"),
              QStringLiteral("2018-06-01")})
            QVERIFY2(shown.contains(text),
                     qPrintable(text + QStringLiteral(" not in: ") + shown.join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(TestShippedTemplates)
#include "tst_shippedtemplates.moc"
