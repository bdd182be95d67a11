/*
 * Qt Test cases that drive the receipt editor's line grid through EditorFixture. They check the
 * grid's layout, the amount and total recomputed from the quantity and price, digit-only number
 * cells, and the popup-menu clear actions. They also check the drop-down lists filled from
 * database tables and the quick-pick product list that opens for the code cell. Each test builds
 * its own fixture, adds any products or remarks before calling show(), then types, clicks or
 * presses keys and reads cells, the edtTotal field and the collected messages.
 */
#include "EditorFixture.h"

#include "core/AppState.h"
#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "receipts/Numbering.h"

#include <QAction>
#include <QHeaderView>

// Each private slot is one test function, and a slot with a _data partner runs once per row that
// partner adds.
class TestLineGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before every test function, so each test starts with the quick-pick flag
    // on. quickPickSwitchedOff, for example, reads the flag as false after show().
    void init() { SetQuickPickFlag(true); }

    void gridLayout()
    {
        EditorFixture f;
        QVERIFY(f.show());
        QTableWidget* g = f.grid();
        const QStringList headings = {"序号", "收费编号", "收费名称", "单位",
                                      "数量", "单价",     "金额",     "明细备注"};
        // Only seven widths are listed, so the c < widths.size() guard skips the width check for
        // the eighth heading.
        const QList<int> widths = {50, 200, 200, 150, 150, 150, 150};
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(g->horizontalHeaderItem(c)->text(), headings.at(c));
            if (c < widths.size())
                QCOMPARE(g->columnWidth(c), widths.at(c));
        }
        QCOMPARE(g->rowHeight(0), 30);
        // The first ten rows carry line numbers in column 0, row r showing r + 1.
        for (int r = 0; r < 10; ++r)
            QCOMPARE(f.cell(r, 0), QString::number(r + 1));
        // Line number and amount are not typed into.
        QVERIFY(!(g->item(0, 0)->flags() & Qt::ItemIsEditable));
        // Column 6 is filled by calculation, so only columns such as the code column accept
        // typing.
        QVERIFY(!(g->item(0, 6)->flags() & Qt::ItemIsEditable));
        QVERIFY(g->item(0, 1)->flags() & Qt::ItemIsEditable);
        // Masking with AlignHorizontal_Mask drops the vertical flags, so only right-aligned price
        // and centred quantity are compared.
        QCOMPARE(g->item(0, 5)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
        QCOMPARE(g->item(0, 4)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
    }

    void amountsFollowTheTyping_data()
    {
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("refused");
        // Line 3 already holds 2 × 10.00 = 20.00.
        QTest::newRow("3 x 12.5") << "3"
                                  << "12.5"
                                  << "37.50"
                                  << "57.50" << false;
        // 1 × 0.125 = 0.125, which is shown at two places as 0.13, making the total 20.13.
        QTest::newRow("half a fen rounds away from zero") << "1"
                                                          << "0.125"
                                                          << "0.13"
                                                          << "20.13" << false;
        // A negative price is accepted without error: 2 × -3.5 = -7.00 lowers the total to 13.00.
        QTest::newRow("negative price") << "2"
                                        << "-3.5"
                                        << "-7.00"
                                        << "13.00" << false;
        QTest::newRow("decimal quantity") << "1.5"
                                          << "3"
                                          << "4.50"
                                          << "24.50" << false;
        // A lone minus in the price cell is not an error here: the amount stays empty and the
        // total stays at 20.00. The same character in the quantity cell (next rows) is refused.
        QTest::newRow("lone minus as price: skipped") << "2"
                                                      << "-"
                                                      << ""
                                                      << "20.00" << false;
        // The price is empty, so the test skips typing it and only the quantity is entered.
        QTest::newRow("no price yet") << "4"
                                      << ""
                                      << ""
                                      << "20.00" << false;
        QTest::newRow("lone minus as quantity") << "-"
                                                << "5"
                                                << ""
                                                << "20.00" << true;
        QTest::newRow("lone point as price") << "2"
                                             << "."
                                             << ""
                                             << "20.00" << true;
        // 99999999999999 × 2 = 199999999999998, which is above the limit named in the row, so the
        // line is refused and gets no amount.
        QTest::newRow("amount of 10^13 yuan or more") << "99999999999999"
                                                      << "2"
                                                      << ""
                                                      << "20.00" << true;
    }
    void amountsFollowTheTyping()
    {
        QFETCH(QString, num);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        QFETCH(QString, total);
        QFETCH(bool, refused);
        EditorFixture f;
        QVERIFY(f.show());
        f.typeLine(2, QStringLiteral("Z"), QStringLiteral("已有"), QStringLiteral("2"), QStringLiteral("10"));
        f.messages.clear();
        f.typeCell(0, 4, num);
        if (!price.isEmpty())
            f.typeCell(0, 5, price);
        // Without this the refused rows would still see zero errors when they are counted.
        QCoreApplication::processEvents(); // the box after leaving a cell is queued
        QCOMPARE(f.cell(0, 6), amount);
        QCOMPARE(f.edit("edtTotal")->text(), total);
        QCOMPARE(f.messages.texts(MessageKind::Error).size(), refused ? 1 : 0);
        if (refused)
            QVERIFY2(f.messages.texts(MessageKind::Error).first().startsWith(QStringLiteral("第1行")),
                     qPrintable(f.messages.texts(MessageKind::Error).first()));
    }

    // With leave=false the price editor stays open, and the amount must already follow each key: 2
    // × 1.2 = 2.40. Pressing 5 makes the price 1.25, giving 2 × 1.25 = 2.50 in both the amount and
    // the total.
    void amountFollowsEachKeyWhileTyping()
    {
        EditorFixture f;
        QVERIFY(f.show());
        f.typeCell(0, 4, QStringLiteral("2"));
        f.typeCell(0, 5, QStringLiteral("1.2"), /*leave=*/false);
        QCOMPARE(f.cell(0, 6), QStringLiteral("2.40"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
        QCOMPARE(f.cell(0, 6), QStringLiteral("2.50"));
        QCOMPARE(f.edit("edtTotal")->text(), QStringLiteral("2.50"));
    }

    // Letters typed into the quantity cell are dropped, so "a1b2" keeps only the digits "12".
    void letterKeysNeverReachANumberCell()
    {
        EditorFixture f;
        QVERIFY(f.show());
        f.typeCell(0, 4, QStringLiteral("a1b2"));
        QCOMPARE(f.cell(0, 4), QStringLiteral("12"));
    }

    // After 3 × 12.5 = 37.50, emptying the quantity leaves the amount and the total at 37.50
    // instead of clearing or zeroing them.
    void clearingTheQuantityKeepsTheAmount()
    {
        EditorFixture f;
        QVERIFY(f.show());
        f.typeLine(0, QStringLiteral("A"), QStringLiteral("课"), QStringLiteral("3"), QStringLiteral("12.5"));
        f.typeCell(0, 4, QString());
        QCOMPARE(f.cell(0, 6), QStringLiteral("37.50"));
        QCOMPARE(f.edit("edtTotal")->text(), QStringLiteral("37.50"));
    }

    void popupMenuClears()
    {
        EditorFixture f;
        QVERIFY(f.show());
        f.setText("cbbStudentName", QStringLiteral("甲"));
        f.typeLine(0, QStringLiteral("A"), QStringLiteral("课"), QStringLiteral("1"), QStringLiteral("5"));
        f.typeLine(1, QStringLiteral("B"), QStringLiteral("书"), QStringLiteral("2"), QStringLiteral("8"));
        f.typeLine(2, QStringLiteral("C"), QStringLiteral("笔"), QStringLiteral("1"), QStringLiteral("1"));
        // Menu actions are found by object name among the form's children.
        const auto item = [&](const char* name) {
            return f.frm()->findChild<QAction*>(QString::fromLatin1(name));
        };
        // mniCleanLine is triggered with row 1 as the current row, and the check is that row 1's
        // cells are emptied.
        f.grid()->setCurrentCell(1, 3);
        item("mniCleanLine")->trigger();
        QCOMPARE(f.cell(1, 1), QString());
        QCOMPARE(f.cell(1, 6), QString());
        QCOMPARE(f.edit("edtTotal")->text(), QStringLiteral("6.00"));
        QCOMPARE(f.box("cbbStudentName")->currentText(), QStringLiteral("甲"));
        item("mniCleanStudent")->trigger();
        QCOMPARE(f.box("cbbStudentName")->currentText(), QString());
        QCOMPARE(f.cell(0, 1), QStringLiteral("A"));
        f.grid()->setCurrentCell(2, 5);
        item("mniCleanAll")->trigger();
        QCOMPARE(f.cell(0, 1), QString());
        QCOMPARE(f.cell(2, 6), QString());
        QCOMPARE(f.edit("edtTotal")->text(), QStringLiteral("0.00"));
        QCOMPARE(f.grid()->currentRow(), 0);
        QCOMPARE(f.grid()->currentColumn(), 1);
    }

    // The unit list comes from the products' units: three products with units 课时, 本, 本 give two
    // entries, so the repeated unit appears once. The remark list holds the tb_Remark names. Both
    // lists are sorted before comparing, so their order is not checked.
    void cellListsComeFromTheirTables()
    {
        EditorFixture f;
        addProduct(QStringLiteral("A"), QStringLiteral("课"), QStringLiteral("课时"), QStringLiteral("5"));
        addProduct(QStringLiteral("B"), QStringLiteral("书"), QStringLiteral("本"), QStringLiteral("5"));
        addProduct(QStringLiteral("C"), QStringLiteral("笔"), QStringLiteral("本"), QStringLiteral("5"));
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Remark (Name) values ('首期'), ('补交')")));
        QVERIFY(f.show());
        const auto listOf = [&](int column) {
            // F2 opens the cell's editor, which is read as a combo box. If no combo box is there,
            // the list stays empty and the comparison fails. Escape closes the editor after the
            // items are read.
            f.grid()->setCurrentCell(0, column);
            QTest::keyClick(f.grid(), Qt::Key_F2);
            auto* box = qobject_cast<QComboBox*>(f.grid()->indexWidget(f.grid()->currentIndex()));
            QStringList items;
            for (int i = 0; box && i < box->count(); ++i)
                items << box->itemText(i);
            if (box)
                QTest::keyClick(box->lineEdit(), Qt::Key_Escape);
            items.sort();
            return items;
        };
        QCOMPARE(listOf(3), QStringList({QStringLiteral("本"), QStringLiteral("课时")}));
        QCOMPARE(listOf(7), QStringList({QStringLiteral("补交"), QStringLiteral("首期")}));
        // A unit absent from the list is still kept as typed.
        f.typeCell(0, 3, QStringLiteral("套"));
        QCOMPARE(f.cell(0, 3), QStringLiteral("套")); // free text too
    }

    // The quick-pick list stays hidden until a code cell is clicked. It lists every product with
    // the one added last at the top and shows prices at two places (120 becomes 120.00).
    void quickPickDropsUnderTheClickedLine()
    {
        EditorFixture f;
        addProduct(QStringLiteral("GQ01"), QStringLiteral("钢琴课"), QStringLiteral("课时"),
                   QStringLiteral("120"), QStringLiteral("首期"));
        addProduct(QStringLiteral("WD01"), QStringLiteral("舞蹈课"), QStringLiteral("课时"),
                   QStringLiteral("80.5"));
        addProduct(QStringLiteral("JC01"), QStringLiteral("教材"), QStringLiteral("本"),
                   QStringLiteral("35"));
        QVERIFY(f.show());
        QTableView* pick = f.quickPick();
        QVERIFY(pick);
        QVERIFY(!pick->isVisible());
        f.typeLine(0, QStringLiteral("X"), QStringLiteral("手填"), QStringLiteral("1"), QStringLiteral("1"));

        f.clickCell(2, 1);
        QVERIFY(pick->isVisible());
        QCOMPARE(pick->width(), 980);
        QCOMPARE(pick->toolTip(), QStringLiteral("按ESC: 关闭"));
        QCOMPARE(pick->model()->rowCount(), 3);
        QCOMPARE(pick->model()->index(0, 1).data().toString(), QStringLiteral("JC01")); // newest first
        QCOMPARE(pick->model()->index(2, 4).data().toString(), QStringLiteral("120.00"));
        QCOMPARE(pick->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("收费名称"));
        const QRect line = f.grid()->visualRect(f.grid()->model()->index(2, 1));
        const QPoint lineBottom = f.grid()->viewport()->mapTo(f.frm(), line.bottomLeft());
        // The list must not cover the clicked line: it lies either wholly below the line's bottom
        // edge or wholly above its top.
        QVERIFY(pick->geometry().top() > lineBottom.y() ||
                pick->geometry().bottom() < lineBottom.y() - line.height());

        // Typing a code narrows the list: code or name containing the text.
        f.typeCell(2, 1, QStringLiteral("wd"), /*leave=*/false);
        QVERIFY(pick->isVisible());
        QCOMPARE(pick->model()->rowCount(), 1);
        QCOMPARE(pick->model()->index(0, 2).data().toString(), QStringLiteral("舞蹈课"));
        QTest::mouseClick(pick->viewport(), Qt::LeftButton, {},
                          pick->visualRect(pick->model()->index(0, 2)).center());

        // A mouse click on a row closes the list and fills code, name, unit, quantity 1, price and
        // amount from that product.
        QVERIFY(!pick->isVisible());
        const QStringList filled = {f.cell(2, 1), f.cell(2, 2), f.cell(2, 3),
                                    f.cell(2, 4), f.cell(2, 5), f.cell(2, 6)};
        QCOMPARE(filled, QStringList({"WD01", "舞蹈课", "课时", "1", "80.50", "80.50"}));
        QCOMPARE(f.edit("edtTotal")->text(), QStringLiteral("81.50"));
    }

    // Down moves focus from the cell editor into the list, and Return takes the highlighted row.
    // That copies the product's remark into column 7 and, with quantity 1, gives a total of
    // 120.00.
    void quickPickByKeyboard()
    {
        EditorFixture f;
        addProduct(QStringLiteral("GQ01"), QStringLiteral("钢琴课"), QStringLiteral("课时"),
                   QStringLiteral("120"), QStringLiteral("首期"));
        QVERIFY(f.show());
        f.typeCell(0, 1, QStringLiteral("gq"), /*leave=*/false);
        QTableView* pick = f.quickPick();
        QVERIFY(pick->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), pick);
        QTest::keyClick(pick, Qt::Key_Return);
        QVERIFY(!pick->isVisible());
        QCOMPARE(f.cell(0, 2), QStringLiteral("钢琴课"));
        QCOMPARE(f.cell(0, 7), QStringLiteral("首期"));
        QCOMPARE(f.edit("edtTotal")->text(), QStringLiteral("120.00"));
    }

    // Four ways of closing the list, and none of them may fill the line.
    void quickPickCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc in the cell") << "esc-cell";
        QTest::newRow("Esc in the list") << "esc-list";
        QTest::newRow("click into another column") << "click-price";
        QTest::newRow("click beside the items of an empty list") << "empty-list";
    }
    void quickPickCloses()
    {
        QFETCH(QString, how);
        EditorFixture f;
        addProduct(QStringLiteral("GQ01"), QStringLiteral("钢琴课"), QStringLiteral("课时"),
                   QStringLiteral("120"));
        QVERIFY(f.show());
        QTableView* pick = f.quickPick();
        // "nothing" matches no product, which leaves the list open but empty for the last row.
        f.typeCell(0, 1, how == QLatin1String("empty-list") ? QStringLiteral("nothing") : QStringLiteral("g"),
                   /*leave=*/false);
        QVERIFY(pick->isVisible());
        if (how == QLatin1String("esc-cell")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (how == QLatin1String("esc-list")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(pick, Qt::Key_Escape);
        } else if (how == QLatin1String("click-price")) {
            f.clickCell(0, 5);
        } else {
            QCOMPARE(pick->model()->rowCount(), 0);
            // Point (20, 20) in the empty list's viewport lies on no item.
            QTest::mouseClick(pick->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        }
        QVERIFY(!pick->isVisible());
        QCOMPARE(f.cell(0, 2), QString()); // nothing picked
    }

    // Line 1 holds F009 (picked from the list, quantity 3); its code is then
    // changed by hand in the cell. The line ends as the item the new code
    // names, or with name, unit, price and remark left to be typed: never
    // with F009's name and price.
    void aCodeChangedByHandNeverKeepsAnotherItem_data()
    {
        QTest::addColumn<bool>("quickPick");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("keys"); // after typing: e Enter, t Tab, x Esc
        QTest::addColumn<QStringList>("line"); // code, name, unit, quantity, price, amount, remark
        // When Enter picks from the list, the quantity resets to 1. Filling from the typed code
        // without picking keeps quantity 3 (3 × 2.50 = 7.50). A code of no item keeps only the
        // typed code and the quantity.
        const QStringList f002 = {"F002", "小额", "次", "1", "2.50", "2.50", ""};
        const QStringList f002Kept = {"F002", "小额", "次", "3", "2.50", "7.50", ""};
        const QStringList typedByHand = {"X99", "", "", "3", "", "", ""};
        QTest::newRow("Enter takes the exact match, Esc") << true << "F002" << "ex" << f002;
        QTest::newRow("Enter takes the highlighted of several") << true << "F00" << "ex" << f002;
        QTest::newRow("lower case code") << true << "f002" << "ex" << f002;
        QTest::newRow("Tab fills from the code") << true << "F002" << "t" << f002Kept;
        QTest::newRow("Esc twice") << true << "F002" << "xx" << f002Kept;
        QTest::newRow("code of no item, Enter") << true << "X99" << "ex" << typedByHand;
        QTest::newRow("code of no item, Tab") << true << "X99" << "t" << typedByHand;
        QTest::newRow("without the list, Enter") << false << "F002" << "ex" << f002Kept;
        QTest::newRow("without the list, code of no item") << false << "X99" << "e" << typedByHand;
    }
    void aCodeChangedByHandNeverKeepsAnotherItem()
    {
        QFETCH(bool, quickPick);
        QFETCH(QString, typed);
        QFETCH(QString, keys);
        QFETCH(QStringList, line);
        EditorFixture f;
        addProduct(QStringLiteral("F009"), QStringLiteral("大额"), QStringLiteral("年"),
                   QStringLiteral("1234567.89"), QStringLiteral("全年"));
        addProduct(QStringLiteral("F001"), QStringLiteral("中额"), QStringLiteral("月"), QStringLiteral("100"));
        addProduct(QStringLiteral("F002"), QStringLiteral("小额"), QStringLiteral("次"), QStringLiteral("2.5"));
        QVERIFY(f.show());
        f.clickCell(0, 1);
        QTableView* pick = f.quickPick();
        QVERIFY(pick->isVisible());
        int f009 = -1;
        for (int r = 0; r < pick->model()->rowCount(); ++r) {
            if (pick->model()->index(r, 1).data().toString() == QLatin1String("F009"))
                f009 = r;
        }
        QVERIFY(f009 >= 0);
        QTest::mouseClick(pick->viewport(), Qt::LeftButton, {},
                          pick->visualRect(pick->model()->index(f009, 2)).center());
        f.typeCell(0, 4, QStringLiteral("3"));
        QCOMPARE(f.cell(0, 2), QStringLiteral("大额"));
        // 3 × 1234567.89 = 3703703.67, which confirms F009 is fully in place before its code is
        // edited.
        QCOMPARE(f.cell(0, 6), QStringLiteral("3703703.67"));

        // Switched after show(), so it takes effect for the click and typing that follow.
        f.frm()->SetQuickPickEnabled(quickPick);
        f.clickCell(0, 1);
        f.typeCell(0, 1, typed, /*leave=*/false);
        QCOMPARE(pick->isVisible(), quickPick);
        // Each key goes to whatever has focus at that moment, since focus can move between the
        // cell editor and the list. Events are processed after each key so that work queued by the
        // key is finished before the next one.
        for (const QChar key : keys) {
            QWidget* target = QApplication::focusWidget();
            QVERIFY(target);
            QTest::keyClick(target, key == QLatin1Char('e')   ? Qt::Key_Return
                                    : key == QLatin1Char('t') ? Qt::Key_Tab
                                                              : Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
        QVERIFY(!pick->isVisible());
        const QStringList shown = {f.cell(0, 1), f.cell(0, 2), f.cell(0, 3), f.cell(0, 4),
                                   f.cell(0, 5), f.cell(0, 6), f.cell(0, 7)};
        QCOMPARE(shown, line);
        // No other line holds an amount, so the total equals this line's amount, or 0.00 when the
        // amount is empty.
        QCOMPARE(f.edit("edtTotal")->text(), line.at(5).isEmpty() ? QStringLiteral("0.00") : line.at(5));
        // None of these rows may raise any message.
        QVERIFY(f.messages.isEmpty());
    }

    // Setting Main/ShowSgProduct to false in the ini before show() makes QuickPickFlag() false.
    // Typing a matching code then opens no list, while the amount and total still work: 2 × 3 =
    // 6.00. Enabling quick pick again at run time makes a click on the name column open the list.
    void quickPickSwitchedOff()
    {
        EditorFixture f;
        addProduct(QStringLiteral("GQ01"), QStringLiteral("钢琴课"), QStringLiteral("课时"),
                   QStringLiteral("120"));
        QVERIFY(WriteIniBool(QStringLiteral("Main"), QStringLiteral("ShowSgProduct"), false, kConfigIni));
        QVERIFY(f.show());
        QVERIFY(!QuickPickFlag());
        f.clickCell(0, 1);
        f.typeCell(0, 1, QStringLiteral("g"));
        QVERIFY(!f.quickPick()->isVisible());
        f.typeCell(0, 4, QStringLiteral("2"));
        f.typeCell(0, 5, QStringLiteral("3"));
        QCOMPARE(f.edit("edtTotal")->text(), QStringLiteral("6.00"));
        f.frm()->SetQuickPickEnabled(true);
        f.clickCell(1, 2);
        QVERIFY(f.quickPick()->isVisible());
    }
};

// QTEST_MAIN supplies main(), creating the application object and running every test slot. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLineGrid)
#include "tst_linegrid.moc"
