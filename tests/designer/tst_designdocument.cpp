/*
 * Checks DesignDocument's editing commands against the small fixture template. Each row of the
 * commandAndItsUndo table pairs one command with a check that compares the first page before and
 * after it. The shared test then requires exactly one undo step, the modified flag, at least one
 * changed signal, an exact restore on undo and the same result on redo. Further tests cover
 * merging repeated nudges and typed edits into one step, how the selection follows reordering and
 * deletion, that out-of-range references and foreign paste data leave the history empty, and the
 * defaults of a new report.
 */
#include "DesignerFixtures.h"

#include "report/DelphiStream.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace designer;
using namespace report;

namespace {

// References into the fixture's first page, as band index and index within the band; NoBand
// addresses objects that belong to the page itself rather than to a band. The checks below imply
// Memo1 at left 10, top 10, 100 × 20; Memo2 at left 50, top 40, 80 × 30; Line1 300 wide; Memo3
// alone in band 1 at top 5; Memo4 at left 600.
const ObjectRef Memo1{0, 0}, Memo2{0, 1}, Line1{0, 2}, Memo3{1, 0}, Memo4{ObjectRef::NoBand, 0};

/// One command of the designer and what it must have done.
struct Case
{
    // Applies exactly one command; commandAndItsUndo fails unless it leaves exactly one entry on
    // the undo stack.
    std::function<void(DesignDocument&)> run;
    /// Says what is wrong with @p after (the page after the command), or nothing.
    std::function<QString(const ReportPage& before, const ReportPage& after, const DesignDocument& doc)>
        check;
};

// Picks the referenced object from the page's own list or from a band. There is no bounds check,
// so it is only called with references that exist in the fixture.
const ReportObject& at(const ReportPage& p, const ObjectRef& r)
{
    return r.band == ObjectRef::NoBand ? p.objects[r.index] : p.bands[r.band].objects[r.index];
}

// Turns a passing condition into an empty string and a failing one into the message, matching the
// check convention where empty means correct.
QString expect(bool ok, const QString& what)
{
    return ok ? QString() : what;
}

// Object names in list order, so order-sensitive results (front and back, paste numbering) are
// compared as whole lists.
QStringList names(const QList<ReportObject>& objects)
{
    QStringList out;
    for (const ReportObject& o : objects)
        out << o.name;
    return out;
}

// Encodes a 20 × 10 blue image as PNG in memory. The background case calls it twice and compares
// the results, so it relies on the same image always encoding to the same bytes.
QByteArray pngFile()
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return b.data();
}

// An unnamed 80 × 20 memo at the given position; insertObject is expected to supply its name and
// class name.
ReportObject memo(double left, double top, const QString& text)
{
    ReportObject o;
    o.kind = ObjectKind::Memo;
    o.left = left;
    o.top = top;
    o.width = 80;
    o.height = 20;
    o.text = text;
    return o;
}

} // namespace

// Registers Case with the meta-type system so QTest can store it in a data table and QFETCH can
// read it back.
Q_DECLARE_METATYPE(Case)

class TestDesignDocument : public QObject
{
    Q_OBJECT
private slots:
    void commandAndItsUndo_data();
    void commandAndItsUndo();
    void consecutiveEditsAreOneStep();
    void selectionFollowsTheObjects();
    void badReferencesChangeNothing();
    void pasteRefusesWhatIsNotACopy();
    void newReport();
};

void TestDesignDocument::commandAndItsUndo_data()
{
    QTest::addColumn<Case>("c");
    // Each row is copied into the table, so the lambdas capture nothing from this function.
    const auto add = [](const char* name, Case c) { QTest::newRow(name) << c; };

    // Moves a band object and a page object together. Memo2 is not in the list and must compare
    // equal before and after.
    add("move by a delta", {[](DesignDocument& d) {
                                d.moveObjects({Memo1, Memo4}, {5, -3});
                            },
                            [](const ReportPage& b, const ReportPage& a, const DesignDocument&) {
                                // Memo4 starts at 600, so the +5 delta gives 605.
                                return expect(at(a, Memo1).left == at(b, Memo1).left + 5 &&
                                                  at(a, Memo1).top == at(b, Memo1).top - 3 &&
                                                  at(a, Memo4).left == 605 && at(a, Memo2) == at(b, Memo2),
                                              "moved wrongly");
                            }});
    add("drag into another band",
        {[](DesignDocument& d) {
             // The third argument allows reparenting. Memo2 leaves band 0 and becomes the last
             // object of band 1, with its top recomputed relative to that band. The selection
             // follows it to {1, 1}.
             d.moveObjects({Memo2}, {0, 100}, true);
         },
         [](const ReportPage& b, const ReportPage& a, const DesignDocument& d) {
             // 20 + 40 + 100 = 160 from the margin: inside the master band (140 … 170).
             const ReportObject& moved = a.bands[1].objects.last();
             return expect(a.bands[0].objects.size() == 2 && moved.name == "Memo2" && moved.top == 20 &&
                               moved.left == 50 && d.selection() == QList<ObjectRef>{{1, 1}} &&
                               names(b.bands[1].objects) == QStringList{"Memo3"},
                           "not moved into the master band");
         }});
    add("resize to a rectangle",
        {[](DesignDocument& d) {
             // All four values are replaced at once, regardless of the previous geometry.
             d.setObjectRect(Memo1, {1, 2, 3, 4});
         },
         [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
             const ReportObject& o = at(a, Memo1);
             return expect(o.left == 1 && o.top == 2 && o.width == 3 && o.height == 4, "wrong rectangle");
         }});
    add("grow, a line keeps its zero height",
        {[](DesignDocument& d) {
             // The delta is added to width and height: Memo1 grows from 100 × 20 to 110 × 25.
             // Line1 gains only width, since a line's height stays 0.
             d.resizeObjects({Memo1, Line1}, {10, 5});
         },
         [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
             return expect(at(a, Memo1).width == 110 && at(a, Memo1).height == 25 &&
                               at(a, Line1).width == 310 && at(a, Line1).height == 0,
                           "wrong sizes");
         }});
    add("align left with the first", {[](DesignDocument& d) {
                                          // The first reference is the anchor. Memo1 is at left
                                          // 10, so Memo2 and Memo3 (Memo3 is in another band) both
                                          // move to 10.
                                          d.alignObjects({Memo1, Memo2, Memo3}, AlignMode::Left);
                                      },
                                      [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
                                          return expect(at(a, Memo2).left == 10 && at(a, Memo3).left == 10,
                                                        "not aligned");
                                      }});
    add("align right", {[](DesignDocument& d) {
                            // Memo1's right edge is 10 + 100 = 110, so the 80-wide Memo2 moves to
                            // left 30.
                            d.alignObjects({Memo1, Memo2}, AlignMode::Right);
                        },
                        [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
                            return expect(at(a, Memo2).left == 30, "right edges differ");
                        }});
    add("align tops across bands", {[](DesignDocument& d) {
                                        // Memo3 is listed first and so is the anchor; tops are
                                        // compared in page coordinates, not within each band.
                                        d.alignObjects({Memo3, Memo1}, AlignMode::Top);
                                    },
                                    [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
                                        // Memo3's top is 140 + 5 from the margin; in the title band that is
                                        // 125.
                                        return expect(at(a, Memo1).top == 125, "tops differ");
                                    }});
    add("align bottoms", {[](DesignDocument& d) {
                              // Memo2 is the anchor. Its bottom is 40 + 30 = 70, so the 20-high
                              // Memo1 moves to top 50.
                              d.alignObjects({Memo2, Memo1}, AlignMode::Bottom);
                          },
                          [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
                              return expect(at(a, Memo1).top == 50, "bottoms differ");
                          }});
    add("centre horizontally", {[](DesignDocument& d) {
                                    // Memo1's centre is 10 + 100 / 2 = 60, so the 80-wide Memo2
                                    // gets left 60 − 40 = 20.
                                    d.alignObjects({Memo1, Memo2}, AlignMode::HCenter);
                                },
                                [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
                                    return expect(at(a, Memo2).left == 20, "centres differ");
                                }});
    add("centre vertically", {[](DesignDocument& d) {
                                  // Memo1's middle is 10 + 20 / 2 = 20, so the 30-high Memo2 gets
                                  // top 20 − 15 = 5.
                                  d.alignObjects({Memo1, Memo2}, AlignMode::VCenter);
                              },
                              [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
                                  return expect(at(a, Memo2).top == 5, "middles differ");
                              }});
    add("same size", {[](DesignDocument& d) {
                          // Memo2, listed first, is the model at 80 × 30; Memo1 and Memo3 take
                          // both dimensions even though Memo3 is in another band.
                          d.sameSize({Memo2, Memo1, Memo3}, SizeMode::Both);
                      },
                      [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
                          return expect(at(a, Memo1).width == 80 && at(a, Memo1).height == 30 &&
                                            at(a, Memo3).width == 80 && at(a, Memo3).height == 30,
                                        "sizes differ");
                      }});
    add("same width", {[](DesignDocument& d) {
                           // Only the width is copied, so Memo1 keeps its height of 20.
                           d.sameSize({Memo2, Memo1}, SizeMode::Width);
                       },
                       [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
                           return expect(at(a, Memo1).width == 80 && at(a, Memo1).height == 20, "wrong size");
                       }});
    add("bring to front",
        {[](DesignDocument& d) { d.bringToFront({Memo1}); },
         [](const ReportPage&, const ReportPage& a, const DesignDocument& d) {
             return expect(names(a.bands[0].objects) == QStringList{"Memo2", "Line1", "Memo1"} &&
                               d.selection() == QList<ObjectRef>{{0, 2}},
                           "wrong order");
         }});
    add("send to back",
        {[](DesignDocument& d) { d.sendToBack({Line1}); },
         [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
             return expect(names(a.bands[0].objects) == QStringList{"Line1", "Memo1", "Memo2"},
                           "wrong order");
         }});
    add("delete", {[](DesignDocument& d) {
                       // Deletes from band 0, band 1 and the page's own list as one step. The
                       // selection ends up empty because none of the deleted references would
                       // still be valid.
                       d.deleteObjects({Memo1, Memo3, Memo4});
                   },
                   [](const ReportPage&, const ReportPage& a, const DesignDocument& d) {
                       return expect(names(a.bands[0].objects) == QStringList{"Memo2", "Line1"} &&
                                         a.bands[1].objects.isEmpty() && a.objects.isEmpty() &&
                                         d.selection().isEmpty(),
                                     "not deleted");
                   }});
    add("copy and paste into another band",
        {[](DesignDocument& d) {
             // copyObjects serialises the objects. Pasting into band 1 gives them the next free
             // names, Memo5 and Memo6, and selects both. Apart from its name, the first copy must
             // equal Memo1 exactly, which is why the name is reset before comparing.
             d.pasteObjects(d.copyObjects({Memo1, Memo2}), 1);
         },
         [](const ReportPage& b, const ReportPage& a, const DesignDocument& d) {
             const QList<ReportObject>& o = a.bands[1].objects;
             ReportObject copy = o.value(1);
             copy.name = "Memo1";
             return expect(names(o) == QStringList{"Memo3", "Memo5", "Memo6"} && copy == at(b, Memo1) &&
                               d.selection() == QList<ObjectRef>{{1, 1}, {1, 2}},
                           "not pasted as copied");
         }});
    add("paste over the copied objects moves aside",
        {[](DesignDocument& d) { d.pasteObjects(d.copyObjects({Memo1}), 0); },
         [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
             const ReportObject& copy = a.bands[0].objects.last();
             return expect(copy.left == 10 + toPx(2) && copy.top == 10 + toPx(2),
                           "pasted on top of the original");
         }});
    add("duplicate",
        {[](DesignDocument& d) {
             // Each duplicate is offset by 2 mm, like a paste onto the same spot. Memo4 at 600
             // gives a copy at 600 + toPx(2); the page's own object is named before the band
             // object.
             d.duplicateObjects({Memo1, Memo4});
         },
         [](const ReportPage&, const ReportPage& a, const DesignDocument& d) {
             // Names are given in page order: the page's own objects first.
             return expect(a.bands[0].objects.last().name == "Memo6" && a.objects.last().name == "Memo5" &&
                               a.objects.last().left == 600 + toPx(2) && d.selection().size() == 2,
                           "not duplicated");
         }});
    // Appends to band 1, names the memo after its kind with the next free number, sets the class
    // name and selects only the new object.
    add("insert names the object", {[](DesignDocument& d) { d.insertObject(1, memo(200, 2, "新")); },
                                    [](const ReportPage&, const ReportPage& a, const DesignDocument& d) {
                                        const ReportObject& o = a.bands[1].objects.last();
                                        return expect(o.name == "Memo5" && o.className == "TfrxMemoView" &&
                                                          o.text == "新" &&
                                                          d.selection() == QList<ObjectRef>{{1, 1}},
                                                      "not inserted");
                                    }});
    add("change properties of several", {[](DesignDocument& d) {
                                             // One edit function is applied to every listed object
                                             // under one named step; Memo3 is not listed and keeps
                                             // style 0.
                                             d.changeObjects({Memo1, Memo2}, "字体", [](ReportObject& o) {
                                                 o.font.style = 1;
                                                 o.parentFont = false;
                                             });
                                         },
                                         [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
                                             return expect(at(a, Memo1).font.style == 1 &&
                                                               at(a, Memo2).font.style == 1 &&
                                                               at(a, Memo3).font.style == 0,
                                                           "fonts not changed");
                                         }});
    add("add a page header: below the title, the rest pushed down",
        {[](DesignDocument& d) { d.addBand(BandKind::PageHeader); },
         [](const ReportPage& b, const ReportPage& a, const DesignDocument& d) {
             const ReportBand& h = a.bands.last();
             return expect(h.name == "PageHeader1" && h.top == 140 && h.width == b.bands[0].width &&
                               a.bands[1].top >= h.top + h.height + BandGap && a.bands[0].top == 20 &&
                               d.currentBand() == 3,
                           "header misplaced");
         }});
    add("add a summary: above the page footer",
        {[](DesignDocument& d) { d.addBand(BandKind::ReportSummary); },
         [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
             const ReportBand& s = a.bands.last();
             return expect(s.top == 190 && a.bands[2].top >= s.top + s.height, "summary misplaced");
         }});
    add("add master data: bound to d",
        {[](DesignDocument& d) { d.addBand(BandKind::MasterData); },
         [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
             const ReportBand& m = a.bands.last();
             return expect(m.name == "MasterData2" && m.dataSetName == "d" && m.dataSet == "frxDsData",
                           "master data not bound");
         }});
    add("remove a band: the ones below close up",
        {[](DesignDocument& d) { d.removeBand(1); },
         [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
             return expect(a.bands.size() == 2 && a.bands[1].top == 140, "gap left");
         }});
    add("band height: the bands below follow",
        {[](DesignDocument& d) { d.setBandHeight(0, 130); },
         [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
             return expect(a.bands[0].height == 130 && a.bands[1].top == 170 && a.bands[2].top == 230,
                           "bands overlap");
         }});
    add("band property", {[](DesignDocument& d) {
                              // Works like changeObjects, but on one band chosen by index.
                              d.changeBand(1, "保持在一起", [](ReportBand& b) { b.keepTogether = true; });
                          },
                          [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
                              return expect(a.bands[1].keepTogether, "not kept together");
                          }});
    add("margins: the bands take the new width",
        {[](DesignDocument& d) { d.changePage("页边距", [](ReportPage& p) { p.leftMargin = 20; }); },
         [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
             return expect(a.leftMargin == 20 && std::abs(a.bands[0].width - toPx(180)) < 0.001,
                           "band width kept");
         }});
    add("background picture: shown, not printed",
        {[](DesignDocument& d) {
             QString error;
             // A failing QVERIFY here only returns from this lambda, but the failure is still
             // recorded for the test.
             QVERIFY(d.setBackPicture(pngFile(), &error));
         },
         [](const ReportPage&, const ReportPage& a, const DesignDocument&) {
             // The page stores the picture wrapped; imageFromPictureStream unwraps it so it can be
             // compared with the original PNG bytes.
             return expect(delphi::imageFromPictureStream(a.backPicture) == pngFile() &&
                               a.backPictureVisible && !a.backPicturePrintable,
                           "background not set");
         }});
}

// Each command changes what it should, is one step of the history, and its
// undo gives back the template exactly as it was; redo brings the change back.
void TestDesignDocument::commandAndItsUndo()
{
    QFETCH(Case, c);
    DesignDocument doc;
    // Each row starts from a freshly parsed fixture, so no row sees another's changes.
    doc.setTemplate(fixtures::parseTemplate(fixtures::DesignTemplate));
    // A full copy of the template, taken before the command, for comparing after undo.
    const ReportTemplate before = doc.report();
    // The spy is attached before the command runs so that every change notification it emits is
    // counted.
    QSignalSpy changed(&doc, &DesignDocument::changed);
    c.run(doc);
    // Exactly one step: a command that pushed several entries would need several undos.
    QCOMPARE(doc.undoStack()->count(), 1);
    QVERIFY(doc.isModified());
    QVERIFY(changed.count() >= 1);
    const ReportTemplate after = doc.report();
    // The command must change something, or the undo check below would prove nothing.
    QVERIFY(!(after == before));
    // Only the first page is passed to the check, since every command here edits page 0.
    const QString wrong = c.check(before.pages[0], after.pages[0], doc);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    doc.undoStack()->undo();
    // Undo must restore the whole template, not only page 0, and return the document to its
    // unmodified state.
    QVERIFY(doc.report() == before);
    QVERIFY(!doc.isModified());
    doc.undoStack()->redo();
    QVERIFY(doc.report() == after);
}

void TestDesignDocument::consecutiveEditsAreOneStep()
{
    DesignDocument doc;
    doc.setTemplate(fixtures::parseTemplate(fixtures::DesignTemplate));
    const ReportTemplate before = doc.report();
    // The five nudges of the same selection merge into one step, and Memo1 moves from 10 to 15.
    for (int i = 0; i < 5; ++i)
        doc.nudgeObjects({Memo1}, {1, 0});
    QCOMPARE(doc.undoStack()->count(), 1);
    QCOMPARE(doc.object(Memo1)->left, 15.0);
    doc.nudgeObjects({Memo2}, {1, 0}); // another selection: another step
    QCOMPARE(doc.undoStack()->count(), 2);
    // Typing into one property of the same objects is one step as well.
    for (const QString text : {"a", "ab", "abc"})
        doc.changeObjects({Memo1}, "文本", [&text](ReportObject& o) { o.text = text; });
    // The three text edits on the same object and property merge. The history now holds the Memo1
    // nudges, the Memo2 nudge and the text edit.
    QCOMPARE(doc.undoStack()->count(), 3);
    doc.undoStack()->undo();
    // A single undo brings back the fixture's text from before all three edits, which proves they
    // merged.
    QCOMPARE(doc.object(Memo1)->text, QStringLiteral("收据"));
    // These two undos remove the nudges.
    doc.undoStack()->undo();
    doc.undoStack()->undo();
    QVERIFY(doc.report() == before);
    // A nudge back and forth leaves nothing to undo.
    doc.nudgeObjects({Memo1}, {1, 0});
    // The opposite nudge merges with the first one, leaving no net change, so the document reports
    // no modification.
    doc.nudgeObjects({Memo1}, {-1, 0});
    QVERIFY(!doc.isModified());
}

void TestDesignDocument::selectionFollowsTheObjects()
{
    DesignDocument doc;
    doc.setTemplate(fixtures::parseTemplate(fixtures::DesignTemplate));
    // The duplicate is dropped and the list is sorted into band and index order.
    doc.setSelection({Memo2, Memo1, Memo1});
    QCOMPARE(doc.selection(), (QList<ObjectRef>{Memo1, Memo2}));
    // Reordering selects what it moved. Memo2 now sits at {0, 0}, the same reference value as the
    // constant Memo1.
    doc.sendToBack({Memo2});
    QCOMPARE(doc.selection(), QList<ObjectRef>{Memo1});
    doc.setSelection({Memo1});
    // Deleting empties the selection; the undo after it restores both the object and the
    // selection.
    doc.deleteObjects({Memo1});
    QVERIFY(doc.selection().isEmpty());
    doc.undoStack()->undo();
    QCOMPARE(doc.selection(), QList<ObjectRef>{Memo1}); // the undo gives the selection back too
    // Choosing a band clears the object selection and makes that band current.
    doc.selectBand(1);
    QVERIFY(doc.selection().isEmpty());
    QCOMPARE(doc.currentBand(), 1);
}

void TestDesignDocument::badReferencesChangeNothing()
{
    DesignDocument doc;
    doc.setTemplate(fixtures::parseTemplate(fixtures::DesignTemplate));
    // Band 7 and index 9 lie beyond the fixture, and negative values are out of range too.
    const QList<ObjectRef> bad{{7, 0}, {0, 9}, {-2, 0}, {0, -1}};
    // Each command must ignore the bad references without pushing a step.
    doc.moveObjects(bad, {1, 1});
    doc.deleteObjects(bad);
    doc.alignObjects(bad, AlignMode::Left);
    doc.sameSize(bad, SizeMode::Both);
    doc.bringToFront(bad);
    // {5, 5} is out of range as well, here with an empty rectangle.
    doc.setObjectRect({5, 5}, {});
    doc.removeBand(9);
    doc.setBandHeight(-1, 10);
    // There is no band 12, so nothing is inserted.
    doc.insertObject(12, memo(0, 0, "x"));
    // A selection made only of invalid references ends up empty.
    doc.setSelection(bad);
    QCOMPARE(doc.undoStack()->count(), 0);
    QVERIFY(doc.selection().isEmpty());
    QVERIFY(!doc.object({0, 9}));
    // Values beyond what a template can hold are held to its limits.
    doc.moveObjects({Memo1}, {1e9, -1e9});
    QCOMPARE(doc.object(Memo1)->left, 100000.0);
    QCOMPARE(doc.object(Memo1)->top, -100000.0);
    QString error;
    // Bytes that are not an image are refused, with a message written to error.
    QVERIFY(!doc.setBackPicture("not a picture", &error));
    QVERIFY(!error.isEmpty());
}

void TestDesignDocument::pasteRefusesWhatIsNotACopy()
{
    DesignDocument doc;
    doc.setTemplate(fixtures::parseTemplate(fixtures::DesignTemplate));
    // Foreign XML and a whole template are both refused; the returned value is empty.
    QVERIFY(doc.pasteObjects("<html/>", 0).isEmpty());
    QVERIFY(doc.pasteObjects(fixtures::DesignTemplate, 0).isEmpty()); // a template is not a copy
    // Copying only invalid references gives empty data.
    QVERIFY(doc.copyObjects({{0, 9}}).isEmpty());
    QCOMPARE(doc.undoStack()->count(), 0);
}

void TestDesignDocument::newReport()
{
    // designer::newReport builds a template without any document: one portrait page of 210 × 297
    // mm with 10 mm margins, two datasets, and band 1 bound to d.
    const ReportTemplate t = designer::newReport();
    QCOMPARE(t.pages.size(), 1);
    const ReportPage& p = t.pages[0];
    QCOMPARE(p.paperWidth, 210.0);
    QCOMPARE(p.paperHeight, 297.0);
    QVERIFY(!p.landscape);
    QCOMPARE(QList<double>({p.leftMargin, p.rightMargin, p.topMargin, p.bottomMargin}),
             QList<double>(4, 10.0));
    QCOMPARE(t.dataSets.size(), 2);
    QCOMPARE(p.bands[1].dataSetName, QStringLiteral("d"));
}

// Generates main(), which creates the application object and runs every private slot in order.
QTEST_MAIN(TestDesignDocument)
#include "tst_designdocument.moc"
