/*
 * Qt Test cases for the product window TfrmProduct. Before each case, init creates a fresh
 * temporary program folder, a recorder of message boxes, an administrator user, the quick-pick
 * switch turned on and one remark. Each case seeds tb_Product through SQL and opens the window
 * with showWindow, which blocks until the grid has bound its rows. It then drives the widgets by
 * object name with clicks, typed keys and input-method commits. Finally it compares the status
 * message, widget states, recorded message boxes and the rows read back from tb_Product. The
 * data-driven cases vary price keystrokes, the user's role and whether the units change while the
 * window is closed.
 */
#include "WidgetTestSupport.h"
#include "WindowFixture.h"

#include "core/AppState.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "data/SqlHelpers.h"
#include "grid/DataGrid.h"
#include "grid/GridModel.h"
#include "grid/GridTreeView.h"
#include "masterdata/ProductFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

class TestProductFrm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void createAndShow();
    void codeFollowsTheName();
    void priceKeys_data();
    void priceKeys();
    void addChecksNameWithoutCase();
    void priceThatIsNoNumberIsRefused();
    void correctingAnItemKeepsItsCode();
    void editWritesTheItemShownAndDeleteTheOneHighlighted();
    void quickPickSwitch();
    void anItemShownAgainStaysAsLoaded_data();
    void anItemShownAgainStaysAsLoaded();
    void deletionNeedsAnAdministrator_data();
    void deletionNeedsAnAdministrator();

private:
    std::unique_ptr<TfrmProduct> showWindow();
    void waitBound(TfrmProduct* w);

    // Both are rebuilt for every case by init, so each test starts from its own folder and an
    // empty message record; cleanup drops the recorder before the folder.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<MessageRecorder> m_messages;
};

namespace {

// Reads each product as one Code|Name|ProUnit|Price|Remark string in Id order, so a whole table is
// checked with one QStringList; a row from addProduct("B", "舞蹈课", "次") reads "B|舞蹈课|次|1|", its
// remark left empty.
QStringList products()
{
    return QueryToStrings(QStringLiteral("select Code || '|' || Name || '|' || ProUnit || '|' || Price || "
                                         "'|' || Remark from tb_Product order by Id"));
}

// Always stores price 1 and leaves Remark out of the insert; a failing QVERIFY here returns from
// this helper only, after recording the failure.
void addProduct(const QString& code, const QString& name, const QString& unit)
{
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Product (Code, Name, ProUnit, Price) values (?, ?, ?, 1)"),
                    {code, name, unit}));
}

} // namespace

// Runs before every case; the remark inserted here is the one createAndShow expects preset in
// cbbRemark.
void TestProductFrm::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_messages = std::make_unique<MessageRecorder>();
    QVERIFY(m_folder->isValid());
    CurrentUser.Power = kRoleAdmin;
    SetQuickPickFlag(true);
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Remark (Name) values ('寒假班')")));
}

void TestProductFrm::cleanup()
{
    m_messages.reset();
    m_folder.reset();
}

// Returns only after the grid is bound, so row counts and visual rects read afterwards refer to
// the loaded rows.
std::unique_ptr<TfrmProduct> TestProductFrm::showWindow()
{
    auto w = std::make_unique<TfrmProduct>();
    w->show();
    waitBound(w.get());
    return w;
}

void TestProductFrm::waitBound(TfrmProduct* w)
{
    // Polls the grid view for up to 10000 ms until binding ends and fails the case if it never
    // does.
    QTRY_VERIFY_WITH_TIMEOUT(!w->grid()->view()->isBinding(), 10000);
}

// The remarks are read when the window is made; the units on every showing.
void TestProductFrm::createAndShow()
{
    addProduct(QStringLiteral("GQ"), QStringLiteral("钢琴课"), QStringLiteral("课时"));
    auto w = showWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("收费项目"));
    QCOMPARE(message(w.get()), QStringLiteral("提示"));
    // A new form offers price 0, which is what an add stores when the price is left as it is.
    QCOMPARE(child<QLineEdit>(w.get(), "edtPrice")->text(), QStringLiteral("0"));
    QCOMPARE(child<QComboBox>(w.get(), "cbbRemark")->currentText(), QStringLiteral("寒假班"));
    QCOMPARE(child<QComboBox>(w.get(), "cbbProUnit")->currentText(), QStringLiteral("课时"));
    QVERIFY(child<QCheckBox>(w.get(), "chkShowSgProduct")->isChecked());
    QCOMPARE(w->grid()->objectName(), QStringLiteral("tvProduct"));
    QCOMPARE(w->grid()->model()->rowCount(), 1);
    QCOMPARE(w->popupMenu()->objectName(), QStringLiteral("pmList"));
    SaveScreenshot(w.get(), QStringLiteral("frmProduct"));

    QVERIFY(ExecSql(QStringLiteral("insert into tb_Remark (Name) values ('暑假班')")));
    addProduct(QStringLiteral("WD"), QStringLiteral("舞蹈课"), QStringLiteral("学期"));
    // Hiding and showing again reloads the show-time lists and rebinds the grid, hence the wait
    // before counting.
    w->hide();
    w->show();
    waitBound(w.get());
    QCOMPARE(child<QComboBox>(w.get(), "cbbRemark")->count(), 1);
    QCOMPARE(child<QComboBox>(w.get(), "cbbProUnit")->count(), 2);
    QCOMPARE(w->grid()->model()->rowCount(), 2);
}

namespace {

// Chinese names arrive through the input method, as the user types them.
void typeName(QWidget* w, const QString& text)
{
    QLineEdit* name = child<QLineEdit>(w, "edtName");
    name->setFocus();
    // Selecting all first makes the committed text replace the whole name, so every call sets the
    // full name rather than appending.
    name->selectAll();
    QInputMethodEvent event;
    // A commit string with no preedit counts as user input for the line edit (textEdited is
    // emitted), which setText would not give.
    event.setCommitString(text);
    QApplication::sendEvent(name, &event);
}

} // namespace

// The initials fill the code of a new item while its code is empty or still
// holds the initials of the name before; a code of the user's own stays.
void TestProductFrm::codeFollowsTheName()
{
    auto w = showWindow();
    QLineEdit* code = child<QLineEdit>(w.get(), "edtCode");
    typeName(w.get(), QStringLiteral("钢琴"));
    QCOMPARE(code->text(), QStringLiteral("GQ"));
    // The code still holds GQ, the initials of the previous name, so it is replaced by GQK.
    typeName(w.get(), QStringLiteral("钢琴课"));
    QCOMPARE(code->text(), QStringLiteral("GQK"));
    code->clear();
    // Typed keys make the code the user's own, so the next name change leaves P01 in place.
    QTest::keyClicks(code, QStringLiteral("P01"));
    typeName(w.get(), QStringLiteral("钢琴课程"));
    QCOMPARE(code->text(), QStringLiteral("P01"));
    click(w.get(), "btnAdd");
    // With no product stored yet the unit is empty, hence the "||"; price is the preset 0 and the
    // remark the preset 寒假班.
    QCOMPARE(products(), QStringList{"P01|钢琴课程||0|寒假班"});
    // The cleared form proposes initials again.
    typeName(w.get(), QStringLiteral("书法"));
    QCOMPARE(code->text(), QStringLiteral("SF"));
}

void TestProductFrm::priceKeys_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("result");
    // Each row gives the text before typing, the keys typed at its end and the text expected: a
    // minus is taken only into an empty box and once, a second point is dropped, and letters and
    // blanks are dropped.
    QTest::newRow("minus into 0") << "0"
                                  << "-"
                                  << "0";
    QTest::newRow("minus into an empty box") << ""
                                             << "-5.5"
                                             << "-5.5";
    QTest::newRow("second point") << "1.5"
                                  << ".2"
                                  << "1.52";
    QTest::newRow("second minus") << ""
                                  << "--1"
                                  << "-1";
    QTest::newRow("letters and blanks") << ""
                                        << "1a b2"
                                        << "12";
}

void TestProductFrm::priceKeys()
{
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, result);
    auto w = showWindow();
    QLineEdit* price = child<QLineEdit>(w.get(), "edtPrice");
    price->setText(start);
    price->setFocus();
    // Moves the cursor after the start text without selecting it, so the keys append to it.
    price->end(false);
    QTest::keyClicks(price, keys);
    QCOMPARE(price->text(), result);
    // Backspace still edits.
    QTest::keyClick(price, Qt::Key_Backspace);
    // Backspace removes the last character, e.g. "1.52" becomes "1.5"; the isEmpty guard keeps
    // chopped from being asked for more characters than the text has.
    QCOMPARE(price->text(), result.chopped(result.isEmpty() ? 0 : 1));
}

void TestProductFrm::addChecksNameWithoutCase()
{
    // Stored as lower-case abc; the refusal names ABC as typed, so the duplicate check on the name
    // ignores letter case.
    addProduct(QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("次"));
    auto w = showWindow();
    child<QLineEdit>(w.get(), "edtName")->setText(QStringLiteral("ABC"));
    click(w.get(), "btnAdd");
    QCOMPARE(message(w.get()), QStringLiteral("提示: 收费名称已存在 ABC"));
    typeName(w.get(), QStringLiteral("书法课"));
    // An emptied price is accepted and stored as 0, as the row read back shows; the unit 次 comes
    // from the stored product.
    child<QLineEdit>(w.get(), "edtPrice")->clear();
    click(w.get(), "btnAdd");
    QCOMPARE(message(w.get()), QStringLiteral("提示: 增加成功"));
    QCOMPARE(products().last(), QStringLiteral("SFK|书法课|次|0|寒假班"));
    // The form is cleared, the unit kept.
    QCOMPARE(child<QLineEdit>(w.get(), "edtPrice")->text(), QStringLiteral("0"));
    QCOMPARE(child<QComboBox>(w.get(), "cbbProUnit")->currentText(), QStringLiteral("次"));
}

void TestProductFrm::priceThatIsNoNumberIsRefused()
{
    auto w = showWindow();
    child<QLineEdit>(w.get(), "edtName")->setText(QStringLiteral("书法课"));
    QLineEdit* price = child<QLineEdit>(w.get(), "edtPrice");
    price->clear();
    // A lone minus passes the key filter into the empty box but is no number, so the add is
    // refused and nothing is written.
    QTest::keyClick(price, Qt::Key_Minus);
    click(w.get(), "btnAdd");
    QCOMPARE(message(w.get()), QStringLiteral("提示: 单价不是有效的数字"));
    QVERIFY(products().isEmpty());
}

namespace {

// Aims at the centre of column 1 of the given row; the row must be below the model's rowCount for
// the index to be valid.
void doubleClickRow(TfrmProduct* w, int row)
{
    QTreeView* rows = w->grid()->rows();
    const QPoint at = rows->visualRect(w->grid()->model()->index(row, 1)).center();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(rows->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// An imported item's code is its own: showing it and correcting the price
// leaves the code as stored.
void TestProductFrm::correctingAnItemKeepsItsCode()
{
    // X9 is not the initials of 钢琴课, so a code rewritten on loading would show in the final row.
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Product (Code, Name, ProUnit, Price, Remark) values "
                                   "('X9', '钢琴课', '课时', 120.5, '')")));
    auto w = showWindow();
    doubleClickRow(w.get(), 0);
    QCOMPARE(child<QLineEdit>(w.get(), "edtCode")->text(), QStringLiteral("X9"));
    QCOMPARE(child<QLineEdit>(w.get(), "edtPrice")->text(), QStringLiteral("120.5"));
    QVERIFY(child<QPushButton>(w.get(), "btnEdit")->isEnabled());
    child<QLineEdit>(w.get(), "edtPrice")->setText(QStringLiteral("130"));
    click(w.get(), "btnEdit");
    QCOMPARE(message(w.get()), QStringLiteral("提示: 修改成功"));
    // Only the price changed, 120.5 to 130; the remark inserted as '' stays empty.
    QCOMPARE(products(), QStringList{"X9|钢琴课|课时|130|"});
}

void TestProductFrm::editWritesTheItemShownAndDeleteTheOneHighlighted()
{
    addProduct(QStringLiteral("A"), QStringLiteral("钢琴课"), QStringLiteral("次"));
    addProduct(QStringLiteral("B"), QStringLiteral("舞蹈课"), QStringLiteral("次"));
    addProduct(QStringLiteral("C"), QStringLiteral("书法课"), QStringLiteral("次"));
    auto w = showWindow();
    // Row 0 (A) is loaded by the double click; the single click on row 1 only highlights it, and
    // the stored 99 lands on A.
    doubleClickRow(w.get(), 0);
    QTreeView* rows = w->grid()->rows();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualRect(w->grid()->model()->index(1, 1)).center());
    child<QLineEdit>(w.get(), "edtPrice")->setText(QStringLiteral("99"));
    click(w.get(), "btnEdit");
    QCOMPARE(message(w.get()), QStringLiteral("提示: 修改成功"));
    QCOMPARE(products(), (QStringList{"A|钢琴课|次|99|", "B|舞蹈课|次|1|", "C|书法课|次|1|"}));

    // Editing one item while deleting another: the deletion ends the editing.
    waitBound(w.get());
    // C is loaded for editing; the click on row 0 and the Down key move the highlight to row 1
    // (B), which the confirmation names and the delete removes.
    doubleClickRow(w.get(), 2);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualRect(w->grid()->model()->index(0, 1)).center());
    QTest::keyClick(rows, Qt::Key_Down);
    click(w.get(), "btnDelete");
    QCOMPARE(message(w.get()), QStringLiteral("提示: 删除成功"));
    const QStringList asked = m_messages->texts(MessageKind::Confirm);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains(QStringLiteral("舞蹈课")), qPrintable(asked[0]));
    QCOMPARE(products(), (QStringList{"A|钢琴课|次|99|", "C|书法课|次|1|"}));
    QVERIFY(!child<QPushButton>(w.get(), "btnEdit")->isEnabled());
    QVERIFY(child<QPushButton>(w.get(), "btnAdd")->isEnabled());
}

// The editor reads the switch on every click and key, so setting it is
// enough for it to take effect at once; the setting outlives the run.
void TestProductFrm::quickPickSwitch()
{
    auto w = showWindow();
    QCheckBox* box = child<QCheckBox>(w.get(), "chkShowSgProduct");
    // The click at x 5, mid-height, lands on the check box itself and toggles it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(!box->isChecked());
    QVERIFY(!QuickPickFlag());
    // Read with default true, so false shows that Main/ShowSgProduct was written to the config ini
    // by the click.
    QVERIFY(!ReadIniBool(QStringLiteral("Main"), QStringLiteral("ShowSgProduct"), true, kConfigIni));
    // A window made after the click starts unchecked, so the switch's state is taken from the
    // setting when a window is made.
    TfrmProduct again;
    QVERIFY(!child<QCheckBox>(&again, "chkShowSgProduct")->isChecked());
}

void TestProductFrm::deletionNeedsAnAdministrator_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("power");
    QTest::addColumn<int>("left");
    // A user deletes nothing whichever button is used; an administrator's delete-all empties the
    // table.
    QTest::newRow("user, one") << "btnDelete" << kRoleUser << 2;
    QTest::newRow("user, all") << "btnDeleteAll" << kRoleUser << 2;
    QTest::newRow("administrator, all") << "btnDeleteAll" << kRoleAdmin << 0;
}

void TestProductFrm::deletionNeedsAnAdministrator()
{
    QFETCH(QString, button);
    QFETCH(QString, power);
    QFETCH(int, left);
    addProduct(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("次"));
    addProduct(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("次"));
    auto w = showWindow();
    // The role is changed after showing, so only its value at the click decides.
    CurrentUser.Power = power;
    // The temporary QByteArray from toLatin1 lives to the end of the full expression, long enough
    // for the const char* passed to click.
    click(w.get(), button.toLatin1().constData());
    QCOMPARE(products().size(), left);
    if (power == kRoleUser) {
        // A user gets exactly one message box, the refusal, and no confirmation.
        QCOMPARE(m_messages->messages.size(), 1);
        QCOMPARE(m_messages->messages[0].text, QStringLiteral("只有管理员才能删除数据"));
    } else {
        QCOMPARE(message(w.get()), QStringLiteral("提示: 全部删除成功"));
        // A second delete-all on the now empty table reports failure: deleting nothing counts as
        // failing.
        click(w.get(), "btnDeleteAll");
        QCOMPARE(message(w.get()), QStringLiteral("提示: 全部删除失败"));
    }
}

// Generates main for this test; the moc include supplies the meta-object code for the Q_OBJECT
// class declared in this .cpp.
QTEST_MAIN(TestProductFrm)
#include "tst_productfrm.moc"

// An item double-clicked for editing, the window closed and opened again
// (its units read anew, perhaps changed meanwhile): "修改" leaves the row
// as it was, its unit included.
void TestProductFrm::anItemShownAgainStaysAsLoaded_data()
{
    QTest::addColumn<bool>("unitsChanged");
    QTest::newRow("closed and shown again") << false;
    QTest::newRow("another unit added meanwhile") << true;
}

void TestProductFrm::anItemShownAgainStaysAsLoaded()
{
    QFETCH(bool, unitsChanged);
    // The two rows differ in unit, and the second also has a price with a fraction and a remark,
    // so a lost unit, price or remark would differ from stored.
    addProduct(QStringLiteral("GQ"), QStringLiteral("钢琴课"), QStringLiteral("课时"));
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Product (Code, Name, ProUnit, Price, Remark) values "
                                   "('SF', '书法课', '学期', 880.5, '寒假班')")));
    const QStringList stored = products();
    QWidget owner;
    // ShowInstance is called twice with the same owner; the second call after close returns the
    // same window, so the loaded form outlives closing.
    TfrmProduct* w = TfrmProduct::ShowInstance(&owner);
    waitBound(w);
    // The grid order is not assumed; rows are double-clicked in turn until 书法课 is in the form.
    for (int r = 0; r < w->grid()->model()->rowCount(); ++r) {
        doubleClickRow(w, r);
        if (child<QLineEdit>(w, "edtName")->text() == QLatin1String("书法课"))
            break;
    }
    QCOMPARE(child<QLineEdit>(w, "edtName")->text(), QStringLiteral("书法课"));
    QCOMPARE(child<QComboBox>(w, "cbbProUnit")->currentText(), QStringLiteral("学期"));
    w->close();
    // A product with the new unit 年 is added while the window is closed, so the unit list grows
    // from 2 to 3 on showing, while the form keeps 学期.
    if (unitsChanged)
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Product (Code, Name, ProUnit, Price) values "
                                       "('AA', '阿卡', '年', 1)")));
    QCOMPARE(TfrmProduct::ShowInstance(&owner), w);
    waitBound(w);
    QCOMPARE(child<QComboBox>(w, "cbbProUnit")->count(), unitsChanged ? 3 : 2);
    QCOMPARE(child<QComboBox>(w, "cbbProUnit")->currentText(), QStringLiteral("学期"));
    click(w, "btnEdit");
    QCOMPARE(message(w), QStringLiteral("提示: 修改成功"));
    // Only the first two rows are compared, leaving out the AA row added meanwhile.
    QCOMPARE(products().mid(0, 2), stored);
    QVERIFY(m_messages->isEmpty());
}
