/*
 * Drives the receipt editor TfrmEdit through EditorFixture. It types into combo boxes, line edits
 * and grid cells, clicks buttons found by object name, then checks what was stored with SQL.
 * Results are read from the receiptSaved and editModeChanged signals, from the messages the
 * fixture collects and from NewReceiptNo, which shows whether the numbering counter moved.
 * storeReceipt puts receipts in through ReceiptStore directly, so they can be opened for
 * correction. ClockMoved and Clock::SetOffset shift the program's clock, letting tests see whether
 * the date picker and numbering follow it.
 */
#include "EditorFixture.h"

#include "core/Clock.h"
#include "core/DateFormats.h"
#include "core/Money.h"
#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "receipts/Amounts.h"
#include "receipts/Numbering.h"
#include "receipts/ReceiptStore.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <optional>

// Registering PrintAction lets it serve as a QTest data column and be read back from a QSignalSpy
// argument with value<>().
Q_DECLARE_METATYPE(TfrmEdit::PrintAction)

namespace {

/// The program's clock moved for the life of the object.
struct ClockMoved
{
    explicit ClockMoved(qint64 seconds) { Clock::SetOffset(seconds); }
    // The destructor resets the offset to zero rather than to an earlier offset, and it also runs
    // when a failing QCOMPARE returns early from a test.
    ~ClockMoved() { Clock::SetOffset(0); }
};

/// A stored receipt made through the store, with @p lineCount lines of 1 × 10.00.
QString storeReceipt(int lineCount, const QString& name = QStringLiteral("王小明"))
{
    ReceiptDraft draft;
    // This takes the scheme's next number, the same one the editor shows, so several tests compare
    // it with the number field.
    draft.main.ReceiptNO = NewReceiptNo();
    draft.main.ReceiptDate = QStringLiteral("2024-03-05 09:10:11");
    draft.main.Paytype = QStringLiteral("现金");
    draft.main.Creater = CurrentUser.Realname;
    // The total is built from the line count, so three lines give "30.00", matching three lines of
    // 1 × 10.00.
    draft.main.Total = QString::number(lineCount * 10) + QStringLiteral(".00");
    draft.student.StudentName = name;
    draft.student.School = QStringLiteral("一中");
    for (int i = 1; i <= lineCount; ++i) {
        draft.lines.append({QStringLiteral("C%1").arg(i), QStringLiteral("项目%1").arg(i),
                            QStringLiteral("次"), QStringLiteral("1"), QStringLiteral("10.00"),
                            QStringLiteral("10.00"), QString()});
    }
    const SaveOutcome outcome = ReceiptStore::SaveNewReceipt(draft, CurrentUser);
    // A failure is only logged, and the calling test then fails on its own checks of the returned
    // number.
    if (!outcome.ok)
        qWarning() << "storing the fixture receipt failed:" << outcome.error;
    return outcome.receiptNo;
}

int receiptCount()
{
    return scalar(QStringLiteral("select count(*) from tb_ReceiptMain")).toInt();
}

} // namespace

class TestEditFrm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstShowFillsTheForm_data()
    {
        QTest::addColumn<QString>("schoolSetting");
        QTest::addColumn<QString>("school");
        QTest::newRow("no school preset") << QString() << QString();
        QTest::newRow("school preset") << QStringLiteral("第一中学") << QStringLiteral("第一中学");
    }
    void firstShowFillsTheForm()
    {
        QFETCH(QString, schoolSetting);
        QFETCH(QString, school);
        EditorFixture f;
        // School rows go in as 乙校 then 甲校, outside pinyin order, yet the school box must show the
        // preset or nothing rather than a first entry.
        QVERIFY(ExecSql(QStringLiteral("insert into tb_School (Name) values ('乙校'), ('甲校')")));
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Grade (Name) values ('二班'), ('一班')")));
        if (!schoolSetting.isNull())
            QVERIFY(
                WriteIniString(QStringLiteral("Main"), QStringLiteral("School"), schoolSetting, kConfigIni));
        QVERIFY(f.show());

        QCOMPARE(f.box("cbbSchool")->currentText(), school);
        QCOMPARE(f.box("cbbSchool")->count(), 2);
        // Every other list shows its first name in pinyin order.
        QCOMPARE(f.box("cbbGrade")->currentText(), QStringLiteral("二班"));
        QCOMPARE(f.box("cbbPaytype")->currentText(), QStringLiteral("刷卡"));
        QCOMPARE(f.box("cbbPaytype")->count(), 5);
        // Showing the next number does not use it up, so NewReceiptNo still returns the same text.
        QCOMPARE(f.edit("edtReceiptNo")->text(), NewReceiptNo());
        // A freshly shown editor's total reads "0", while after a save or a clear it reads "0.00".
        QCOMPARE(f.edit("edtTotal")->text(), QStringLiteral("0"));
        for (const char* name : {"btnClean", "btnSave", "btnSave_Preview", "btnSave_Print"})
            QVERIFY2(f.button(name)->isEnabled(), name);
        QVERIFY(!f.button("btnCancel")->isEnabled());
        QVERIFY(!f.button("btnEdit")->isEnabled());
        // Column 0 holds the line number, as cell(11, 0) reading "12" shows in the twelve-line
        // test, so code, name, count, price and amount lie to its right.
        QCOMPARE(f.grid()->rowCount(), 10);
        QCOMPARE(f.grid()->columnCount(), 8);
    }

    void receiptDateByHandOrByClock_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("byHand");
        // The EditReceiptDate setting enables the picker when unset or "1", and disables it only
        // for "0".
        QTest::newRow("unset: by hand") << QString() << true;
        QTest::newRow("1: by hand") << QStringLiteral("1") << true;
        QTest::newRow("0: follows the clock") << QStringLiteral("0") << false;
    }
    void receiptDateByHandOrByClock()
    {
        QFETCH(QString, setting);
        QFETCH(bool, byHand);
        EditorFixture f;
        if (!setting.isNull())
            QVERIFY(WriteIniString(QStringLiteral("Main"), QStringLiteral("EditReceiptDate"), setting,
                                   kConfigIni));
        QVERIFY(f.show());
        auto* date = f.child<QDateTimeEdit>("dtpReceiptDate");
        auto* timer = f.frm()->findChild<QTimer*>(QStringLiteral("tmrTime"));
        QVERIFY(timer);
        QCOMPARE(date->isEnabled(), byHand);
        QVERIFY(timer->isActive()); // an untouched date follows the clock in both modes
        QCOMPARE(date->displayFormat(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!byHand) {
            // A date far in the past is pulled back to today within 2.5 s, which proves the timer
            // overwrites a picker that cannot be set by hand.
            date->setDateTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
            QTRY_VERIFY_WITH_TIMEOUT(date->dateTime().date() == QDate::currentDate(), 2500);
        }
    }

    // With the date set by hand, a date nobody touched is the moment of
    // storing, not the moment the editor was first shown.
    void untouchedDateFollowsTheClock()
    {
        EditorFixture f;
        QVERIFY(f.show());
        auto* date = f.child<QDateTimeEdit>("dtpReceiptDate");
        QVERIFY(date->isEnabled());
        // Waiting over a second lets the clock tick past the time shown when the editor opened, so
        // a stored date taken from the first show would fall before the before stamp.
        QTest::qWait(1100);
        f.typeLine(0, QStringLiteral("A"), QStringLiteral("课"), QStringLiteral("1"), QStringLiteral("5"));
        const QString before = DateTimeToText(QDateTime::currentDateTime());
        QSignalSpy saved(f.frm(), &TfrmEdit::receiptSaved);
        f.click("btnSave");
        QCOMPARE(saved.count(), 1);
        const QString stored =
            scalar(QStringLiteral("select ReceiptDate from tb_ReceiptMain where ReceiptNO = ?"),
                   {saved.at(0).at(0).toString()});
        // Text comparison is enough because the stored format is fixed width, year first, so text
        // order is time order.
        QVERIFY2(stored >= before, qPrintable(stored + QStringLiteral(" < ") + before));
        // The field shows the clock as it goes.
        const QDateTime shown = date->dateTime();
        QTRY_VERIFY_WITH_TIMEOUT(date->dateTime() > shown, 2500);
    }

    // A date set by hand is for a batch of paper receipts entered
    // afterwards: it stays, marked, for every following receipt until "现在"
    // or "清空输入" gives the date back to the clock (moved here a day on,
    // so that following it shows).
    void dateSetByHandHoldsUntilClearOrNow_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::newRow("现在") << "btnDateNow";
        QTest::newRow("清空输入") << "btnClean";
    }
    void dateSetByHandHoldsUntilClearOrNow()
    {
        QFETCH(QString, buttonName);
        EditorFixture f;
        QVERIFY(f.show());
        auto* date = f.child<QDateTimeEdit>("dtpReceiptDate");
        auto* now = f.child<QToolButton>("btnDateNow");
        // The 现在 button is hidden while the date follows the clock and appears only once a date is
        // set by hand.
        QVERIFY(!now->isVisible());
        date->setFocus();
        date->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(date, QStringLiteral("2020"));
        QCOMPARE(date->date().year(), 2020);
        const QDateTime typed = date->dateTime();
        QVERIFY(now->isVisible()); // marked as fixed
        QVERIFY(!date->toolTip().isEmpty());
        QTest::qWait(1100);
        QCOMPARE(date->dateTime(), typed); // the clock leaves it alone
        // With the clock a day ahead, each save must still store the typed moment, not the
        // clock's.
        ClockMoved tomorrow(24 * 3600);
        for (int receipt = 0; receipt < 2; ++receipt) {
            f.typeLine(0, QStringLiteral("A"), QStringLiteral("课"), QStringLiteral("1"), QStringLiteral("5"));
            QSignalSpy saved(f.frm(), &TfrmEdit::receiptSaved);
            f.click("btnSave");
            QCOMPARE(saved.count(), 1);
            QCOMPARE(scalar(QStringLiteral("select ReceiptDate from tb_ReceiptMain where ReceiptNO = ?"),
                            {saved.at(0).at(0).toString()}),
                     DateTimeToText(typed));
            QTest::qWait(1100);
            QCOMPARE(date->dateTime(), typed); // still fixed for the next receipt
            QVERIFY(now->isVisible());
        }
        SaveScreenshot(f.frm(), QStringLiteral("editfrm-date-fixed"));
        QTest::mouseClick(f.child<QAbstractButton>(buttonName.toLatin1().constData()), Qt::LeftButton);
        QVERIFY(!now->isVisible());
        QVERIFY(date->toolTip().isEmpty());
        // Clock::Now includes the offset, and the QTRY below confirms the picker lands on
        // tomorrow's date, so it follows the program clock and not the system date.
        QCOMPARE(date->date(), Clock::Now().date());
        QTRY_COMPARE_WITH_TIMEOUT(date->date(), QDate::currentDate().addDays(1), 2500);
    }

    // The clock, moved past midnight, never touches the picker while the
    // user is in it: a month turned to in the open calendar, or a date half
    // typed, stays. Left alone again, the picker follows the clock.
    void theClockNeverMovesThePickerUnderTheHand_data()
    {
        QTest::addColumn<bool>("calendar");
        QTest::newRow("calendar open, another month shown") << true;
        QTest::newRow("the picker has the keyboard") << false;
    }
    void theClockNeverMovesThePickerUnderTheHand()
    {
        QFETCH(bool, calendar);
        EditorFixture f;
        QVERIFY(f.show());
        auto* date = f.child<QDateTimeEdit>("dtpReceiptDate");
        const QDateTime before = date->dateTime();
        if (calendar) {
            // Clicking near the right edge hits the drop-down arrow and opens the calendar popup.
            QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
            QCalendarWidget* popup = date->calendarWidget();
            QTRY_VERIFY(popup->isVisible());
            popup->showPreviousMonth(); // as its arrow does
        } else {
            date->setFocus();
            // Focusing the picker with its day section selected stands for a date half typed.
            date->setSelectedSection(QDateTimeEdit::DaySection);
        }
        QCalendarWidget* popup = date->calendarWidget();
        const int shownMonth = popup->monthShown();
        const QString text = date->text();
        ClockMoved tomorrow(24 * 3600);
        // 1.3 s gives the clock timer at least one tick after the jump while the user is still in
        // the picker.
        QTest::qWait(1300);
        QCOMPARE(date->text(), text);
        if (calendar) {
            QVERIFY(popup->isVisible());
            QCOMPARE(popup->monthShown(), shownMonth);
            QTest::keyClick(popup, Qt::Key_Escape);
            QTRY_VERIFY(!popup->isVisible());
        }
        // Moving focus elsewhere lets the picker go, and it then follows the moved clock to a day
        // after the date it showed first.
        f.edit("edtStudentPhone")->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(date->date(), before.date().addDays(1), 2500);
        QVERIFY(!f.child<QToolButton>("btnDateNow")->isVisible());
    }

    void emptyReceiptIsRefused_data()
    {
        QTest::addColumn<bool>("student");
        QTest::addColumn<bool>("lineWithoutAmount");
        QTest::newRow("empty editor") << false << false;
        QTest::newRow("student only") << true << false;
        QTest::newRow("a line without an amount") << true << true;
    }
    void emptyReceiptIsRefused()
    {
        QFETCH(bool, student);
        QFETCH(bool, lineWithoutAmount);
        EditorFixture f;
        QVERIFY(f.show());
        const QString shownNo = f.edit("edtReceiptNo")->text();
        if (student)
            f.setText("cbbStudentName", QStringLiteral("李雷"));
        if (lineWithoutAmount) {
            f.typeCell(0, 1, QStringLiteral("A01"));
            f.typeCell(0, 2, QStringLiteral("钢琴课"));
        }
        QSignalSpy saved(f.frm(), &TfrmEdit::receiptSaved);
        f.click("btnSave");
        QCOMPARE(saved.count(), 0);
        // An editor with no line that has an amount is refused as information, not as an error.
        QCOMPARE(f.messages.texts(MessageKind::Info), QStringList{QStringLiteral("请至少填写一条收费明细")});
        QCOMPARE(f.messages.texts(MessageKind::Error), QStringList());
        QCOMPARE(receiptCount(), 0);
        // No student row is written and the counter does not move, so the refusal comes before
        // anything is stored.
        QCOMPARE(scalar(QStringLiteral("select count(*) from tb_Student")), QStringLiteral("0"));
        QCOMPARE(NewReceiptNo(), shownNo); // no number used up
        QCOMPARE(f.edit("edtReceiptNo")->text(), shownNo);
        if (student)
            QCOMPARE(f.box("cbbStudentName")->currentText(), QStringLiteral("李雷"));
    }

    void savingStoresOnlyLinesWithAmounts_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<TfrmEdit::PrintAction>("action");
        QTest::newRow("仅保存收据") << "btnSave" << TfrmEdit::PrintAction::None;
        QTest::newRow("保存并预览") << "btnSave_Preview" << TfrmEdit::PrintAction::Preview;
        QTest::newRow("保存并打印") << "btnSave_Print" << TfrmEdit::PrintAction::Print;
    }
    void savingStoresOnlyLinesWithAmounts()
    {
        QFETCH(QString, buttonName);
        QFETCH(TfrmEdit::PrintAction, action);
        EditorFixture f;
        QVERIFY(f.show());
        QSignalSpy saved(f.frm(), &TfrmEdit::receiptSaved);
        const QString shownNo = f.edit("edtReceiptNo")->text();
        f.setText("cbbStudentName", QStringLiteral("李雷"));
        f.setText("cbbSchool", QStringLiteral("实验小学"));
        f.setText("cbbGrade", QStringLiteral("三年级"));
        f.setText("cbbPaytype", QStringLiteral("微信"));
        f.setText("cbbCashier", QStringLiteral("赵出纳"));
        // The arguments after the row are code, name, count and price, and the amount column is
        // filled from them.
        f.typeLine(1, QStringLiteral("A01"), QStringLiteral("钢琴课"), QStringLiteral("3"),
                   QStringLiteral("12.5"));
        f.typeLine(4, QStringLiteral("B02"), QStringLiteral("教材"), QStringLiteral("1"),
                   QStringLiteral("45"));
        f.typeCell(6, 1, QStringLiteral("X99")); // code and name without an amount: not stored
        f.typeCell(6, 2, QStringLiteral("备用"));
        // 3 × 12.5 = 37.5 plus 1 × 45 gives 82.50.
        QCOMPARE(f.edit("edtTotal")->text(), QStringLiteral("82.50"));

        QTest::mouseClick(f.button(buttonName.toLatin1().constData()), Qt::LeftButton);

        QVERIFY2(f.messages.texts(MessageKind::Error).isEmpty(),
                 qPrintable(f.messages.texts(MessageKind::Error).join('\n')));
        // This folder has no templates: printing after the save says so, the
        // receipt stays stored.
        QCOMPARE(f.messages.texts(MessageKind::Info).size(), action == TfrmEdit::PrintAction::None ? 0 : 1);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toString(), shownNo);
        QCOMPARE(saved.at(0).at(1).value<TfrmEdit::PrintAction>(), action);
        QCOMPARE(storedLines(shownNo), QStringList({QStringLiteral("1|A01|钢琴课|3|12.5|37.5"),
                                                    QStringLiteral("2|B02|教材|1|45|45")}));
        const SqlParams no = {shownNo};
        QCOMPARE(scalar(QStringLiteral("select Creater from tb_ReceiptMain where ReceiptNO = ?"), no),
                 QStringLiteral("张会计"));
        QCOMPARE(scalar(QStringLiteral("select Total from tb_ReceiptMain where ReceiptNO = ?"), no),
                 QStringLiteral("82.5"));
        QCOMPARE(
            scalar(QStringLiteral("select Paytype || '/' || Cashier || '/' || StudentName || '/' || School "
                                  "from tb_ReceiptMain where ReceiptNO = ?"),
                   no),
            QStringLiteral("微信/赵出纳/李雷/实验小学"));
        // The save also creates exactly one student row for the name typed.
        QCOMPARE(scalar(QStringLiteral("select count(*) from tb_Student where StudentName = '李雷'")),
                 QStringLiteral("1"));

        // The editor is ready for the next receipt: new number, empty student
        // and lines, payment type and staff kept.
        QCOMPARE(f.edit("edtReceiptNo")->text(), NewReceiptNo());
        QVERIFY(f.edit("edtReceiptNo")->text() != shownNo);
        QCOMPARE(f.box("cbbStudentName")->currentText(), QString());
        QCOMPARE(f.box("cbbSchool")->currentText(), QString());
        // After a save the payment type and cashier stay, while the student fields, lines and
        // total are emptied.
        QCOMPARE(f.box("cbbPaytype")->currentText(), QStringLiteral("微信"));
        QCOMPARE(f.box("cbbCashier")->currentText(), QStringLiteral("赵出纳"));
        QCOMPARE(f.cell(1, 1), QString());
        QCOMPARE(f.cell(4, 6), QString());
        QCOMPARE(f.edit("edtTotal")->text(), QStringLiteral("0.00"));
    }

    void takenNumberIsReplaced()
    {
        EditorFixture f;
        QVERIFY(f.show());
        const QString first = storeReceipt(2);
        QVERIFY(f.frm()->OpenReceipt(first));
        // Cancelling a correction leaves the opened receipt's number in the field, even though
        // that number is already taken.
        f.click("btnCancel"); // the number field keeps the cancelled receipt's number
        QCOMPARE(f.edit("edtReceiptNo")->text(), first);
        f.setText("cbbStudentName", QStringLiteral("韩梅梅"));
        f.typeLine(0, QStringLiteral("A"), QStringLiteral("课时"), QStringLiteral("2"), QStringLiteral("50"));
        QSignalSpy saved(f.frm(), &TfrmEdit::receiptSaved);
        f.click("btnSave");

        QCOMPARE(saved.count(), 1);
        const QString second = saved.at(0).at(0).toString();
        // The save takes a fresh number and leaves the first receipt's two lines and student
        // untouched.
        QVERIFY(second != first);
        QCOMPARE(storedLines(first).size(), 2);
        QCOMPARE(storedLines(second), QStringList{QStringLiteral("1|A|课时|2|50|100")});
        QCOMPARE(
            scalar(QStringLiteral("select StudentName from tb_ReceiptMain where ReceiptNO = ?"), {first}),
            QStringLiteral("王小明"));
    }

    void correctionRenumbersLinesAndKeepsCreator()
    {
        // The fixture's name becomes CurrentUser.Realname, which storeReceipt writes as Creater.
        // The user is then switched so that creator and editor differ.
        EditorFixture f(QStringLiteral("原开票人"));
        QVERIFY(f.show());
        const QString no = storeReceipt(3);
        CurrentUser.Realname = QStringLiteral("修改人");
        QSignalSpy modes(f.frm(), &TfrmEdit::editModeChanged);
        QSignalSpy saved(f.frm(), &TfrmEdit::receiptSaved);

        QVERIFY(f.frm()->OpenReceipt(no));
        // Opening a receipt emits editModeChanged(true) once, locks the number field, disables
        // 仅保存收据 and enables 修改收据.
        QCOMPARE(modes.count(), 1);
        QCOMPARE(modes.at(0).at(0).toBool(), true);
        QVERIFY(!f.edit("edtReceiptNo")->isEnabled());
        QVERIFY(!f.button("btnSave")->isEnabled());
        QVERIFY(f.button("btnEdit")->isEnabled());
        QCOMPARE(f.edit("edtReceiptNo")->text(), no);
        QCOMPARE(f.box("cbbStudentName")->currentText(), QStringLiteral("王小明"));
        QCOMPARE(f.cell(1, 1), QStringLiteral("C2"));
        QCOMPARE(f.cell(1, 5), QStringLiteral("10.00"));
        QCOMPARE(f.edit("edtTotal")->text(), QStringLiteral("30.00"));
        // The stored moment of issue is shown whole, so a correction keeps it.
        QCOMPARE(f.child<QDateTimeEdit>("dtpReceiptDate")->dateTime(),
                 QDateTime(QDate(2024, 3, 5), QTime(9, 10, 11)));

        f.grid()->setCurrentCell(1, 2);
        f.frm()->findChild<QAction*>(QStringLiteral("mniCleanLine"))->trigger();
        f.typeCell(2, 4, QStringLiteral("4"));
        QCOMPARE(f.edit("edtTotal")->text(), QStringLiteral("50.00"));
        f.click("btnEdit");

        QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.texts(MessageKind::Error).join('\n')));
        QCOMPARE(storedLines(no),
                 QStringList({QStringLiteral("1|C1|项目1|1|10|10"), QStringLiteral("2|C3|项目3|4|10|40")}));
        const SqlParams p = {no};
        QCOMPARE(scalar(QStringLiteral("select Creater from tb_ReceiptMain where ReceiptNO = ?"), p),
                 QStringLiteral("原开票人"));
        QCOMPARE(scalar(QStringLiteral("select LastEditor from tb_ReceiptMain where ReceiptNO = ?"), p),
                 QStringLiteral("修改人"));
        QCOMPARE(scalar(QStringLiteral("select PrintTimes from tb_ReceiptMain where ReceiptNO = ?"), p),
                 QStringLiteral("0"));
        QCOMPARE(scalar(QStringLiteral("select ReceiptDate from tb_ReceiptMain where ReceiptNO = ?"), p),
                 QStringLiteral("2024-03-05 09:10:11"));
        QCOMPARE(receiptCount(), 1);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toString(), no);
        // After the correction is stored the editor leaves editing mode and offers the next new
        // number.
        QCOMPARE(modes.count(), 2);
        QCOMPARE(modes.at(1).at(0).toBool(), false);
        QVERIFY(f.button("btnSave")->isEnabled());
        QCOMPARE(f.edit("edtReceiptNo")->text(), NewReceiptNo());
        QCOMPARE(f.cell(0, 1), QString());
    }

    void moreThanTenLinesSurviveACorrection()
    {
        EditorFixture f;
        QVERIFY(f.show());
        const QString no = storeReceipt(12);
        QCOMPARE(storedLines(no).size(), 12);
        QVERIFY(f.frm()->OpenReceipt(no));
        // The grid grows past its usual ten rows to hold all twelve lines, and returns to ten once
        // the correction is stored.
        QCOMPARE(f.grid()->rowCount(), 12);
        QCOMPARE(f.cell(11, 0), QStringLiteral("12"));
        QCOMPARE(f.cell(11, 1), QStringLiteral("C12"));
        QCOMPARE(f.edit("edtTotal")->text(), QStringLiteral("120.00"));
        f.click("btnEdit");
        QCOMPARE(storedLines(no).size(), 12);
        QCOMPARE(storedLines(no).last(), QStringLiteral("12|C12|项目12|1|10|10"));
        QCOMPARE(f.grid()->rowCount(), 10);
    }

    void cancellingLeavesTheStoredReceipt()
    {
        EditorFixture f;
        QVERIFY(f.show());
        const QString no = storeReceipt(2);
        QVERIFY(f.frm()->OpenReceipt(no));
        f.typeCell(0, 4, QStringLiteral("9"));
        f.click("btnCancel");
        QCOMPARE(storedLines(no),
                 QStringList({QStringLiteral("1|C1|项目1|1|10|10"), QStringLiteral("2|C2|项目2|1|10|10")}));
        QVERIFY(!f.frm()->isEditing());
        QVERIFY(f.button("btnSave")->isEnabled());
        QVERIFY(!f.button("btnEdit")->isEnabled());
        QVERIFY(f.edit("edtReceiptNo")->isEnabled());
        QCOMPARE(f.box("cbbStudentName")->currentText(), QString());
        QCOMPARE(f.cell(0, 1), QString());
    }

    void openingBringsTheEditorTabForward()
    {
        EditorFixture f;
        QTabWidget tabs;
        auto* page = new QWidget;
        tabs.addTab(page, QStringLiteral("收据编辑"));
        tabs.addTab(new QWidget, QStringLiteral("收据记录"));
        TfrmEdit* frm = f.show(page);
        QVERIFY(frm);
        // After release the tab widget's page holds the editor for the rest of the test.
        f.release();
        tabs.setCurrentIndex(1);
        QVERIFY(frm->OpenReceipt(storeReceipt(1)));
        // Opening a receipt switches the tab widget back to the page that holds the editor.
        QCOMPARE(tabs.currentIndex(), 0);
    }

    void openingAMissingReceiptChangesNothing()
    {
        EditorFixture f;
        QVERIFY(f.show());
        f.setText("cbbStudentName", QStringLiteral("留着"));
        // An unknown number returns false with one error, and what was typed stays in place.
        QVERIFY(!f.frm()->OpenReceipt(QStringLiteral("NO-SUCH")));
        QCOMPARE(f.messages.texts(MessageKind::Error).size(), 1);
        QVERIFY(!f.frm()->isEditing());
        QCOMPARE(f.box("cbbStudentName")->currentText(), QStringLiteral("留着"));
    }

    void refusedStoresLeaveNothingBehind_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("markedLine");
        QTest::newRow("total typed as text") << QStringLiteral("八十") << QString() << -1;
        QTest::newRow("price emptied to '-' after the amount") << QString() << QStringLiteral("-") << 2;
    }
    void refusedStoresLeaveNothingBehind()
    {
        QFETCH(QString, total);
        QFETCH(QString, price);
        QFETCH(int, markedLine);
        EditorFixture f;
        QVERIFY(f.show());
        const QString shownNo = f.edit("edtReceiptNo")->text();
        f.setText("cbbStudentName", QStringLiteral("新同学"));
        f.typeLine(0, QStringLiteral("A"), QStringLiteral("课"), QStringLiteral("1"), QStringLiteral("5"));
        f.typeLine(1, QStringLiteral("B"), QStringLiteral("书"), QStringLiteral("2"), QStringLiteral("8"));
        if (!price.isEmpty())
            f.typeCell(1, 5, price);
        if (!total.isEmpty())
            f.setText("edtTotal", total);
        // Messages from typing are cleared so that only the save's own error is counted.
        f.messages.clear();
        f.click("btnSave");

        QCOMPARE(f.messages.texts(MessageKind::Error).size(), 1);
        QCOMPARE(receiptCount(), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from tb_ReceiptDetail")), QStringLiteral("0"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tb_Student")), QStringLiteral("0"));
        QCOMPARE(NewReceiptNo(), shownNo); // the counter did not move
        QCOMPARE(f.box("cbbStudentName")->currentText(), QStringLiteral("新同学"));
        QCOMPARE(f.cell(1, 1), QStringLiteral("B"));
        if (markedLine > 0)
            QCOMPARE(f.grid()->currentRow(), markedLine - 1);
    }

    void theCellBeingTypedCounts()
    {
        EditorFixture f;
        QVERIFY(f.show());
        f.typeLine(0, QStringLiteral("A"), QStringLiteral("课"), QStringLiteral("2"), QStringLiteral("5"));
        // With leave false the cell editor stays open, so the save must take in the text still
        // being typed.
        f.typeCell(0, 3, QStringLiteral("套"), /*leave=*/false);
        QSignalSpy saved(f.frm(), &TfrmEdit::receiptSaved);
        f.click("btnSave");
        QCOMPARE(saved.count(), 1);
        QCOMPARE(scalar(QStringLiteral("select ProUnit from tb_ReceiptDetail where ReceiptNO = ?"),
                        {saved.at(0).at(0).toString()}),
                 QStringLiteral("套"));
    }

    void aWrongNumberLeftOpenIsReportedOnce()
    {
        EditorFixture f;
        QVERIFY(f.show());
        f.typeLine(0, QStringLiteral("A"), QStringLiteral("课"), QStringLiteral("2"), QStringLiteral("5"));
        f.typeCell(0, 4, QStringLiteral("-"), /*leave=*/false);
        f.click("btnSave");
        // Processing events lets any report from the closing cell editor arrive before the
        // messages are counted.
        QCoreApplication::processEvents();
        QCOMPARE(f.messages.texts(MessageKind::Error).size(), 1);
        QCOMPARE(receiptCount(), 0);
        // Emptying the form says nothing about the number it throws away.
        f.typeCell(0, 4, QStringLiteral("-"), /*leave=*/false);
        f.click("btnClean");
        QCoreApplication::processEvents();
        // The count is still one, so clearing an open, wrong cell adds no second error.
        QCOMPARE(f.messages.texts(MessageKind::Error).size(), 1);
        QCOMPARE(f.cell(0, 4), QString());
    }

    void oddTextsAreStoredIntact()
    {
        EditorFixture f;
        QVERIFY(f.show());
        // Quotes, SQL-like text, 1000 CJK characters and emoji outside the BMP must come back from
        // the database unchanged.
        const QString quoted = QStringLiteral("O'Brien \"Bob\"; drop table tb_Student; --");
        const QString longName = QString(1000, QChar(0x5F20));
        const QString emoji = QStringLiteral("🎹 钢琴 👍");
        f.setText("cbbStudentName", quoted);
        f.setText("edtAddress", longName);
        f.setText("cbbRemark", emoji);
        // A code that starts with an apostrophe must survive too.
        f.typeLine(0, QStringLiteral("'1"), emoji, QStringLiteral("1"), QStringLiteral("9.99"));
        QSignalSpy saved(f.frm(), &TfrmEdit::receiptSaved);
        f.click("btnSave");
        QCOMPARE(saved.count(), 1);

        QVERIFY(f.frm()->OpenReceipt(saved.at(0).at(0).toString()));
        QCOMPARE(f.box("cbbStudentName")->currentText(), quoted);
        QCOMPARE(f.edit("edtAddress")->text(), longName);
        QCOMPARE(f.box("cbbRemark")->currentText(), emoji);
        QCOMPARE(f.cell(0, 1), QStringLiteral("'1"));
        QCOMPARE(f.cell(0, 2), emoji);
        QCOMPARE(scalar(QStringLiteral("select count(*) from tb_Student")), QStringLiteral("1"));
    }

    void negativeTotalIsRefusedPlainly()
    {
        EditorFixture f;
        QVERIFY(f.show());
        f.typeLine(0, QStringLiteral("R"), QStringLiteral("退费"), QStringLiteral("1"),
                   QStringLiteral("-20"));
        // A price of -20 on one line makes the total -20.00 before saving is tried.
        QCOMPARE(f.edit("edtTotal")->text(), QStringLiteral("-20.00"));
        const QString shownNo = f.edit("edtReceiptNo")->text();
        f.messages.clear();
        QSignalSpy saved(f.frm(), &TfrmEdit::receiptSaved);
        f.click("btnSave");
        // A receipt is never stored with a negative total: the user is told
        // why, nothing is stored, and the line stays to be put right.
        QCOMPARE(saved.count(), 0);
        QCOMPARE(receiptCount(), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from tb_ReceiptDetail")), QStringLiteral("0"));
        const QStringList errors = f.messages.texts(MessageKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.value(0).contains(QStringLiteral("合计金额不能为负数")), qPrintable(errors.value(0)));
        QCOMPARE(f.cell(0, 5), QStringLiteral("-20"));
        QCOMPARE(NewReceiptNo(), shownNo);
        QCOMPARE(f.child<QLabel>("lblMsg")->text(), QStringLiteral("提示: 收据未保存"));
    }

    // 清空输入 and 修改收据 on a stored receipt: refused as an empty new
    // receipt is, the stored one untouched; a correction that is stored
    // leaves a log row with who and the totals before and after.
    void correctionIsCheckedAndLogged()
    {
        EditorFixture f(QStringLiteral("开票人"));
        QVERIFY(f.show());
        const QString no = storeReceipt(2);
        CurrentUser.Realname = QStringLiteral("修改人");
        QVERIFY(f.frm()->OpenReceipt(no));
        // 清空输入 on an opened receipt followed by 修改收据 is refused like an empty new receipt. Editing
        // mode stays and no log row is written.
        f.click("btnClean");
        QSignalSpy saved(f.frm(), &TfrmEdit::receiptSaved);
        f.click("btnEdit");
        QCOMPARE(saved.count(), 0);
        QCOMPARE(f.messages.texts(MessageKind::Info), QStringList{QStringLiteral("请至少填写一条收费明细")});
        QVERIFY(f.frm()->isEditing());
        QCOMPARE(storedLines(no).size(), 2);
        QCOMPARE(scalar(QStringLiteral("select StudentName || '/' || Total from tb_ReceiptMain")),
                 QStringLiteral("王小明/20"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tb_ReceiptLog")), QStringLiteral("0"));

        f.messages.clear();
        QVERIFY(f.frm()->OpenReceipt(no));
        f.setText("edtStudentPhone", QStringLiteral("13900000000"));
        f.typeCell(1, 4, QStringLiteral("3"));
        f.click("btnEdit");
        QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.texts(MessageKind::Error).join('\n')));
        QCOMPARE(saved.count(), 1);
        QCOMPARE(scalar(QStringLiteral("select Action || '/' || Who || '/' || Reason || '/' || ReceiptNO "
                                       "from tb_ReceiptLog")),
                 QStringLiteral("修改/修改人/合计金额：修改前 20.00，修改后 40.00/") + no);
        QCOMPARE(scalar(QStringLiteral("select count(*) from tb_ReceiptLog")), QStringLiteral("1"));
        QCOMPARE(f.child<QLabel>("lblMsg")->text(), QStringLiteral("提示: 收据 %1 已修改").arg(no));
    }

    // A receipt stored by an earlier version with its price rounded to fen
    // (100 × 0.125 stored as price 0.13, amount 12.50): fixing its telephone
    // number changes no amount, total or capitals, also when a price is
    // entered and left as it was.
    void correctingATelephoneKeepsEveryAmount()
    {
        EditorFixture f;
        QVERIFY(f.show());
        const QString no = storeReceipt(2);
        QVERIFY(ExecSql(QStringLiteral("update tb_ReceiptDetail set Num = 100, Price = 0.13, SubTotal = 12.50 "
                                       "where \"index\" = 1")));
        QVERIFY(ExecSql(QStringLiteral("update tb_ReceiptDetail set Num = 3, Price = 33.33, SubTotal = 100 "
                                       "where \"index\" = 2")));
        // TotalBig is written with MoneyToChinese so the stored capitals match 112.50.
        QVERIFY(ExecSql(QStringLiteral("update tb_ReceiptMain set Total = 112.50, TotalBig = ?"),
                        {MoneyToChinese(*Money::parse(QStringLiteral("112.50")))}));
        QVERIFY(f.frm()->OpenReceipt(no));
        QCOMPARE(f.cell(0, 5), QStringLiteral("0.13"));
        QCOMPARE(f.cell(0, 6), QStringLiteral("12.50"));
        f.typeCell(0, 5, QStringLiteral("0.13")); // the price entered and left as it was
        f.typeCell(1, 4, QStringLiteral("3"));
        QCOMPARE(f.cell(0, 6), QStringLiteral("12.50"));
        QCOMPARE(f.cell(1, 6), QStringLiteral("100.00"));
        QCOMPARE(f.edit("edtTotal")->text(), QStringLiteral("112.50"));
        f.setText("edtStudentPhone", QStringLiteral("13900000000"));
        f.click("btnEdit");
        QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.texts(MessageKind::Error).join('\n')));
        QCOMPARE(storedLines(no), QStringList({QStringLiteral("1|C1|项目1|100|0.13|12.5"),
                                               QStringLiteral("2|C2|项目2|3|33.33|100")}));
        // The total is read back as the number 112.5, and its capitals are unchanged.
        QCOMPARE(scalar(QStringLiteral("select Total || '/' || TotalBig || '/' || StudentPhone "
                                       "from tb_ReceiptMain")),
                 QStringLiteral("112.5/壹佰壹拾贰元伍角/13900000000"));
    }

    void staleShownNumberIsReplaced_data()
    {
        QTest::addColumn<bool>("pastMidnight");
        QTest::newRow("editor left open past midnight") << true;
        QTest::newRow("number stored and deleted by another desk while shown") << false;
    }
    // A number the editor shows but that is no longer the scheme's next is
    // not used: the receipt gets the next one, and the status says so.
    void staleShownNumberIsReplaced()
    {
        QFETCH(bool, pastMidnight);
        // The local guard puts the clock back to zero offset even when a check returns early.
        struct ClockBack
        {
            ~ClockBack() { Clock::SetOffset(0); }
        } clockBack;
        EditorFixture f;
        if (pastMidnight)
            Clock::SetOffset(-24 * 3600); // the editor opened yesterday evening
        QVERIFY(f.show());
        // The numbering gets prefix SJ with PreDate 1, and the pastMidnight row shows that the
        // number then changes with the date.
        QVERIFY(ExecSql(QStringLiteral("update tb_ReceiptNO set PreCustom = 'SJ', PreDate = 1")));
        f.frm()->RefreshReceiptNo();
        const QString shownNo = f.edit("edtReceiptNo")->text();
        Clock::SetOffset(0);
        if (!pastMidnight) {
            // Storing and then deleting the receipt advances the counter past the shown number,
            // even though no row keeps it.
            QCOMPARE(storeReceipt(1), shownNo); // another desk takes it...
            QVERIFY(ExecSql(QStringLiteral("delete from tb_ReceiptMain where ReceiptNO = ?"), {shownNo}));
            QVERIFY(ExecSql(QStringLiteral("delete from tb_ReceiptDetail where ReceiptNO = ?"), {shownNo}));
        }
        const QString next = NewReceiptNo();
        QVERIFY(next != shownNo);
        f.typeLine(0, QStringLiteral("A"), QStringLiteral("课时"), QStringLiteral("1"), QStringLiteral("50"));
        QSignalSpy saved(f.frm(), &TfrmEdit::receiptSaved);
        f.click("btnSave");
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toString(), next);
        QCOMPARE(receiptCount(), 1);
        QCOMPARE(scalar(QStringLiteral("select ReceiptNO from tb_ReceiptMain")), next);
        const QString status = f.child<QLabel>("lblMsg")->text();
        // The status names both the number actually used and the stale one it replaced.
        QVERIFY2(status.startsWith(QStringLiteral("收据号已改为 ") + next), qPrintable(status));
        QVERIFY2(status.contains(shownNo), qPrintable(status));
        QCOMPARE(f.edit("edtReceiptNo")->text(), NewReceiptNo());
    }

    void aSecondClickDuringAStoreDoesNothing()
    {
        EditorFixture f;
        QVERIFY(f.show());
        f.typeLine(0, QStringLiteral("A"), QStringLiteral("课"), QStringLiteral("1"), QStringLiteral("5"));
        int clicksDuring = 0;
        // Clicks made from inside receiptSaved, while the first save is still on the stack, must
        // be ignored.
        connect(f.frm(), &TfrmEdit::receiptSaved, this, [&] {
            // What a preview window's event loop would let through.
            ++clicksDuring;
            f.click("btnSave");
            f.click("btnSave_Print");
        });
        f.click("btnSave");
        QCOMPARE(clicksDuring, 1);
        QCOMPARE(receiptCount(), 1);
        // The save button is enabled again once the first save has returned.
        QVERIFY(f.button("btnSave")->isEnabled());
    }

    // Another desk holds the database's write lock (it is saving): the
    // save waits in the background, the window goes on (its timers run)
    // and says that it waits, and in the end says "另一台电脑正在保存，请稍后再试"
    // with the typed receipt still in the editor. Saved again once the
    // other desk is done, it is stored. A stored receipt asked for from
    // the list meanwhile does not replace what is being saved.
    void anotherDeskSavingKeepsTheEditorWaiting()
    {
        EditorFixture f;
        QVERIFY(f.show());
        const QString stored = storeReceipt(1);
        f.setText("cbbStudentName", QStringLiteral("李雷"));
        f.typeLine(0, QStringLiteral("A"), QStringLiteral("课时"), QStringLiteral("2"), QStringLiteral("50"));
        auto holder = std::make_unique<Db::ScopedConnection>(Db::Current());
        // A second connection with an open transaction holds the database's write lock until it is
        // reset.
        auto held = std::make_unique<TransactionGuard>(holder->database());
        QVERIFY(held->isActive());

        int ticks = 0;
        QString seen;
        std::optional<bool> opened;
        QTimer sampler;
        // Every 50 ms the sampler records the save-state label once it is visible, and tries once
        // to open a stored receipt, which must be refused while the save waits.
        connect(&sampler, &QTimer::timeout, this, [&] {
            ++ticks;
            auto* state = f.child<QLabel>("lblSaveState");
            if (state && state->isVisible()) {
                seen = state->text();
                if (!opened)
                    opened = f.frm()->OpenReceipt(stored);
            }
        });
        sampler.start(50);
        f.click("btnSave");
        sampler.stop();
        QCOMPARE(opened, std::optional<bool>(false));
        QCOMPARE(f.messages.texts(MessageKind::Info),
                 (QStringList{QStringLiteral("正在保存收据，请在保存结束后再修改收据“%1”。").arg(stored),
                              QStringLiteral("另一台电脑正在保存，请稍后再试")}));
        QVERIFY(!f.frm()->isEditing());
        QVERIFY2(seen.startsWith(QStringLiteral("另一台电脑正在保存，正在等待")), qPrintable(seen));
        // More than 40 ticks at 50 ms means over two seconds of running event loop during one
        // click.
        QVERIFY2(ticks > 40, qPrintable(QString::number(ticks))); // the window went on meanwhile
        QVERIFY(!f.child<QLabel>("lblSaveState")->isVisible());
        QCOMPARE(f.box("cbbStudentName")->currentText(), QStringLiteral("李雷"));
        QCOMPARE(f.cell(0, 2), QStringLiteral("课时"));
        QVERIFY(f.button("btnSave")->isEnabled());
        held.reset();
        holder.reset();
        // The waited save stored nothing, so only storeReceipt's receipt exists.
        QCOMPARE(receiptCount(), 1);

        f.messages.clear();
        f.click("btnSave");
        QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.messages.value(0).text));
        QCOMPARE(receiptCount(), 2);
    }

    void numberFieldDoubleClickAsksForTheNumberingDialog()
    {
        EditorFixture f;
        QVERIFY(f.show());
        QSignalSpy asked(f.frm(), &TfrmEdit::receiptNoDoubleClicked);
        // A double click only asks for the numbering dialog by signal.
        QTest::mouseDClick(f.edit("edtReceiptNo"), Qt::LeftButton);
        QCOMPARE(asked.count(), 1);
    }

    void numberRefreshKeepsAnEditedReceiptsNumber()
    {
        EditorFixture f;
        QVERIFY(f.show());
        // Prefix SK, no date and BeginNum 0100 give the number SK0100.
        QVERIFY(ExecSql(
            QStringLiteral("update tb_ReceiptNO set PreCustom = 'SK', PreDate = 0, BeginNum = '0100'")));
        f.frm()->RefreshReceiptNo();
        QCOMPARE(f.edit("edtReceiptNo")->text(), QStringLiteral("SK0100"));
        const QString no = storeReceipt(1);
        QVERIFY(f.frm()->OpenReceipt(no));
        // A refresh while a receipt is opened leaves that receipt's number in place.
        f.frm()->RefreshReceiptNo();
        QCOMPARE(f.edit("edtReceiptNo")->text(), no);
    }

    void lookupChangesRefillTheirBox()
    {
        EditorFixture f;
        QVERIFY(f.show());
        f.setText("cbbTeacher", QStringLiteral("手填"));
        QVERIFY(ExecSql(
            QStringLiteral("insert into tb_Teacher (Name) values ('王老师'), ('Alice'), ('李老师')")));
        f.frm()->RefillLookup(QStringLiteral("tb_Teacher"));
        QComboBox* teacher = f.box("cbbTeacher");
        QCOMPARE(teacher->count(), 3);
        // Refilling the list keeps text typed by hand that matches no entry.
        QCOMPARE(teacher->currentText(), QStringLiteral("手填")); // what the box shows stays
        teacher->setCurrentIndex(teacher->findText(QStringLiteral("李老师")));
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Teacher (Name) values ('阿老师')")));
        f.frm()->RefillLookup(QStringLiteral("tb_Teacher"));
        QCOMPARE(teacher->count(), 4);
        // 阿老师 sorts ahead in pinyin and shifts the other entries' indexes, yet the box keeps the
        // same entry selected by its text.
        QCOMPARE(teacher->currentText(), QStringLiteral("李老师"));
        QCOMPARE(teacher->itemText(teacher->currentIndex()), QStringLiteral("李老师"));
        QCOMPARE(f.box("cbbMajor")->count(), 0);             // only its own box
        // A table that is not a lookup list is ignored, with no message.
        f.frm()->RefillLookup(QStringLiteral("tb_Student")); // not a lookup list: ignored
        QVERIFY(f.messages.isEmpty());
    }

    void clearButtonEmptiesStudentAndLinesOnly()
    {
        EditorFixture f;
        QVERIFY(f.show());
        f.setText("cbbStudentName", QStringLiteral("甲"));
        f.setText("cbbRemark", QStringLiteral("备注"));
        f.setText("cbbAccountant", QStringLiteral("会计"));
        f.typeLine(0, QStringLiteral("A"), QStringLiteral("课"), QStringLiteral("1"), QStringLiteral("5"));
        const QString no = f.edit("edtReceiptNo")->text();
        f.click("btnClean");
        QCOMPARE(f.box("cbbStudentName")->currentText(), QString());
        QCOMPARE(f.box("cbbRemark")->currentText(), QString());
        // 清空输入 keeps the staff and number fields, and empties the student, remark and lines,
        // resetting the total to 0.00.
        QCOMPARE(f.box("cbbAccountant")->currentText(), QStringLiteral("会计"));
        QCOMPARE(f.edit("edtReceiptNo")->text(), no);
        QCOMPARE(f.cell(0, 1), QString());
        QCOMPARE(f.edit("edtTotal")->text(), QStringLiteral("0.00"));
    }
};

// QTEST_MAIN is used because these tests show widgets.
QTEST_MAIN(TestEditFrm)
#include "tst_editfrm.moc"
