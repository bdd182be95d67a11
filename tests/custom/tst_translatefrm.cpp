/*
 * Tests the window that edits tb_Translate, the table of interface texts and their replacements.
 * init adds three pairs by ID, one of them mapping a text to itself. TranslateWindow shows a
 * TfrmTranslate and gives helpers to read cells of the grid sg, add pairs, type into cells and
 * save. Edits in the grid reach the database only through save, which the tests check with
 * storedPairs. cleanup fails on any recorded error message.
 */
#include "WidgetTestSupport.h"

#include "custom/TranslateFrm.h"
#include "custom/Translation.h"
#include "data/SqlHelpers.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

namespace {

void addPair(const QString& oldValue, const QString& newValue)
{
    // A failed QVERIFY here returns only from this helper, so the calling test keeps running.
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Translate (OldValue, NewValue) values (?, ?)"),
                    {oldValue, newValue}));
}

// The stored pairs in key order, "old→new".
QStringList storedPairs()
{
    QStringList out;
    // Ordered by ID, so pairs come back in the order they were inserted, not in the grid's order.
    QSqlQuery q = GetQuery(QStringLiteral("select OldValue, NewValue from tb_Translate order by ID"));
    while (q.next())
        out << q.value(0).toString() + QStringLiteral("→") + q.value(1).toString();
    return out;
}

struct TranslateWindow
{
    TfrmTranslate window;
    // Declared after window, so the window already exists when the grid is looked up.
    QTableWidget* sg = Child<QTableWidget>(&window, "sg");

    TranslateWindow()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QString cell(int row, int column) const
    {
        // A cell with no item reads as an empty string, not a crash.
        return sg->item(row, column) ? sg->item(row, column)->text() : QString();
    }
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < sg->rowCount(); ++r)
            out << cell(r, c);
        return out;
    }
    QColor colour(int row, int column) const { return sg->item(row, column)->foreground().color(); }
    QPoint centre(int row, int column) const { return sg->visualItemRect(sg->item(row, column)).center(); }
    void add(const QString& oldValue, const QString& newValue)
    {
        Child<QLineEdit>(&window, "edtOldValue")->setText(oldValue);
        Child<QLineEdit>(&window, "edtNewValue")->setText(newValue);
        QTest::mouseClick(Child<QPushButton>(&window, "btnAdd"), Qt::LeftButton);
    }
    void save() { QTest::mouseClick(Child<QPushButton>(&window, "btnSave"), Qt::LeftButton); }
    // Selects a cell, types over its text and leaves it with Enter.
    void typeInto(int row, int column, const QString& text)
    {
        sg->setCurrentCell(row, column);
        sg->editItem(sg->item(row, column));
        // The editor opened by editItem is the index widget of the current cell.
        auto* editor = openEditor();
        QVERIFY(editor);
        // Chinese arrives through an input method, not as key events.
        editor->selectAll();
        editor->insert(text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // Returns null when no editor is open on the current cell, or when the editor is not a
    // QLineEdit.
    QLineEdit* openEditor() const { return qobject_cast<QLineEdit*>(sg->indexWidget(sg->currentIndex())); }
    QString addMessage() { return Child<QLabel>(&window, "lblMsgAdd")->text(); }
    QString editMessage() { return Child<QLabel>(&window, "lblMsgEdit")->text(); }
};

} // namespace

class TestTranslateFrm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QVERIFY(m_work.start());
        addPair(QStringLiteral("学生姓名"), QStringLiteral("学员"));
        // A pair whose new text equals its old text, which the grid shows in black.
        addPair(QStringLiteral("班级信息"), QStringLiteral("班级信息"));
        addPair(QStringLiteral("金额"), QStringLiteral("合计"));
    }
    void cleanup()
    {
        QVERIFY(m_work.messages().texts(MessageKind::Error).isEmpty());
        m_work.stop();
    }

    void layoutAndList()
    {
        TranslateWindow w;
        QCOMPARE(w.window.windowTitle(), QStringLiteral("改变软件界面文字"));
        QCOMPARE(
            Child<QLabel>(&w.window, "lblTips")->text(),
            QStringLiteral("在这里增加控制软件界面上显示的文字，修改完成后需要重新打开软件才能看到变化"));
        QCOMPARE(Child<QGroupBox>(&w.window, "gbAdd")->title(), QStringLiteral("增加控制"));
        QCOMPARE(Child<QGroupBox>(&w.window, "gbList")->title(),
                 QStringLiteral("已有记录（以下记录有更改时，必须点击“保存“按钮）"));
        QCOMPARE(w.addMessage(), QStringLiteral("提示"));
        QCOMPARE(w.editMessage(), QStringLiteral("提示"));
        QStringList headings;
        for (int c = 0; c < w.sg->columnCount(); ++c)
            headings << w.sg->horizontalHeaderItem(c)->text();
        QCOMPARE(headings, QStringList({"序号", "ID", "原文字", "替换为"}));
        // Column 1 holds the hidden ID; only columns 0, 2 and 3 show.
        QCOMPARE(w.sg->columnWidth(0), 60);
        QVERIFY(w.sg->isColumnHidden(1));
        QCOMPARE(w.sg->columnWidth(2), 300);
        QCOMPARE(w.sg->columnWidth(3), 300);

        // Ordered by the old text, in pinyin order: ban < jin < xue.
        QCOMPARE(w.column(0), QStringList({"1", "2", "3"}));
        QCOMPARE(w.column(2), QStringList({"班级信息", "金额", "学生姓名"}));
        QCOMPARE(w.column(3), QStringList({"班级信息", "合计", "学员"}));
        // Black marks a text mapped to itself; red marks a real replacement, in both text columns
        // but not in the running number.
        QCOMPARE(w.colour(0, 2), QColor(Qt::black));
        QCOMPARE(w.colour(1, 2), QColor(Qt::red));
        QCOMPARE(w.colour(1, 3), QColor(Qt::red));
        QVERIFY(w.colour(1, 0) != QColor(Qt::red));
        QCOMPARE(w.sg->item(0, 0)->textAlignment(), int(Qt::AlignCenter));
        QCOMPARE(w.sg->item(0, 2)->textAlignment() & Qt::AlignVertical_Mask, int(Qt::AlignVCenter));
        // The running number cannot be edited, the replacement can.
        QVERIFY(!(w.sg->item(0, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(w.sg->item(0, 3)->flags() & Qt::ItemIsEditable);
        SaveScreenshot(&w.window, QStringLiteral("translatefrm"));
    }

    void add_data()
    {
        QTest::addColumn<QString>("oldValue");
        QTest::addColumn<QString>("newValue");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("added");
        QTest::newRow("new pair") << "收据编号"
                                  << "票号"
                                  << "提示: 增加成功" << true;
        QTest::newRow("old text already there") << "学生姓名"
                                                << "姓名"
                                                << "提示: 原文字已存在 学生姓名" << false;
        // Old texts are compared exactly, so one trailing blank makes a new key.
        QTest::newRow("a trailing blank makes another text") << "学生姓名 "
                                                             << "x"
                                                             << "提示: 增加成功" << true;
        QTest::newRow("blanks are kept") << " 备注 "
                                         << "说明 "
                                         << "提示: 增加成功" << true;
        QTest::newRow("quotes") << "it's \"x\""
                                << "'); drop table tb_Translate; --"
                                << "提示: 增加成功" << true;
        QTest::newRow("empty old text") << ""
                                        << "空"
                                        << "提示: 原文字不能为空" << false;
    }
    void add()
    {
        QFETCH(QString, oldValue);
        QFETCH(QString, newValue);
        QFETCH(QString, message);
        QFETCH(bool, added);
        TranslateWindow w;
        const QStringList before = storedPairs();
        w.add(oldValue, newValue);
        QCOMPARE(w.addMessage(), message);
        // A new pair is appended with the next ID; a refused one leaves the table as it was.
        QCOMPARE(storedPairs(),
                 added ? before + QStringList{oldValue + QStringLiteral("→") + newValue} : before);
        // The grid is reloaded after adding, so its row count follows the table.
        QCOMPARE(w.sg->rowCount(), static_cast<int>(storedPairs().size()));
        if (added)
            QVERIFY(w.column(2).contains(oldValue));
    }

    void addingKeepsUnsavedEdits()
    {
        TranslateWindow w;
        // Grid row 1 is 金额 after pinyin sorting, while storedPairs index 2 is 金额 by ID.
        w.typeInto(1, 3, QStringLiteral("总计"));
        w.add(QStringLiteral("字母"), QStringLiteral("Z"));
        // Adding reloads the grid but keeps the unsaved edit.
        QCOMPARE(w.cell(1, 3), QStringLiteral("总计"));
        QCOMPARE(w.column(2).last(), QStringLiteral("字母"));
        w.save();
        QCOMPARE(storedPairs().at(2), QStringLiteral("金额→总计"));
    }

    void editAndSave()
    {
        TranslateWindow w;
        w.typeInto(0, 3, QStringLiteral("班级"));
        QCOMPARE(w.colour(0, 3), QColor(Qt::red)); // now a replacement
        // Row 2 is 学生姓名; its old text is changed, which save must write back as well.
        w.typeInto(2, 2, QStringLiteral("学员姓名"));
        QCOMPARE(w.editMessage(), QStringLiteral("提示"));
        w.save();
        QCOMPARE(w.editMessage(), QStringLiteral("提示: 保存成功"));
        // In ID order: 学生姓名 became 学员姓名 and 班级信息 now maps to 班级.
        QCOMPARE(storedPairs(), QStringList({"学员姓名→学员", "班级信息→班级", "金额→合计"}));
    }

    void enterMovesToTheNextTextCell()
    {
        TranslateWindow w;
        // Enter in the old-text column moves right to the new-text column and opens its editor
        // there.
        w.typeInto(0, 2, QStringLiteral("班级信息"));
        QCOMPARE(w.sg->currentRow(), 0);
        QCOMPARE(w.sg->currentColumn(), 3);
        QVERIFY(w.openEditor());
        QLineEdit* editor = w.openEditor();
        QVERIFY(editor);
        // Enter in the new-text column moves to the next row's old-text column.
        QTest::keyClick(editor, Qt::Key_Enter);
        QCOMPARE(w.sg->currentRow(), 1);
        QCOMPARE(w.sg->currentColumn(), 2);
    }

    void saveRefusesBadRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("oldValue");
        QTest::addColumn<QString>("message");
        // Rows are counted from 1 in the message, so grid row 1 is "第2行".
        QTest::newRow("empty old text") << 1 << ""
                                        << "提示: 第2行的原文字不能为空，未保存";
        // Row 2 gets 金额, which grid row 1 already has.
        QTest::newRow("old text of another row") << 2 << "金额"
                                                 << "提示: 第3行的原文字与前面的行重复，未保存";
    }
    void saveRefusesBadRows()
    {
        QFETCH(int, row);
        QFETCH(QString, oldValue);
        QFETCH(QString, message);
        TranslateWindow w;
        const QStringList before = storedPairs();
        w.typeInto(0, 3, QStringLiteral("班级")); // a good edit is not stored half-way either
        w.sg->item(row, 2)->setText(oldValue);
        w.save();
        QCOMPARE(w.editMessage(), message);
        QCOMPARE(storedPairs(), before);
        // The refused text stays in the grid so the user can correct it.
        QCOMPARE(w.cell(row, 2), oldValue); // the edits stay for correcting
    }

    void doubleClickUndoesReplacement_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("after");
        // Row 2 holds 学生姓名→学员; a double-click on the number or old text sets the new text back to
        // the old one, while one on the new text only opens it for editing.
        QTest::newRow("running number") << 0 << "学生姓名";
        QTest::newRow("old text") << 2 << "学生姓名";
        QTest::newRow("new text: only edited") << 3 << "学员";
    }
    void doubleClickUndoesReplacement()
    {
        QFETCH(int, column);
        QFETCH(QString, after);
        TranslateWindow w;
        // A user's double-click: a click, the second press arriving as a double-click, its release.
        const QPoint at = w.centre(2, column);
        QTest::mouseClick(w.sg->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w.sg->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(w.sg->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w.cell(2, 3), after);
        // The old-text cell turns black exactly when the two texts end up equal.
        QCOMPARE(w.colour(2, 2), after == w.cell(2, 2) ? QColor(Qt::black) : QColor(Qt::red));
        if (column == 3)
            QVERIFY(w.openEditor());
        // The undo changes only the grid; the database still holds the old pair.
        QCOMPARE(storedPairs().at(0), QStringLiteral("学生姓名→学员")); // stored only by "保存"
    }

    void pairsApplyToWindowsMadeLaterNotToThisOne()
    {
        TranslateWindow w;
        // Adding a pair while the window is open must not retranslate this window's own label.
        w.add(QStringLiteral("原文字"), QStringLiteral("旧的"));
        QWidget later;
        auto* label = new QLabel(QStringLiteral("学生姓名"), &later);
        // A widget made after the window is translated by the stored pairs.
        ApplyTranslation(&later);
        QCOMPARE(label->text(), QStringLiteral("学员"));
        // Escape in the grid hides the window.
        QTest::keyClick(w.sg, Qt::Key_Escape);
        QVERIFY(!w.window.isVisible());
        w.window.show();
        QCOMPARE(Child<QLabel>(&w.window, "lblOldValue")->text(), QStringLiteral("原文字"));
    }

private:
    WindowWorkspace m_work;
};

QTEST_MAIN(TestTranslateFrm)
#include "tst_translatefrm.moc"
