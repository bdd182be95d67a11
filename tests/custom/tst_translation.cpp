/*
 * Tests for ApplyTranslation, which replaces control captions in a widget tree using the
 * OldValue/NewValue rows of tb_Translate. Each test creates a TempProgramFolder, stores pairs
 * through addPair, builds a Window whose controls all show one text, runs ApplyTranslation and
 * checks the texts afterwards. Window::replaceable gathers the texts expected to change. Controls
 * left out of that list are checked one by one. CaptionList stands in for a grid view through the
 * TranslatableColumns interface, whose captions are passed to ApplyTranslation next to the widget
 * root.
 */
#include "WidgetTestSupport.h"

#include "custom/Translation.h"
#include "data/SqlHelpers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

/// A grid view stand-in: column captions only.
class CaptionList : public TranslatableColumns
{
public:
    // The column count follows the list's size, and tests read m_captions directly to see what
    // ApplyTranslation wrote back through setColumnCaption.
    explicit CaptionList(QStringList captions) : m_captions(std::move(captions)) {}
    int translatableColumnCount() const override { return static_cast<int>(m_captions.size()); }
    QString columnCaption(int c) const override { return m_captions.at(c); }
    void setColumnCaption(int c, const QString& caption) override { m_captions[c] = caption; }
    QStringList m_captions;
};

/// A window with one control of every kind, each captioned @p text.
struct Window
{
    // Owns every control below, so the raw pointers stay valid for as long as the Window lives.
    QWidget window;
    QLabel* label;
    // The caption QFormLayout creates for the row's text; it is reached through labelForField
    // because addRow returns nothing.
    QLabel* formCaption;
    QPushButton* button;
    QGroupBox* group;
    QRadioButton* radio;
    QCheckBox* check;
    QMenu* menu;
    QAction* action;
    QMenu* popup;
    QAction* popupAction;
    QTableWidget* grid;
    QTabWidget* tabs;
    // A panel inside the status bar, expected to keep its text, so it is not in replaceable.
    QLabel* statusPanel;
    // Has no text at all; only the empty-old-text test looks at it.
    QLabel* emptyLabel;

    explicit Window(const QString& text)
    {
        window.setWindowTitle(text);
        auto* form = new QFormLayout(&window);
        auto* bar = new QMenuBar(&window);
        menu = bar->addMenu(text);
        action = menu->addAction(text);
        menu->addSeparator();
        popup = new QMenu(&window);
        popupAction = popup->addAction(text);
        label = new QLabel(text, &window);
        form->addRow(text, label);
        // addRow with a string creates a QLabel, so the cast succeeds here.
        formCaption = qobject_cast<QLabel*>(form->labelForField(label));
        button = new QPushButton(text, &window);
        group = new QGroupBox(text, &window);
        radio = new QRadioButton(text, group);
        check = new QCheckBox(text, &window);
        grid = new QTableWidget(1, 2, &window);
        // The second header is a text no test pair matches; it shows that only the matching column
        // changes.
        grid->setHorizontalHeaderLabels({text, QStringLiteral("其他")});
        tabs = new QTabWidget(&window);
        // The page has no parent until addTab reparents it to the tab widget.
        tabs->addTab(new QWidget, text);
        auto* status = new QStatusBar(&window);
        statusPanel = new QLabel(text, status);
        status->addWidget(statusPanel);
        emptyLabel = new QLabel(&window);
    }

    QStringList replaceable() const
    {
        // Twelve texts, all set to the constructor's text. The status panel, the empty label and
        // header column 1 are left out on purpose.
        return {window.windowTitle(), label->text(),
                formCaption->text(),  group->title(),
                button->text(),       radio->text(),
                check->text(),        menu->title(),
                action->text(),       popupAction->text(),
                tabs->tabText(0),     grid->horizontalHeaderItem(0)->text()};
    }
};

// Appends one pair; insertion order is the order the pairs take effect in, as the orderOfPairs
// rows show.
void addPair(const QString& from, const QString& to)
{
    QVERIFY(
        ExecSql(QStringLiteral("insert into tb_Translate (OldValue, NewValue) values (?, ?)"), {from, to}));
}

} // namespace

class TestTranslation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replacesEveryListedKind()
    {
        TempProgramFolder folder;
        addPair(QStringLiteral("收据编号"), QStringLiteral("单号"));
        Window w(QStringLiteral("收据编号"));
        CaptionList view({QStringLiteral("收据编号"), QStringLiteral("收据日期")});
        // The view's first caption matches and changes; the second matches no pair and stays.
        ApplyTranslation(&w.window, {&view});
        for (const QString& text : w.replaceable())
            QCOMPARE(text, QStringLiteral("单号"));
        QCOMPARE(view.m_captions, QStringList({QStringLiteral("单号"), QStringLiteral("收据日期")}));
        // Status-bar panels show the program's state and keep their texts.
        QCOMPARE(w.statusPanel->text(), QStringLiteral("收据编号"));
        QCOMPARE(w.grid->horizontalHeaderItem(1)->text(), QStringLiteral("其他"));
    }

    void orderOfPairs_data()
    {
        // Pairs apply in stored order, each to the result of the ones before. With A→B then B→C,
        // "A" becomes "B" and then "C". With B→A then A→B, the first pair misses "A" and the
        // second gives "B".
        QTest::addColumn<QStringList>("pairs"); // from, to, from, to ...
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("result");
        QTest::newRow("cumulative A to B to C") << QStringList{"A", "B", "B", "C"} << "A"
                                                << "C";
        QTest::newRow("A to B then B to A returns to A") << QStringList{"A", "B", "B", "A"} << "A"
                                                         << "A";
        QTest::newRow("B to A then A to B ends as B") << QStringList{"B", "A", "A", "B"} << "A"
                                                      << "B";
        QTest::newRow("equal pair changes nothing") << QStringList{"A", "A"} << "A"
                                                    << "A";
        // Only a whole text matches: "收据" does not match inside "收据编号".
        QTest::newRow("whole text only") << QStringList{"收据", "X"} << "收据编号"
                                         << "收据编号";
        QTest::newRow("letter case counts") << QStringList{"a", "X"} << "A"
                                            << "A";
        QTest::newRow("blanks count") << QStringList{"A ", "X"} << "A"
                                      << "A";
        // The quote and percent sign are stored and shown as they are, so the pair text is neither
        // parsed as SQL nor as a format string.
        QTest::newRow("quotes pass through") << QStringList{"O'Neil", "奥'尼尔 100%"} << "O'Neil"
                                             << "奥'尼尔 100%";
    }
    void orderOfPairs()
    {
        QFETCH(QStringList, pairs);
        QFETCH(QString, start);
        QFETCH(QString, result);
        TempProgramFolder folder;
        // Reads the list two entries at a time; a trailing odd entry would be ignored.
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            addPair(pairs[i], pairs[i + 1]);
        Window w(start);
        ApplyTranslation(&w.window);
        for (const QString& text : w.replaceable())
            QCOMPARE(text, result);
    }

    void emptyOldTextFillsEmptyCaptions()
    {
        TempProgramFolder folder;
        // An empty OldValue matches only captions that are empty; the label showing "旧" keeps its
        // text.
        addPair(QString(), QStringLiteral("新"));
        Window w(QStringLiteral("旧"));
        ApplyTranslation(&w.window);
        QCOMPARE(w.emptyLabel->text(), QStringLiteral("新"));
        QCOMPARE(w.label->text(), QStringLiteral("旧"));
    }

    void secondShowingStartsFromReplacedTexts()
    {
        TempProgramFolder folder;
        addPair(QStringLiteral("A"), QStringLiteral("B"));
        Window w(QStringLiteral("A"));
        ApplyTranslation(&w.window);
        addPair(QStringLiteral("B"), QStringLiteral("C"));
        ApplyTranslation(&w.window);
        // "C" comes either way: "B" through the new pair, or the earlier starting text "A" through
        // A→B and then B→C.
        QCOMPARE(w.label->text(), QStringLiteral("C"));
    }

    void runTimeEntriesKeepTheirTexts()
    {
        TempProgramFolder folder;
        addPair(QStringLiteral("模板"), QStringLiteral("X"));
        Window w(QStringLiteral("其他"));
        QAction* entry = w.menu->addAction(QStringLiteral("模板"));
        // The tqNoTranslate property excludes this one action even though its text matches a pair.
        entry->setProperty("tqNoTranslate", true);
        ApplyTranslation(&w.window);
        QCOMPARE(entry->text(), QStringLiteral("模板"));
    }

    // A window that applies its texts at every showing, with rows whose
    // order would chain a second pass: "A" becomes "B" and stays "B".
    void repeatedPassesGiveTheFirstPassTexts()
    {
        TempProgramFolder folder;
        addPair(QStringLiteral("B"), QStringLiteral("C"));
        addPair(QStringLiteral("A"), QStringLiteral("B"));
        Window w(QStringLiteral("A"));
        CaptionList view({QStringLiteral("A")});
        // Each pass ends with "B". Starting again from "B" would chain to "C", so a later pass
        // must not feed a text set by an earlier pass through the pairs a second time.
        for (int pass = 0; pass < 3; ++pass) {
            ApplyTranslation(&w.window, {&view});
            for (const QString& text : w.replaceable())
                QCOMPARE(text, QStringLiteral("B"));
            QCOMPARE(view.m_captions, QStringList{QStringLiteral("B")});
        }
    }

    void textsSetByTheWindowSurviveLaterPasses()
    {
        TempProgramFolder folder;
        addPair(QStringLiteral("提示"), QStringLiteral("消息"));
        Window w(QStringLiteral("提示"));
        ApplyTranslation(&w.window);
        QCOMPARE(w.label->text(), QStringLiteral("消息"));
        w.label->setText(QStringLiteral("提示: 增加成功"));
        ApplyTranslation(&w.window);
        // The window's own text replaced the translated one, and the next pass keeps it: no pair
        // matches the whole new text.
        QCOMPARE(w.label->text(), QStringLiteral("提示: 增加成功"));
    }

    // The main window hosts the editor and the list, which apply their own
    // texts, and owns dialogs that do the same: its pass leaves them alone.
    void hostPassLeavesEmbeddedPagesAndDialogsAlone()
    {
        TempProgramFolder folder;
        addPair(QStringLiteral("B"), QStringLiteral("C"));
        addPair(QStringLiteral("A"), QStringLiteral("B"));
        Window host(QStringLiteral("A"));
        auto* page = new QWidget(&host.window);
        // Marks the page as a boundary that the host's pass stops at.
        MarkTranslationScope(page);
        auto* pageLabel = new QLabel(QStringLiteral("A"), page);
        // The Qt::Window flag makes this child a separate top-level window, which the host's pass
        // also skips.
        auto* dialog = new QWidget(&host.window, Qt::Window);
        auto* dialogLabel = new QLabel(QStringLiteral("A"), dialog);
        ApplyTranslation(&host.window);
        QCOMPARE(host.label->text(), QStringLiteral("B"));
        QCOMPARE(pageLabel->text(), QStringLiteral("A"));
        QCOMPARE(dialogLabel->text(), QStringLiteral("A"));
        ApplyTranslation(page);
        ApplyTranslation(dialog);
        // Each applies its own pass with one step of the pairs: "A" gives "B", not "C".
        QCOMPARE(pageLabel->text(), QStringLiteral("B"));
        QCOMPARE(dialogLabel->text(), QStringLiteral("B"));
    }

    void keptMenuEntriesUnderATranslatedTitle()
    {
        TempProgramFolder folder;
        addPair(QStringLiteral("切换收据模板"), QStringLiteral("模板"));
        addPair(QStringLiteral("切换收据模板.fr3"), QStringLiteral("X"));
        Window w(QStringLiteral("其他"));
        QMenu* templates = w.menu->addMenu(QStringLiteral("切换收据模板"));
        // With tqKeepEntryTexts set, the menu's own title is still replaced, but the entries under
        // it keep their texts.
        templates->setProperty("tqKeepEntryTexts", true);
        QAction* entry = templates->addAction(QStringLiteral("切换收据模板.fr3"));
        ApplyTranslation(&w.window);
        QCOMPARE(templates->title(), QStringLiteral("模板"));
        QCOMPARE(entry->text(), QStringLiteral("切换收据模板.fr3"));
    }

    void noTableKeepsTexts()
    {
        TempProgramFolder folder;
        // Collects the messages the program reports, so the failing query can be checked below.
        MessageRecorder recorder;
        ExecSql(QStringLiteral("drop table tb_Translate")); // a damaged database
        Window w(QStringLiteral("A"));
        ApplyTranslation(&w.window);
        QCOMPARE(w.label->text(), QStringLiteral("A"));
        QVERIFY(!recorder.texts(MessageKind::Error).isEmpty()); // the failing query is reported
    }
};

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
