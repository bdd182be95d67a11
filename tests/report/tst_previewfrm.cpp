#include "report/PreviewFrm.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace report;

namespace {

// An A4 page (96 dpi) with one line of text.
LaidOutReport a4Page()
{
    LaidOutPage page;
    page.size = QSizeF(793.7, 1122.5);
    LaidOutItem text;
    text.kind = LaidOutItem::Text;
    text.rect = QRectF(40, 40, 400, 30);
    text.text = QStringLiteral("收据");
    page.items << text;
    return LaidOutReport{{page}};
}

} // namespace

class TestPreviewFrm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // "整页" fits the page to the window as it is first shown, and again
    // when the window changes its size.
    void wholePageFitsTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("as opened") << QSize(1000, 800);
        QTest::newRow("tall and narrow") << QSize(500, 1000);
        QTest::newRow("large") << QSize(1600, 1200);
    }
    void wholePageFitsTheWindow()
    {
        QFETCH(QSize, size);
        TfrmPreview preview(a4Page(), QStringLiteral("R1"), {});
        QCOMPARE(preview.findChild<QComboBox*>(QStringLiteral("cbbZoom"))->currentText(),
                 QStringLiteral("整页"));
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.resize(size);
        auto* scroll = preview.findChild<QScrollArea*>(QStringLiteral("scrollPages"));
        auto* page = preview.findChild<QWidget*>(QStringLiteral("pageView"));
        // The page fills the room in one direction and fits in the other.
        QTRY_VERIFY2(page->height() >= scroll->viewport()->height() - 48 ||
                         page->width() >= scroll->viewport()->width() - 48,
                     qPrintable(QStringLiteral("page %1x%2 in %3x%4")
                                    .arg(page->width())
                                    .arg(page->height())
                                    .arg(scroll->viewport()->width())
                                    .arg(scroll->viewport()->height())));
        QVERIFY(page->height() <= scroll->viewport()->height());
        QVERIFY(page->width() <= scroll->viewport()->width());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
    }

    // A zoom of the user's choice stays when the window changes its size.
    void chosenZoomStays()
    {
        TfrmPreview preview(a4Page(), QStringLiteral("R1"), {});
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.setZoom(100);
        auto* page = preview.findChild<QWidget*>(QStringLiteral("pageView"));
        const QSize full = page->size();
        QVERIFY(full.height() > 1122);
        preview.resize(600, 500);
        QTest::qWait(20);
        QCOMPARE(page->size(), full);
    }
};

QTEST_MAIN(TestPreviewFrm)
#include "tst_previewfrm.moc"
