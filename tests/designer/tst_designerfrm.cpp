/*
 * Drives the whole TfrmDesigner window with simulated mouse, keyboard, drag-and-drop and
 * input-method events, on copies of fixture and shipped templates, then inspects the
 * DesignDocument it edits, its panel widgets and the files it writes. Each test works in a
 * temporary directory, and init starts a WindowWorkspace whose messages() records what was shown
 * and supplies queued answers to file and confirm questions. Modal dialogs such as the preview and
 * the expression helper are handled by single-shot timers queued before the action that opens
 * them. One test also runs the built program to print a saved template to PDF and reads its text
 * back with pdftotext.
 */
#include "DesignerFixtures.h"
#include "TestSupport.h"
#include "WidgetTestSupport.h"

#include "designer/DesignCanvas.h"
#include "designer/DesignerFrm.h"
#include "designer/FieldTree.h"
#include "report/PreviewFrm.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace designer;
using namespace report;

namespace {

// Directory of the templates shipped in the source tree; copyShipped copies from it, so tests
// never write there.
const QString kShipped = QStringLiteral(TQ_SOURCE_DIR "/Data/Template/");

// Fields offered to the designer: per entry a dataset name, a field name (empty for the dataset's
// own node), a caption and a flag that only Logo sets. Dataset d holds the fields the drag tests
// look for.
QList<DataFieldInfo> someFields()
{
    return {{"s", {}, "设置", false},
            {"s", "Title", "单据抬头", false},
            {"s", "Logo", "Logo 图片", true},
            {"d", {}, "收据", false},
            {"d", "mReceiptNo", "收据编号", false},
            {"d", "Name", "收费项目名称", false},
            {"d", "SubTotal", "小计金额", false}};
}

// One data row each for s and d, used when the designer lays the template out for a preview.
QList<RowSet> someData()
{
    return {
        {"s", {"Title"}, {{QStringLiteral("示例学校收据")}}},
        {"d", {"mReceiptNo", "Name", "SubTotal"}, {{QStringLiteral("SJ1"), QStringLiteral("学费"), 100}}}};
}

// Index of the first band with that name, or −1.
int bandNamed(const ReportPage& page, const QString& name)
{
    for (int b = 0; b < page.bands.size(); ++b) {
        if (page.bands[b].name == name)
            return b;
    }
    return -1;
}

// Searches the bands only, not the page's own objects. When nothing matches it returns a default
// ObjectRef, and callers check index >= 0.
ObjectRef objectNamed(const ReportPage& page, const QString& name)
{
    for (int b = 0; b < page.bands.size(); ++b) {
        for (int i = 0; i < page.bands[b].objects.size(); ++i) {
            if (page.bands[b].objects[i].name == name)
                return {b, i};
        }
    }
    return {};
}

// Maps page pixel coordinates to viewport coordinates for the current zoom and scroll, rounded to
// whole pixels because mouse events take integer points.
QPoint viewPoint(const DesignCanvas* canvas, const QPointF& page)
{
    return canvas->toView(page).toPoint();
}

QAction* act(const QWidget* window, const char* name)
{
    return Child<QAction>(window, name);
}

/// Sends a drag of @p data onto the canvas at @p at, as a mouse would.
void dropOn(DesignCanvas* canvas, QMimeData* data, const QPoint& at)
{
    // The events go to the viewport, in the order enter, move, drop, so the canvas sees the same
    // sequence a real drag produces.
    QWidget* view = canvas->viewport();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
}

// Runs pdftotext with "-" so the text goes to stdout, and returns whatever it printed. It waits up
// to 30 s; a failure simply yields less or no text.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestDesignerFrm : public QObject
{
    Q_OBJECT
private slots:
    // Each test needs a started workspace and a usable temporary directory; cleanup stops the
    // workspace after every test.
    void init()
    {
        QVERIFY(m_work.start());
        QVERIFY(m_files.isValid());
    }
    void cleanup() { m_work.stop(); }

    // A field dragged from the data tree onto the master data band becomes a
    // text bound to it, where it was dropped; saving writes it to the file.
    void dragFieldOntoMasterDataAndSave()
    {
        // A copy of a shipped template, so the save and backup checks work on a writable file.
        const QString path = copyShipped("A4收据.fr3");
        TfrmDesigner w(someFields(), someData());
        QVERIFY(openShown(w, path));
        const int master = bandNamed(w.document()->page(), "MasterData1");
        QVERIFY(master >= 0);
        // Counted before the drop, so the new object is expected at index before, the end of the
        // band.
        const int before = int(w.document()->page().bands[master].objects.size());

        auto* tree = Child<FieldTree>(&w, "tvFields");
        const QList<QTreeWidgetItem*> found =
            tree->findItems("SubTotal", Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        // The mime data comes from the tree's own model, the same data a real drag from it would
        // carry; the caller owns it, hence the unique_ptr.
        std::unique_ptr<QMimeData> data(tree->model()->mimeData({tree->indexFromItem(found.first())}));
        QVERIFY(data);
        const QRectF band = w.canvas()->bandRect(master);
        // 120 mm from the band's left and 2 px below its top; the new text's left must land within
        // half a millimetre of 120 mm.
        const QPointF target = band.topLeft() + QPointF(toPx(120), 2);
        dropOn(w.canvas(), data.get(), viewPoint(w.canvas(), target));

        const ReportBand& after = w.document()->page().bands[master];
        QCOMPARE(after.objects.size(), before + 1);
        const ReportObject& field = after.objects.last();
        QCOMPARE(field.dataSetName, QStringLiteral("d"));
        QCOMPARE(field.dataField, QStringLiteral("SubTotal"));
        // The text holds the field as a bracketed expression: the dataset, then the field name in
        // quotes.
        QCOMPARE(field.text, QStringLiteral("[d.\"SubTotal\"]"));
        QVERIFY2(std::abs(field.left - toPx(120)) <= toPx(0.5), qPrintable(QString::number(field.left)));
        QCOMPARE(w.document()->selection(), QList<ObjectRef>({{master, before}}));
        SaveScreenshot(&w, "designer-field-dropped");

        // The file's bytes before saving, for comparison with the backup that saving writes.
        const QByteArray original = FileBytes(path);
        act(&w, "actSave")->trigger();
        QVERIFY(!w.document()->isModified());
        QCOMPARE(FileBytes(path + ".bak"), original); // the previous version is kept
        ReportTemplate saved;
        QString errors;
        QVERIFY(fixtures::readTemplateFile(path, &saved, &errors));
        // What was written must read back as exactly the document's template.
        QVERIFY(saved == w.document()->report());
        // No message may have been shown; if one was, its text is printed.
        QVERIFY2(m_work.messages().isEmpty(), qPrintable(m_work.messages().messages.value(0).text));
    }

    // Clicks, Shift-clicks, a rubber band, a drag, a handle, a band's edge and
    // the arrow keys, each one undoable step.
    void mouseAndKeys()
    {
        const QString path = writeDesignTemplate("design.fr3");
        TfrmDesigner w(someFields(), someData());
        QVERIFY(openShown(w, path));
        DesignCanvas* canvas = w.canvas();
        // At zoom 2 every page pixel covers two screen pixels, so rounding to whole screen points
        // costs little precision.
        canvas->setZoom(2);
        QWidget* view = canvas->viewport();
        DesignDocument* doc = w.document();
        // The first two objects of band 0; the checks below rely on Memo1 starting at left 10 and
        // Memo2 at 50.
        const ObjectRef memo1{0, 0}, memo2{0, 1};
        const auto centre = [&](const ObjectRef& r) {
            return viewPoint(canvas, canvas->objectRect(r).center());
        };

        QTest::mouseClick(view, Qt::LeftButton, {}, centre(memo1));
        QCOMPARE(doc->selection(), QList<ObjectRef>{memo1});
        // Shift adds to the selection instead of replacing it.
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, centre(memo2));
        QCOMPARE(doc->selection(), (QList<ObjectRef>{memo1, memo2}));
        SaveScreenshot(&w, "designer-selection");

        // A rubber band from above the first memo to past the second selects both.
        const QRectF r1 = canvas->objectRect(memo1), r2 = canvas->objectRect(memo2);
        // A click into band 2 away from objects clears the selection and makes that band current.
        QTest::mouseClick(view, Qt::LeftButton, {}, viewPoint(canvas, canvas->bandRect(2).center()));
        QVERIFY(doc->selection().isEmpty());
        QCOMPARE(doc->currentBand(), 2);
        // The press starts 3 px above and left of Memo1, on no object, so it draws a rubber band;
        // the move in between lets the canvas see a drag before the release.
        QTest::mousePress(view, Qt::LeftButton, {}, viewPoint(canvas, r1.topLeft() - QPointF(3, 3)));
        QTest::mouseMove(view, viewPoint(canvas, (r1.topLeft() + r2.bottomRight()) / 2));
        QTest::mouseRelease(view, Qt::LeftButton, {}, viewPoint(canvas, r2.bottomRight() + QPointF(3, 3)));
        QCOMPARE(doc->selection(), (QList<ObjectRef>{memo1, memo2}));

        // Dragged by 10.3 mm: the grabbed memo lands on the 0.5 mm grid, the other keeps its distance.
        const QPoint from = centre(memo1);
        // Pressing on a selected object drags the whole selection. A small first move starts the
        // drag, then the grab point goes 10.3 mm to the right.
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(10, 0));
        QTest::mouseMove(view,
                         viewPoint(canvas, canvas->objectRect(memo1).center() + QPointF(toPx(10.3), 0)));
        QTest::mouseRelease(view, Qt::LeftButton, {},
                            viewPoint(canvas, canvas->objectRect(memo1).center() + QPointF(toPx(10.3), 0)));
        // Memo1 started at 10. The move must be within 0.3 mm of the 10.3 mm dragged, which leaves
        // room for the snap to the grid.
        const double moved = doc->object(memo1)->left - 10;
        QVERIFY2(std::abs(moved - toPx(10.3)) <= toPx(0.3), qPrintable(QString::number(toMm(moved))));
        // std::remainder gives the signed distance to the nearest multiple of 0.5 mm, so it is
        // close to 0 exactly when left lies on the grid.
        QVERIFY(std::abs(std::remainder(doc->object(memo1)->left, toPx(0.5))) < 1e-6);
        // Memo2 started at 50 and must have moved by exactly the same amount, keeping its distance
        // to Memo1.
        QCOMPARE(doc->object(memo2)->left - 50, moved);
        // The whole drag is a single step.
        QCOMPARE(doc->undoStack()->count(), 1);

        // The lower right handle of the second memo.
        QTest::mouseClick(view, Qt::LeftButton, {}, centre(memo2));
        // The bottom-right corner of the selected Memo2 is its resize handle. It is pulled 5 mm
        // right and 2 mm down; left must stay put and the width must grow by 5 mm within the grid.
        const QRectF box = canvas->objectRect(memo2);
        QTest::mousePress(view, Qt::LeftButton, {}, viewPoint(canvas, box.bottomRight()));
        QTest::mouseMove(view, viewPoint(canvas, box.bottomRight() + QPointF(toPx(5), toPx(2))));
        QTest::mouseRelease(view, Qt::LeftButton, {},
                            viewPoint(canvas, box.bottomRight() + QPointF(toPx(5), toPx(2))));
        // objectRect is in page coordinates while left is relative to the band, so band 0's left
        // is subtracted.
        QCOMPARE(doc->object(memo2)->left, box.left() - canvas->bandRect(0).left());
        QVERIFY2(std::abs(doc->object(memo2)->width - 80 - toPx(5)) <= toPx(0.5),
                 qPrintable(QString::number(doc->object(memo2)->width)));

        // The master band's lower edge, 10 mm further down; the page footer follows.
        const QRectF master = canvas->bandRect(1);
        // The footer's top before the drag, to check that it moves by the amount band 1 grows.
        const double footerTop = doc->page().bands[2].top;
        // The press lands on the master band's lower edge, 60 mm in, where no object is, so the
        // drag resizes the band, which starts 30 high.
        QTest::mousePress(view, Qt::LeftButton, {},
                          viewPoint(canvas, master.bottomLeft() + QPointF(toPx(60), 0)));
        QTest::mouseMove(view, viewPoint(canvas, master.bottomLeft() + QPointF(toPx(60), toPx(10))));
        QTest::mouseRelease(view, Qt::LeftButton, {},
                            viewPoint(canvas, master.bottomLeft() + QPointF(toPx(60), toPx(10))));
        QVERIFY2(std::abs(doc->page().bands[1].height - 30 - toPx(10)) <= toPx(0.5),
                 qPrintable(QString::number(doc->page().bands[1].height)));
        // Band 2 moves down by exactly the height added to band 1.
        QCOMPARE(doc->page().bands[2].top - footerTop, doc->page().bands[1].height - 30);

        // Arrow keys: a grid step, Shift a tenth of a millimetre.
        QTest::mouseClick(view, Qt::LeftButton, {}, centre(memo2));
        const double left = doc->object(memo2)->left;
        // Right moves one 0.5 mm grid step and Shift+Right 0.1 mm more, 0.6 mm in all.
        QTest::keyClick(canvas, Qt::Key_Right);
        QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(std::abs(doc->object(memo2)->left - left - toPx(0.6)) < 1e-6);
        // Delete removes the selected Memo2, leaving two of band 0's three objects.
        QTest::keyClick(canvas, Qt::Key_Delete);
        QCOMPARE(doc->page().bands[0].objects.size(), 2);

        // Undoing every step through the action must restore the fixture exactly.
        while (doc->undoStack()->canUndo())
            act(&w, "actUndo")->trigger();
        QVERIFY(doc->report() == fixtures::parseTemplate(fixtures::DesignTemplate));
        m_work.messages().confirmAnswer = false; // leave without saving: two No's keep it open
        w.document()->nudgeObjects({memo1}, {1, 0});
        w.close();
        QVERIFY(w.isVisible());
    }

    // Insertion: the tool is chosen, the next click into a band places it.
    void insertByClicking()
    {
        const QString path = writeDesignTemplate("insert.fr3");
        TfrmDesigner w(someFields(), someData());
        QVERIFY(openShown(w, path));
        DesignCanvas* canvas = w.canvas();
        // Each tool is armed by its action and used by one click in band 1, 100 mm from its left
        // and 1 mm down. The click must disarm the tool and append one object.
        for (const char* name :
             {"actInsertText", "actInsertLine", "actInsertRect", "actInsertEllipse", "actInsertRoundRect",
              "actInsertBarcode", "actInsertQRCode", "actInsertPage", "actInsertLogo"}) {
            const int count = int(w.document()->page().bands[1].objects.size());
            act(&w, name)->trigger();
            QVERIFY(canvas->insertionArmed());
            const QPointF at = canvas->bandRect(1).topLeft() + QPointF(toPx(100), toPx(1));
            QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, viewPoint(canvas, at));
            QVERIFY2(!canvas->insertionArmed(), name);
            QCOMPARE(w.document()->page().bands[1].objects.size(), count + 1);
            const ReportObject& o = w.document()->page().bands[1].objects.last();
            QVERIFY2(std::abs(o.left - toPx(100)) <= toPx(0.5), name);
        }
        // The tools ran in list order, so the last object comes from the logo tool, bound to the
        // Logo field, and the one before it from the page-number tool.
        const QList<ReportObject>& made = w.document()->page().bands[1].objects;
        QCOMPARE(made.last().dataField, QStringLiteral("Logo"));
        QCOMPARE(made[made.size() - 2].text, QStringLiteral("[Page#]"));
        SaveScreenshot(&w, "designer-inserted");
        // Escape lets an armed tool go.
        act(&w, "actInsertText")->trigger();
        QTest::keyClick(canvas, Qt::Key_Escape);
        QVERIFY(!canvas->insertionArmed());
        // Escape disarms the tool without closing the window.
        QVERIFY(w.isVisible());
    }

    // The property panel changes all selected objects as one step.
    void propertyPanel()
    {
        const QString path = writeDesignTemplate("props.fr3");
        TfrmDesigner w(someFields(), someData());
        QVERIFY(openShown(w, path));
        DesignDocument* doc = w.document();
        // Two objects are selected, so each panel edit below must reach both.
        doc->setSelection({{0, 0}, {0, 1}});
        auto* bold = Child<QCheckBox>(&w, "chkBold");
        QVERIFY(bold->isVisible());
        // The bold checkbox sets bit 1 of font.style on every selected object.
        bold->click();
        QVERIFY(doc->object({0, 0})->font.style & 1);
        QVERIFY(doc->object({0, 1})->font.style & 1);
        auto* left = Child<QDoubleSpinBox>(&w, "edtLeft");
        // The spin box takes millimetres while the document holds pixels, hence toPx(25).
        left->setValue(25);
        QCOMPARE(doc->object({0, 1})->left, toPx(25));
        Child<QComboBox>(&w, "cbbHAlign")->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which only a user's choice does, so the test
        // emits it by hand.
        emit Child<QComboBox>(&w, "cbbHAlign")->activated(2);
        QCOMPARE(doc->object({0, 0})->hAlign, HAlign::Center);
        // Bold, left and alignment give one step each.
        QCOMPARE(doc->undoStack()->count(), 3);
        SaveScreenshot(&w, "designer-properties");

        // The expression helper puts a field into the text, in its brackets.
        doc->setSelection({{0, 0}});
        // The helper dialog is modal, so its handling is queued before the button click: it
        // double-clicks mReceiptNo in the item tree and accepts. If no dialog is open it does
        // nothing, and the text check then fails.
        QTimer::singleShot(0, [] {
            auto* helper = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!helper)
                return;
            auto* items = Child<QTreeWidget>(helper, "tvExpressionItems");
            const QList<QTreeWidgetItem*> found =
                items->findItems("mReceiptNo", Qt::MatchExactly | Qt::MatchRecursive);
            if (!found.isEmpty())
                emit items->itemDoubleClicked(found.first(), 0);
            helper->accept();
        });
        Child<QPushButton>(&w, "btnExpression")->click();
        // The expression is added to the existing text rather than replacing it.
        QCOMPARE(doc->object({0, 0})->text, QStringLiteral("收据[d.\"mReceiptNo\"]"));

        // A band: its keep flags; the page: its margins.
        doc->selectBand(1);
        Child<QCheckBox>(&w, "chkKeepTogether")->click();
        QVERIFY(doc->page().bands[1].keepTogether);
        // −1 selects no band, so the panel shows the page's settings.
        doc->selectBand(-1);
        Child<QDoubleSpinBox>(&w, "edtMarginTop")->setValue(15);
        QCOMPARE(doc->page().topMargin, 15.0);
        auto* paper = Child<QComboBox>(&w, "cbbPaperSize");
        QVERIFY(paper->isVisible());
        paper->setCurrentIndex(1); // A5
        emit paper->activated(1);
        // Orientation entry 1 is landscape, so A5 becomes 210 × 148.
        emit Child<QComboBox>(&w, "cbbOrientation")->activated(1);
        QCOMPARE(QSizeF(doc->page().paperWidth, doc->page().paperHeight), QSizeF(210, 148));
        QVERIFY(doc->page().landscape);
        Child<QDoubleSpinBox>(&w, "edtPaperWidth")->setValue(241); // a size of its own
        QCOMPARE(doc->page().paperSize, 256);
        SaveScreenshot(&w, "designer-page");
    }

    // An edit made in the designer and saved is what the program prints.
    void editSaveAndPrintToPdf()
    {
        // Skipped rather than failed where pdftotext is not installed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString path = copyShipped("A4收据.fr3");
        {
            // The designer lives in its own scope, so it is destroyed before the program reads the
            // saved file.
            TfrmDesigner w(someFields(), someData());
            QVERIFY(openShown(w, path));
            const ObjectRef title = objectNamed(w.document()->page(), "Memo1");
            QVERIFY(title.index >= 0);
            w.document()->setSelection({title});
            auto* text = Child<QPlainTextEdit>(&w, "mmText");
            text->setFocus();
            text->selectAll();
            // Chinese comes from the input method, committed as a whole.
            QInputMethodEvent typed;
            // Committed through the input method, the string replaces the selected text as typed
            // Chinese would, and the panel writes it straight to the object.
            typed.setCommitString(QStringLiteral("设计器改过的抬头"));
            QApplication::sendEvent(text, &typed);
            QCOMPARE(w.document()->object(title)->text, QStringLiteral("设计器改过的抬头"));
            QVERIFY(w.save());
        }
        const QString pdf = m_files.filePath("edited.pdf");
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The built program runs without a display through the offscreen platform and prints the
        // saved template to the PDF.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        run.setProcessEnvironment(env);
        run.start(QStringLiteral(TQ_EXECUTABLE), {"--pdf", pdf, "--template-file", path});
        // Allowed up to 60 s.
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        const QString text = pdfText(pdf);
        // On failure, only the first 400 characters of the extracted text are shown.
        QVERIFY2(text.contains(QStringLiteral("设计器改过的抬头")), qPrintable(text.left(400)));
        // With TQ_SHOT_DIR set, the PDF is kept alongside the screenshots.
        if (!qEnvironmentVariableIsEmpty("TQ_SHOT_DIR"))
            QFile::copy(pdf, qEnvironmentVariable("TQ_SHOT_DIR") + QStringLiteral("/designer-edited.pdf"));
    }

    // A scan of the blank form lies behind the page in the designer and the
    // preview; the file says it is not printed.
    void backgroundScanShownNotPrinted()
    {
        const QString path = writeDesignTemplate("form.fr3");
        TfrmDesigner w(someFields(), someData());
        QVERIFY(openShown(w, path));
        // A solid red 200 × 280 image, so any sampled pixel that shows it must be red.
        QImage scan(200, 280, QImage::Format_RGB32);
        scan.fill(QColor(255, 0, 0));
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        scan.save(&bytes, "PNG");
        QString error;
        QVERIFY(w.document()->setBackPicture(bytes.data(), &error));
        DesignCanvas* canvas = w.canvas();
        // grab renders the viewport as currently drawn, background picture included.
        const QImage shown = canvas->viewport()->grab().toImage();
        // 5 mm across and 150 mm down on the page, a point covered by the picture.
        const QPoint inside = viewPoint(canvas, QPointF(toPx(5), toPx(150)));
        const auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 40 && c.blue() < 40; };
        QVERIFY(red(shown.pixelColor(inside))); // a grid line may darken it a little
        SaveScreenshot(&w, "designer-background");
        QColor previewed;
        // The preview is modal. The queued lambda samples the centre of its page view and closes
        // it; if no preview is open it leaves previewed unset.
        QTimer::singleShot(0, [&previewed] {
            auto* preview = qobject_cast<report::TfrmPreview*>(QApplication::activeModalWidget());
            if (!preview)
                return;
            QWidget* page = preview->findChild<QWidget*>(QStringLiteral("pageView"));
            const QImage image = page->grab().toImage();
            previewed = image.pixelColor(image.width() / 2, image.height() / 2);
            preview->reject();
        });
        act(&w, "actPreview")->trigger();
        QVERIFY2(red(previewed), qPrintable(previewed.name()));
        QVERIFY(w.save());
        ReportTemplate saved;
        QVERIFY(fixtures::readTemplateFile(path, &saved, &error));
        // The saved file keeps the picture, marked visible but not printable.
        QVERIFY(!saved.pages[0].backPicture.isEmpty());
        QVERIFY(saved.pages[0].backPictureVisible && !saved.pages[0].backPicturePrintable);
    }

    // A template whose file may not be written: said at once, saved elsewhere.
    void readOnlyTemplateOffersSaveAs()
    {
        const QString path = writeDesignTemplate("locked.fr3");
        // Read permission only, so opening must report the file as read-only.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        TfrmDesigner w(someFields(), someData());
        QVERIFY(w.openFile(path));
        // On opening, an info message and the window title both carry the read-only mark.
        QVERIFY(m_work.messages().texts(MessageKind::Info).value(0).contains(QStringLiteral("只读")));
        QVERIFY(w.windowTitle().contains(QStringLiteral("只读")));
        w.document()->nudgeObjects({{0, 0}}, {5, 0});
        const QString other = m_files.filePath("copy");
        // The queued answer is a name without extension; saving adds .fr3.
        m_work.messages().fileAnswers = {other};
        QVERIFY(w.save());
        // The read-only file stays byte for byte as written.
        QCOMPARE(FileBytes(path), QByteArray(fixtures::DesignTemplate));
        ReportTemplate saved;
        QString errors;
        QVERIFY(fixtures::readTemplateFile(other + ".fr3", &saved, &errors));
        // Memo1 moved from 10 by the nudge of 5.
        QCOMPARE(saved.pages[0].bands[0].objects[0].left, 15.0);
        QCOMPARE(w.fileName(), QFileInfo(other + ".fr3").absoluteFilePath());
        // Write permission is given back once the test is done with the file.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // What the reader does not understand is shown as a labelled box and kept.
    void partlyUnderstoodTemplate()
    {
        QByteArray bytes = fixtures::DesignTemplate;
        // Inserts before the line an object of a class the reader does not know, with attributes
        // it has no field for, and adds an unknown shadow attribute to the frame.
        bytes.replace("<TfrxLineView",
                      "<TfrxRichView Name=\"Rich1\" Left=\"300\" Top=\"10\" Width=\"100\" "
                      "Height=\"40\" RichEdit=\"{\\rtf1 x}\" Shadow=\"3\"/>\n      <TfrxLineView");
        bytes.replace("Frame.Typ=\"4\"", "Frame.Typ=\"4\" Frame.Shadow=\"Deep\"");
        const QString path = m_files.filePath("partly.fr3");
        QVERIFY(WriteFileBytes(path, bytes));
        // The same bytes parsed directly, the reference for what saving must keep.
        const ReportTemplate original = fixtures::parseTemplate(bytes);
        TfrmDesigner w(someFields(), someData());
        QVERIFY(openShown(w, path));
        auto* warnings = Child<QLabel>(&w, "lblWarnings");
        QVERIFY(warnings->isVisible());
        // The warnings label reports the one object the reader could not interpret.
        QVERIFY2(warnings->text().contains(QStringLiteral("1 个")), qPrintable(warnings->text()));
        SaveScreenshot(&w, "designer-unknown-object");
        const ObjectRef rich = objectNamed(w.document()->page(), "Rich1");
        // The unknown object can still be moved: 300 + 10 = 310.
        w.document()->moveObjects({rich}, {10, 0});
        QVERIFY(w.save());
        ReportTemplate saved;
        QString errors;
        QVERIFY(fixtures::readTemplateFile(path, &saved, &errors));
        // Read back, the object keeps its class and all its other attributes; once left is reset
        // to 300 it equals the original.
        ReportObject kept = saved.pages[0].bands[0].objects[rich.index];
        QCOMPARE(kept.className, QStringLiteral("TfrxRichView"));
        QCOMPARE(kept.left, 310.0);
        kept.left = 300;
        QVERIFY(kept == original.pages[0].bands[0].objects[rich.index]);
        // The object after it is also written back unchanged.
        QVERIFY(saved.pages[0].bands[0].objects[rich.index + 1] ==
                original.pages[0].bands[0].objects[rich.index + 1]);
    }

    // "修改" on a template that is not there: a new A4 report saved under its name.
    void missingFileStartsANewReport()
    {
        const QString path = m_files.filePath("新模板.fr3");
        TfrmDesigner w(someFields(), someData());
        // A path with no file behind it opens as a new A4 report, without creating the file.
        QVERIFY(w.openFile(path));
        QCOMPARE(w.document()->page().paperWidth, 210.0);
        QVERIFY(!QFile::exists(path));
        // Inserting the fixture's first object gives save something to write.
        w.document()->insertObject(
            0, fixtures::parseTemplate(fixtures::DesignTemplate).pages[0].bands[0].objects[0]);
        QVERIFY(w.save());
        QVERIFY(QFile::exists(path));
        QVERIFY(!QFile::exists(path + ".bak")); // nothing was there to keep
    }

    // A file that is not a template is refused with its reason; nothing opens.
    void unreadableFileIsRefused()
    {
        const QString path = m_files.filePath("broken.fr3");
        // A template whose elements are opened but never closed.
        QVERIFY(WriteFileBytes(path, "<TfrxReport><TfrxReportPage>"));
        TfrmDesigner w(someFields(), someData());
        QVERIFY(!w.openFile(path));
        // Opening fails, and an error message says why.
        QVERIFY(m_work.messages().texts(MessageKind::Error).value(0).contains(QStringLiteral("无法打开")));
    }

    // The preview shows the designer's template laid out with its data.
    void previewFromTheDesigner()
    {
        const QString path = copyShipped("三联套打.fr3");
        TfrmDesigner w(someFields(), someData());
        QVERIFY(w.openFile(path));
        int pages = -1;
        // The preview is modal, so its handling is queued first: it reads the page count, saves a
        // screenshot and closes the dialog.
        QTimer::singleShot(0, [&pages] {
            auto* preview = qobject_cast<report::TfrmPreview*>(QApplication::activeModalWidget());
            if (!preview)
                return;
            pages = preview->pageCount();
            SaveScreenshot(preview, "designer-preview");
            preview->reject();
        });
        act(&w, "actPreview")->trigger();
        // pages stays −1 if no preview appeared.
        QCOMPARE(pages, 1);
    }

    // Leaving with changes: saving closes; two No's keep the designer open;
    // No then Yes throws the changes away.
    void closingWithChanges()
    {
        const QString path = writeDesignTemplate("close.fr3");
        TfrmDesigner w(someFields(), someData());
        QVERIFY(w.openFile(path));
        w.show();
        w.document()->nudgeObjects({{0, 0}}, {5, 0});
        // Confirm answers in order: No to saving, then Yes to throwing the changes away.
        QList<bool> answers{false, true};
        // Replaces the presenter for this test: only confirm questions take an answer from the
        // list, in order, and everything else gets false.
        SetMessagePresenter([&answers](MessageKind kind, const QString&, const QString&) {
            return kind == MessageKind::Confirm && !answers.isEmpty() && answers.takeFirst();
        });
        act(&w, "actClose")->trigger();
        QVERIFY(!w.isVisible());
        // The file is unchanged because the nudge was thrown away.
        QCOMPARE(FileBytes(path), QByteArray(fixtures::DesignTemplate));

        w.show();
        // Yes to the first question saves and then closes.
        answers = {true};
        act(&w, "actClose")->trigger();
        QVERIFY(!w.isVisible());
        QVERIFY(FileBytes(path) != QByteArray(fixtures::DesignTemplate));
        // Clears the presenter set above.
        SetMessagePresenter({});
    }

    // A click selects what is seen on top. The void mark placed on the page
    // of both shipped templates prints beneath the bands: it is chosen only
    // where nothing else is, and a rubber band drawn across it catches what
    // lies in the bands, the mark only when it holds it whole.
    void clickSelectsWhatIsOnTop_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QPointF>("gapMm"); // from the margin corner: between two bands, inside the mark
        // gapMm is measured from the top-left margin corner, to a point between two bands and
        // inside the mark.
        QTest::newRow("A4 receipt") << "A4收据.fr3" << QPointF(100, 58);
        QTest::newRow("three-part boxed form") << "三联套打.fr3" << QPointF(100, 26);
    }
    void clickSelectsWhatIsOnTop()
    {
        QFETCH(QString, file);
        QFETCH(QPointF, gapMm);
        const QString path = copyShipped(file.toUtf8().constData());
        TfrmDesigner w(someFields(), someData());
        QVERIFY(openShown(w, path));
        DesignCanvas* canvas = w.canvas();
        // Pending events are handled before the page is fitted to the viewport.
        QCoreApplication::processEvents();
        canvas->zoomToPage();
        DesignDocument* doc = w.document();
        QWidget* view = canvas->viewport();
        const ObjectRef title = objectNamed(doc->page(), "Memo1");
        QVERIFY(title.index >= 0);
        QVERIFY(doc->object(title)->text.contains(QStringLiteral("Title")));
        // The mark is the page's first own object, outside every band.
        const ObjectRef mark{ObjectRef::NoBand, 0};
        QVERIFY(doc->object(mark));
        QCOMPARE(doc->object(mark)->name, QStringLiteral("VoidMark"));
        // The mark covers the title's centre, so the click on the title tests which of the two is
        // on top.
        QVERIFY(canvas->objectRect(mark).contains(canvas->objectRect(title).center()));

        QTest::mouseClick(view, Qt::LeftButton, {}, viewPoint(canvas, canvas->objectRect(title).center()));
        QCOMPARE(doc->selection(), QList<ObjectRef>{title});

        const ReportPage& page = doc->page();
        // Margin plus offset in millimetres, converted to page pixels.
        const QPointF gap(toPx(page.leftMargin + gapMm.x()), toPx(page.topMargin + gapMm.y()));
        QVERIFY(canvas->objectRect(mark).contains(gap));
        QTest::mouseClick(view, Qt::LeftButton, {}, viewPoint(canvas, gap));
        // Where no band object is, the click reaches the mark beneath.
        QCOMPARE(doc->selection(), QList<ObjectRef>{mark});
        SaveScreenshot(&w, QStringLiteral("designer-void-mark-chosen"));

        // Nothing chosen, then a band from the gap over the title.
        const QPointF below(toPx(page.paperWidth / 2), toPx(page.paperHeight) - 2);
        QTest::mouseClick(view, Qt::LeftButton, {}, viewPoint(canvas, below));
        QVERIFY(doc->selection().isEmpty());
        const QRectF t = canvas->objectRect(title);
        // This rubber band starts inside the mark and ends on the title. It catches the title but
        // not the mark, which it does not enclose.
        QTest::mousePress(view, Qt::LeftButton, {}, viewPoint(canvas, gap));
        QTest::mouseMove(view, viewPoint(canvas, (gap + t.center()) / 2));
        QTest::mouseRelease(view, Qt::LeftButton, {}, viewPoint(canvas, t.center()));
        QVERIFY2(doc->selection().contains(title), qPrintable(QString::number(doc->selection().size())));
        QVERIFY(!doc->selection().contains(mark));
        QCOMPARE(doc->undoStack()->count(), 0); // nothing moved

        // A band around the whole page holds the mark too.
        QTest::mouseClick(view, Qt::LeftButton, {}, viewPoint(canvas, below));
        // 1 px inside the paper's corners, so the band encloses everything on the page.
        const QPointF corner(toPx(page.paperWidth) - 1, toPx(page.paperHeight) - 1);
        QTest::mousePress(view, Qt::LeftButton, {}, viewPoint(canvas, QPointF(1, 1)));
        QTest::mouseMove(view, viewPoint(canvas, corner / 2));
        QTest::mouseRelease(view, Qt::LeftButton, {}, viewPoint(canvas, corner));
        QVERIFY(doc->selection().contains(mark));

        // The title sent to the back of its band is still the title a click finds.
        doc->setSelection({title});
        // Sending the title to the back puts it at index 0 of its band.
        act(&w, "actSendToBack")->trigger();
        const ObjectRef back{title.band, 0};
        QCOMPARE(doc->object(back)->name, QStringLiteral("Memo1"));
        doc->setSelection({});
        // Even at the back of its band, the title is found above the mark by a click at its
        // centre.
        QTest::mouseClick(view, Qt::LeftButton, {}, viewPoint(canvas, canvas->objectRect(back).center()));
        QCOMPARE(doc->selection(), QList<ObjectRef>{back});
        // Bringing it to the front moves it to the last index of its band.
        act(&w, "actBringToFront")->trigger();
        QCOMPARE(doc->object({title.band, int(page.bands[title.band].objects.size()) - 1})->name,
                 QStringLiteral("Memo1"));
    }

    // Every object can be reached by name, also one that lies under others:
    // from the object list, and with Tab on the canvas.
    void everyObjectReachedByName()
    {
        const QString path = copyShipped("A4收据.fr3");
        TfrmDesigner w(someFields(), someData());
        QVERIFY(openShown(w, path));
        DesignDocument* doc = w.document();
        const ReportPage& page = doc->page();
        auto* list = Child<QComboBox>(&w, "cbbObjects");
        // Counts every object on the page and in the bands; the list holds one entry beyond the
        // bands and objects.
        int objects = int(page.objects.size());
        for (const ReportBand& b : page.bands)
            objects += int(b.objects.size());
        QCOMPARE(list->count(), 1 + int(page.bands.size()) + objects);

        const ObjectRef mark{ObjectRef::NoBand, 0};
        // MatchContains, since entries show more than the bare name; the mark's entry lies after
        // index 0.
        const int markEntry = list->findText(QStringLiteral("VoidMark"), Qt::MatchContains);
        QVERIFY(markEntry > 0);
        list->setCurrentIndex(markEntry);
        // Emitted by hand because setCurrentIndex does not emit activated.
        emit list->activated(markEntry);
        QCOMPARE(doc->selection(), QList<ObjectRef>{mark});
        const int master = bandNamed(page, QStringLiteral("MasterData1"));
        const int bandEntry = list->findText(QStringLiteral("MasterData1"), Qt::MatchContains);
        list->setCurrentIndex(bandEntry);
        emit list->activated(bandEntry);
        // Choosing a band entry makes that band current and selects no object.
        QVERIFY(doc->selection().isEmpty());
        QCOMPARE(doc->currentBand(), master);

        // Tab goes on in the list's order, Shift+Tab back; the list follows.
        doc->setSelection({mark});
        w.canvas()->setFocus();
        // From the mark, Tab goes to {0, 0}, the next entry in the list's order, and Backtab
        // (Shift+Tab) returns. The list follows each time, and the canvas keeps focus instead of
        // passing it to another widget.
        QTest::keyClick(w.canvas(), Qt::Key_Tab);
        QCOMPARE(doc->selection(), QList<ObjectRef>({{0, 0}}));
        QVERIFY(list->currentText().contains(doc->object({0, 0})->name));
        QTest::keyClick(w.canvas(), Qt::Key_Backtab);
        QCOMPARE(doc->selection(), QList<ObjectRef>{mark});
        QVERIFY(list->currentText().contains(QStringLiteral("VoidMark")));
        QVERIFY(w.canvas()->hasFocus());
    }

    // Enter in a field of the property panel applies what was typed, and
    // nothing else happens (no dialog opens, the designer stays).
    void enterAppliesTheFieldOnly_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("name") << "edtName"
                              << "Heading";
        QTest::newRow("left") << "edtLeft"
                              << "25";
        QTest::newRow("font size") << "edtFontSize"
                                   << "14";
        // The rotation field is an editable combo box, so the keys go to its line edit.
        QTest::newRow("rotation") << "cbbRotation"
                                  << "45";
    }
    void enterAppliesTheFieldOnly()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        const QString path = writeDesignTemplate("enter.fr3");
        TfrmDesigner w(someFields(), someData());
        QVERIFY(openShown(w, path));
        DesignDocument* doc = w.document();
        doc->setSelection({{0, 0}});
        const ReportObject before = *doc->object({0, 0});
        // Widget names are plain ASCII, so toLatin1 keeps them intact.
        auto* widget = Child<QWidget>(&w, field.toLatin1().constData());
        QVERIFY(widget->isVisible());
        auto* combo = qobject_cast<QComboBox*>(widget);
        QWidget* input = combo ? combo->lineEdit() : widget;
        QVERIFY(input);
        input->setFocus();
        // Ctrl+A selects the current text so the typed value replaces it.
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(input, typed);
        QStringList opened;
        // Any modal dialog that Enter might open is recorded and closed, so the test cannot hang
        // on it.
        QTimer::singleShot(0, [&opened] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened << QString::fromLatin1(dialog->metaObject()->className());
                dialog->reject();
            }
        });
        QTest::keyClick(input, Qt::Key_Return);
        // Lets the queued lambda run even when no dialog opened.
        QCoreApplication::processEvents();
        QVERIFY2(opened.isEmpty(), qPrintable(opened.join(QLatin1Char(' '))));
        QVERIFY(w.isVisible());
        QVERIFY(!(*doc->object({0, 0}) == before));
        // The edit is applied as a single step.
        QCOMPARE(doc->undoStack()->count(), 1);
    }

    // The rotation box shows the angle an object has, whatever it is, and
    // takes any angle typed; what is no angle changes nothing.
    void rotationBoxTakesAnyAngle_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rotation");
        // Angles are brought into 0 to 359 (−30 becomes 330, 400 becomes 40), and text with no
        // number leaves the title's 0.
        QTest::newRow("45") << "45" << 45;
        QTest::newRow("with the degree sign") << "135°" << 135;
        QTest::newRow("negative") << "-30" << 330;
        QTest::newRow("beyond a turn") << "400" << 40;
        QTest::newRow("a quarter turn") << "270" << 270;
        QTest::newRow("no angle") << "abc" << 0;
    }
    void rotationBoxTakesAnyAngle()
    {
        QFETCH(QString, typed);
        QFETCH(int, rotation);
        const QString path = copyShipped("A4收据.fr3");
        TfrmDesigner w(someFields(), someData());
        QVERIFY(openShown(w, path));
        DesignDocument* doc = w.document();
        auto* box = Child<QComboBox>(&w, "cbbRotation");
        const ObjectRef mark{ObjectRef::NoBand, 0};
        // The shipped template's mark is rotated 30°, shown in the box with a degree sign.
        QCOMPARE(doc->object(mark)->rotation, 30);
        doc->setSelection({mark});
        QCOMPARE(box->currentText(), QStringLiteral("30°"));
        const ObjectRef title = objectNamed(doc->page(), "Memo1");
        doc->setSelection({title});
        // Selecting the title updates the box to its 0°.
        QCOMPARE(box->currentText(), QStringLiteral("0°"));
        box->lineEdit()->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), typed);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCOMPARE(doc->object(title)->rotation, rotation);
        // The box shows the normalised angle, not what was typed.
        QCOMPARE(box->currentText(), QStringLiteral("%1°").arg(rotation));
        // The quarter turns are offered in the list.
        const int half = box->findText(QStringLiteral("180°"));
        QVERIFY(half >= 0);
        // Choosing a listed angle applies it on activated, like a typed one.
        emit box->activated(half);
        QCOMPARE(doc->object(title)->rotation, 180);
    }

    // Zooming by any way shows the zoom in the box and leaves the list's
    // entries as they are; a zoom can be typed.
    void zoomListKeepsItsEntries()
    {
        const QString path = writeDesignTemplate("zoom.fr3");
        TfrmDesigner w(someFields(), someData());
        QVERIFY(openShown(w, path));
        auto* zoom = Child<QComboBox>(&w, "cbbZoom");
        const auto entries = [zoom] {
            QStringList out;
            for (int i = 0; i < zoom->count(); ++i)
                out << zoom->itemText(i);
            return out;
        };
        const QStringList all{"50%", "75%", "100%", "150%", "200%", "300%", "400%", "适合宽度", "整页"};
        // Retries until the entries match or QTRY_COMPARE's timeout passes.
        QTRY_COMPARE(entries(), all);
        act(&w, "actZoomIn")->trigger();
        act(&w, "actZoomIn")->trigger();
        QCOMPARE(entries(), all);
        // After two zoom-ins the box shows the rounded percentage even if no entry has it, and no
        // entry is added.
        QCOMPARE(zoom->currentText(), QStringLiteral("%1%").arg(qRound(w.canvas()->zoom() * 100)));
        const int hundred = zoom->findText(QStringLiteral("100%"));
        emit zoom->activated(hundred);
        QCOMPARE(w.canvas()->zoom(), 1.0);
        QCOMPARE(zoom->currentText(), QStringLiteral("100%"));
        emit zoom->activated(zoom->findText(QStringLiteral("整页")));
        QCOMPARE(entries(), all);
        // Typed as 120 without a percent sign and applied on editingFinished, giving zoom 1.2.
        zoom->lineEdit()->setText(QStringLiteral("120"));
        emit zoom->lineEdit()->editingFinished();
        QCOMPARE(w.canvas()->zoom(), 1.2);
        QCOMPARE(zoom->currentText(), QStringLiteral("120%"));
        QCOMPARE(entries(), all);
    }

    // An object dropped or placed near the edge of a band lies wholly in
    // the band, on the paper.
    void newObjectsStayOnThePage_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QPointF>("fromCorner"); // mm from the band's lower right corner
        // The targets lie inside the band but closer to its edges than a new object's size, so the
        // object must be moved back into the band.
        QTest::newRow("field dropped at the right edge") << true << QPointF(-1, -6);
        QTest::newRow("field dropped at the lower right corner") << true << QPointF(-0.5, -0.5);
        QTest::newRow("text placed at the right edge") << false << QPointF(-1, -6);
    }
    void newObjectsStayOnThePage()
    {
        QFETCH(bool, dropped);
        QFETCH(QPointF, fromCorner);
        const QString path = copyShipped("A4收据.fr3");
        TfrmDesigner w(someFields(), someData());
        QVERIFY(openShown(w, path));
        DesignCanvas* canvas = w.canvas();
        const int master = bandNamed(w.document()->page(), "MasterData1");
        const QRectF band = canvas->bandRect(master);
        // bandRect is in page pixels, so the millimetre offset is converted first.
        const QPointF target = band.bottomRight() + QPointF(toPx(fromCorner.x()), toPx(fromCorner.y()));
        const int before = int(w.document()->page().bands[master].objects.size());
        if (dropped) {
            auto* tree = Child<FieldTree>(&w, "tvFields");
            const QList<QTreeWidgetItem*> found =
                tree->findItems("SubTotal", Qt::MatchExactly | Qt::MatchRecursive);
            QCOMPARE(found.size(), 1);
            std::unique_ptr<QMimeData> data(tree->model()->mimeData({tree->indexFromItem(found.first())}));
            dropOn(canvas, data.get(), viewPoint(canvas, target));
        } else {
            act(&w, "actInsertText")->trigger();
            QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, viewPoint(canvas, target));
        }
        const ReportBand& after = w.document()->page().bands[master];
        QCOMPARE(after.objects.size(), before + 1);
        const ReportObject& o = after.objects.last();
        // left and top are relative to the band; the object must fit within the band's width and
        // height, allowing 1e-6 for rounding.
        QVERIFY2(o.left >= 0 && o.left + o.width <= band.width() + 1e-6,
                 qPrintable(QStringLiteral("%1 + %2 > %3").arg(o.left).arg(o.width).arg(band.width())));
        QVERIFY2(o.top >= 0 && o.top + o.height <= band.height() + 1e-6,
                 qPrintable(QStringLiteral("%1 + %2 > %3").arg(o.top).arg(o.height).arg(band.height())));
        const QRectF paper(0, 0, toPx(w.document()->page().paperWidth), toPx(w.document()->page().paperHeight));
        // Its rectangle on the canvas must also lie on the paper.
        QVERIFY(paper.contains(canvas->objectRect({master, before})));
    }

    // Saving a read-only template elsewhere moves the designer to the file
    // written: the title and the next "保存" name it, even when the first
    // choice was the read-only file itself.
    void saveAsMovesToTheFileWritten()
    {
        const QString locked = writeDesignTemplate("locked.fr3");
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        TfrmDesigner w(someFields(), someData());
        QVERIFY(w.openFile(locked));
        w.document()->nudgeObjects({{0, 0}}, {5, 0});
        const QString copy = m_files.filePath("copy.fr3");
        // The first answer names the read-only file again, which the designer refuses before
        // asking once more; the second answer is the one saved to.
        m_work.messages().fileAnswers = {locked, copy};
        QVERIFY(w.save());
        QCOMPARE(FileBytes(locked), QByteArray(fixtures::DesignTemplate));
        // The designer now names the copy, and the title drops the read-only mark.
        QCOMPARE(w.fileName(), QFileInfo(copy).absoluteFilePath());
        QVERIFY2(w.windowTitle().contains(QStringLiteral("copy.fr3")) &&
                     !w.windowTitle().contains(QStringLiteral("只读")),
                 qPrintable(w.windowTitle()));

        // Cleared so the next save can be checked to show no message at all.
        m_work.messages().clear();
        w.document()->nudgeObjects({{0, 0}}, {5, 0});
        act(&w, "actSave")->trigger();
        // A plain save now writes to the copy without asking anything.
        QVERIFY2(m_work.messages().isEmpty(), qPrintable(m_work.messages().messages.value(0).text));
        ReportTemplate saved;
        QString errors;
        QVERIFY(fixtures::readTemplateFile(copy, &saved, &errors));
        // 10 + 5 + 5 = 20: both nudges reached the copy, none the locked file.
        QCOMPARE(saved.pages[0].bands[0].objects[0].left, 20.0);
        QCOMPARE(FileBytes(locked), QByteArray(fixtures::DesignTemplate));

        const QString third = m_files.filePath("third.fr3");
        m_work.messages().fileAnswers = {third};
        // Save As asks again and moves the designer to the third file.
        act(&w, "actSaveAs")->trigger();
        QCOMPARE(w.fileName(), QFileInfo(third).absoluteFilePath());
        QVERIFY(w.windowTitle().contains(QStringLiteral("third.fr3")));
        QVERIFY(QFile::exists(third));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner);
    }

    // What the designer computes is saved as a template carries it, without
    // the last bits of floating-point arithmetic.
    void savedNumbersAreRounded()
    {
        const QString path = writeDesignTemplate("numbers.fr3");
        TfrmDesigner w(someFields(), someData());
        QVERIFY(openShown(w, path));
        DesignDocument* doc = w.document();
        doc->setSelection({{0, 0}});
        // 146.2 mm in pixels is a long decimal; the file must hold it to six places as
        // Left="552.567286".
        Child<QDoubleSpinBox>(&w, "edtLeft")->setValue(146.2);
        // Twenty-five nudges of 0.1 and 0.3 mm accumulate floating-point error, which must not
        // reach the file.
        for (int i = 0; i < 25; ++i)
            doc->nudgeObjects({{0, 1}}, {toPx(0.1), toPx(0.3)});
        doc->resizeObjects({{0, 2}}, {toPx(12.7), 0});
        QVERIFY(w.save());
        const QString text = QString::fromUtf8(FileBytes(path));
        QVERIFY2(text.contains(QStringLiteral("Left=\"552.567286\"")), qPrintable(text));
        // Any attribute value with seven or more decimals counts as leftover arithmetic.
        const QRegularExpression noise(QStringLiteral("=\"-?\\d+\\.\\d{7,}\""));
        QVERIFY2(!noise.match(text).hasMatch(), qPrintable(noise.match(text).captured()));
    }

    // Closing the designer: the document goes with it, and nothing of the
    // window runs once its destruction has begun.
    void closingHearsNothingOfTheDocument()
    {
        // Reports its destruction through a flag, so the connected lambda can tell signals emitted
        // once destruction has begun.
        struct Closing : TfrmDesigner
        {
            using TfrmDesigner::TfrmDesigner;
            bool* gone = nullptr;
            // Runs before TfrmDesigner's own destructor, so the flag is already set while the base
            // class tears down the window and its document.
            ~Closing() override { *gone = true; }
        };
        const QString path = writeDesignTemplate("closing.fr3");
        bool gone = false;
        int heard = 0;
        {
            Closing w(someFields(), someData());
            w.gone = &gone;
            QVERIFY(w.openFile(path));
            w.document()->nudgeObjects({{0, 0}}, {5, 0}); // the history is not at its saved state
            // Any title change heard after the flag is set would show the window reacting to its
            // document during destruction.
            QObject::connect(&w, &QWidget::windowTitleChanged, [&] {
                if (gone)
                    ++heard;
            });
        }
        QVERIFY(gone);
        QCOMPARE(heard, 0);
    }

private:
    /// The small template of the fixtures, as a file of its own.
    QString writeDesignTemplate(const QString& name)
    {
        const QString path = m_files.filePath(name);
        // An empty path when the write fails, which makes the following openFile fail.
        return WriteFileBytes(path, fixtures::DesignTemplate) ? path : QString();
    }

    // Opens, shows and waits until the window is exposed, so clicks placed by geometry hit the
    // drawn canvas; false if opening or exposure fails.
    static bool openShown(TfrmDesigner& w, const QString& path)
    {
        if (!w.openFile(path))
            return false;
        w.show();
        return QTest::qWaitForWindowExposed(&w);
    }

    // Removes any earlier copy first, because QFile::copy does not overwrite; the copy is then
    // made owner read-write so tests can save over it.
    QString copyShipped(const char* name)
    {
        const QString target = m_files.filePath(QString::fromUtf8(name));
        QFile::remove(target);
        if (!QFile::copy(kShipped + QString::fromUtf8(name), target))
            return {};
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    // Started and stopped around every test; its messages() records what was shown and holds
    // queued answers to file and confirm questions.
    WindowWorkspace m_work;
    // Holds every file the tests write; it is removed when the test object is destroyed.
    QTemporaryDir m_files;
};

// Generates main() with a full application object, which the widget tests need.
QTEST_MAIN(TestDesignerFrm)
#include "tst_designerfrm.moc"
