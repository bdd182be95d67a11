/*
 * Checks the receipt number scheme dialog, whose scheme is stored as PreCustom, PreDate and
 * BeginNum in tb_ReceiptNO. The tests cover the controls and captions, loading a stored scheme,
 * the live preview, and the digits-only counter. They also cover the administrator-only save and
 * the refusal of counters that cannot advance or would repeat a stored number. Further tests check
 * that only what the user changed is written, that editing a stored receipt disables saving, and
 * that the main menu reuses one non-modal dialog. init gives every test a fresh temporary program
 * folder, a message recorder and an administrator. Tests that do not call setScheme rely on the
 * folder's stored scheme of "", 1, "001".
 */
#include "WidgetTestSupport.h"

#include "app/MainFrm.h"
#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "receipts/ReceiptNoFrm.h"
#include "widgets/BaseFrm.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

class TestReceiptNoFrm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void controlsAndCaptions();
    void showLoadsScheme_data();
    void showLoadsScheme();
    void previewFollowsEveryInput();
    void counterTakesOnlyDigits();
    void nonAdministratorIsRefused();
    void administratorSaves();
    void blankPrefixIsStoredEmpty();
    void counterThatCannotAdvanceIsRefused_data();
    void counterThatCannotAdvanceIsRefused();
    void repeatingCounterIsRefused_data();
    void repeatingCounterIsRefused();
    void onlyWhatTheUserChangedIsWritten();
    void editingStoredReceiptBlocksSaving();
    void menuOpensTheOneDialog();

private:
    // Both are created in init and deleted in cleanup, so each test sees only its own messages and
    // database.
    TempProgramFolder* m_folder = nullptr;
    MessageRecorder* m_messages = nullptr;
};

namespace {

// qFatal stops the whole run when a control is renamed, rather than letting a test dereference a
// null pointer.
template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("missing control %s", name);
    return c;
}

// This is the six-digit date part the dialog puts in a number, e.g. June 1st 2018 gives "180601".
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyMMdd"));
}

// Only the first row is read, and no row gives an empty list. Values come back as text, so PreDate
// compares as "0" or "1".
QStringList storedScheme()
{
    QSqlQuery q = GetQuery(QStringLiteral("select PreCustom, PreDate, BeginNum from tb_ReceiptNO"));
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

// The update has no where clause, so every scheme row gets these values.
void setScheme(const QString& preCustom, int preDate, const QString& beginNum)
{
    QVERIFY(ExecSql(QStringLiteral("update tb_ReceiptNO set PreCustom = ?, PreDate = ?, BeginNum = ?"),
                    {preCustom, preDate, beginNum}));
}

// The new text goes through real key events, unlike setText, so the dialog's digit filter and its
// tracking of what the user typed both see it.
void replaceText(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

} // namespace

// The stored-receipt editing flag is global to the dialog class, so it is cleared here to keep one
// test's setting from blocking another's save.
void TestReceiptNoFrm::init()
{
    m_folder = new TempProgramFolder;
    m_messages = new MessageRecorder;
    QVERIFY(m_folder->isValid());
    CurrentUser.Realname = QStringLiteral("系统管理员");
    CurrentUser.Power = kRoleAdmin;
    TfrmReceiptNo::SetEditingStoredReceipt(false);
}

// The recorder is deleted before the folder it may point into.
void TestReceiptNoFrm::cleanup()
{
    delete m_messages;
    delete m_folder;
}

void TestReceiptNoFrm::controlsAndCaptions()
{
    TfrmReceiptNo dialog;
    QVERIFY(qobject_cast<TfrmBase*>(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("收据单号"));
    QCOMPARE(child<QLabel>(&dialog, "Label1")->text(), QStringLiteral("注意：收据单号不允许出现重复！"));
    QCOMPARE(child<QCheckBox>(&dialog, "chkPreCustom")->text(), QStringLiteral("自定义前缀"));
    QCOMPARE(child<QCheckBox>(&dialog, "chkPreDate")->text(), QStringLiteral("加日期前缀"));
    // The custom-start box is always ticked and disabled: the counter is always custom.
    auto* always = child<QCheckBox>(&dialog, "CheckBox1");
    QCOMPARE(always->text(), QStringLiteral("自定义起数"));
    QVERIFY(always->isChecked());
    QVERIFY(!always->isEnabled());
    QVERIFY(child<QLineEdit>(&dialog, "edtPreDate")->isReadOnly());
    QVERIFY(child<QLineEdit>(&dialog, "edtPreCustom"));
    QVERIFY(child<QLineEdit>(&dialog, "edtBeginNum"));
    QVERIFY(child<QLabel>(&dialog, "lblPreview")->styleSheet().contains(QStringLiteral("bold")));
    QCOMPARE(child<QLabel>(&dialog, "lblMsg")->text(), QStringLiteral("提示"));
    QCOMPARE(child<QPushButton>(&dialog, "btnSave")->text(), QStringLiteral("保存"));
}

void TestReceiptNoFrm::showLoadsScheme_data()
{
    QTest::addColumn<QString>("preCustom");
    QTest::addColumn<int>("preDate");
    QTest::addColumn<QString>("beginNum");
    QTest::addColumn<bool>("customChecked");
    QTest::addColumn<QString>("preview"); // "{date}" stands for today
    // Each preview is prefix + date + counter. The prefix box is ticked exactly when PreCustom is
    // not empty, and the date box when PreDate is not 0.
    QTest::newRow("date and counter") << "" << 1 << "001" << false << "{date}001";
    QTest::newRow("custom and counter") << "SK" << 0 << "0042" << true << "SK0042";
    QTest::newRow("all three") << "SK-" << 1 << "7" << true << "SK-{date}7";
}

void TestReceiptNoFrm::showLoadsScheme()
{
    QFETCH(QString, preCustom);
    QFETCH(int, preDate);
    QFETCH(QString, beginNum);
    QFETCH(bool, customChecked);
    QFETCH(QString, preview);
    setScheme(preCustom, preDate, beginNum);
    TfrmReceiptNo dialog;
    dialog.show();
    // The date field shows today's date part even when the date box is off, as in the second row.
    QCOMPARE(child<QLineEdit>(&dialog, "edtPreDate")->text(), today());
    QCOMPARE(child<QCheckBox>(&dialog, "chkPreCustom")->isChecked(), customChecked);
    QCOMPARE(child<QLineEdit>(&dialog, "edtPreCustom")->isEnabled(), customChecked);
    QCOMPARE(child<QCheckBox>(&dialog, "chkPreDate")->isChecked(), preDate != 0);
    QCOMPARE(child<QLineEdit>(&dialog, "edtPreDate")->isEnabled(), preDate != 0);
    QCOMPARE(child<QLineEdit>(&dialog, "edtBeginNum")->text(), beginNum);
    QCOMPARE(child<QLabel>(&dialog, "lblPreview")->text(), QString(preview).replace("{date}", today()));
    QVERIFY(m_messages->isEmpty());
}

void TestReceiptNoFrm::previewFollowsEveryInput()
{
    setScheme(QString(), 0, QStringLiteral("001"));
    TfrmReceiptNo dialog;
    dialog.show();
    auto* preview = child<QLabel>(&dialog, "lblPreview");
    QCOMPARE(preview->text(), QStringLiteral("001"));
    QTest::mouseClick(child<QCheckBox>(&dialog, "chkPreCustom"), Qt::LeftButton);
    QTest::keyClicks(child<QLineEdit>(&dialog, "edtPreCustom"), QStringLiteral(" SK "));
    // The typed " SK " loses its blanks in the preview.
    QCOMPARE(preview->text(), QStringLiteral("SK001")); // blanks trimmed
    QTest::mouseClick(child<QCheckBox>(&dialog, "chkPreDate"), Qt::LeftButton);
    QCOMPARE(preview->text(), QStringLiteral("SK") + today() + QStringLiteral("001"));
    QTest::keyClicks(child<QLineEdit>(&dialog, "edtBeginNum"), QStringLiteral("9"));
    // The 9 is typed after the existing 001, so the counter becomes 0019, not 9.
    QCOMPARE(preview->text(), QStringLiteral("SK") + today() + QStringLiteral("0019"));
    QTest::mouseClick(child<QCheckBox>(&dialog, "chkPreCustom"), Qt::LeftButton);
    QVERIFY(!child<QLineEdit>(&dialog, "edtPreCustom")->isEnabled());
    // Unticking the prefix box leaves the typed prefix in the field but drops it from the number.
    QCOMPARE(preview->text(), today() + QStringLiteral("0019"));
}

void TestReceiptNoFrm::counterTakesOnlyDigits()
{
    TfrmReceiptNo dialog;
    dialog.show();
    auto* counter = child<QLineEdit>(&dialog, "edtBeginNum");
    counter->clear();
    // Only the digits survive: "1a2-3.b 4" becomes "1234".
    QTest::keyClicks(counter, QStringLiteral("1a2-3.b 4"));
    QCOMPARE(counter->text(), QStringLiteral("1234"));
    QTest::keyClick(counter, Qt::Key_Backspace);
    QCOMPARE(counter->text(), QStringLiteral("123"));
    // Left puts the cursor before the 3 of "123", and Delete removes that 3, leaving "12". This
    // shows that editing keys pass the filter.
    QTest::keyClick(counter, Qt::Key_Left);
    QTest::keyClick(counter, Qt::Key_Delete);
    QCOMPARE(counter->text(), QStringLiteral("12"));
    // Escape still reaches the dialog, which closes.
    QTest::keyClick(counter, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

void TestReceiptNoFrm::nonAdministratorIsRefused()
{
    // The role is compared exactly, so a trailing blank is enough to be refused.
    CurrentUser.Power = QStringLiteral("管理员 "); // not exactly the role
    TfrmReceiptNo dialog;
    dialog.show();
    QSignalSpy saved(&dialog, &TfrmReceiptNo::schemeSaved);
    replaceText(child<QLineEdit>(&dialog, "edtBeginNum"), QStringLiteral("500"));
    QTest::mouseClick(child<QPushButton>(&dialog, "btnSave"), Qt::LeftButton);
    QCOMPARE(m_messages->texts(MessageKind::Info), QStringList{"只有管理员才能修改收据单号"});
    QCOMPARE(storedScheme(), (QStringList{"", "1", "001"}));
    QCOMPARE(saved.count(), 0);
    // A refusal leaves the status label untouched, unlike a failed save.
    QCOMPARE(child<QLabel>(&dialog, "lblMsg")->text(), QStringLiteral("提示"));
}

void TestReceiptNoFrm::administratorSaves()
{
    TfrmReceiptNo dialog;
    dialog.show();
    QSignalSpy saved(&dialog, &TfrmReceiptNo::schemeSaved);
    QTest::mouseClick(child<QCheckBox>(&dialog, "chkPreCustom"), Qt::LeftButton);
    // The apostrophe is stored verbatim. Clicking the date box turns the stored date part off, so
    // the saved number has no date.
    QTest::keyClicks(child<QLineEdit>(&dialog, "edtPreCustom"), QStringLiteral("O'K"));
    QTest::mouseClick(child<QCheckBox>(&dialog, "chkPreDate"), Qt::LeftButton);
    replaceText(child<QLineEdit>(&dialog, "edtBeginNum"), QStringLiteral("0100"));
    QTest::mouseClick(child<QPushButton>(&dialog, "btnSave"), Qt::LeftButton);
    QCOMPARE(storedScheme(), (QStringList{"O'K", "0", "0100"}));
    QCOMPARE(saved.count(), 1);
    // The schemeSaved signal carries the next number as the preview shows it.
    QCOMPARE(saved.at(0).at(0).toString(), QStringLiteral("O'K0100"));
    QCOMPARE(child<QLabel>(&dialog, "lblMsg")->text(), QStringLiteral("提示: 保存成功"));
    QVERIFY(m_messages->isEmpty());
}

void TestReceiptNoFrm::blankPrefixIsStoredEmpty()
{
    TfrmReceiptNo dialog;
    dialog.show();
    QTest::mouseClick(child<QCheckBox>(&dialog, "chkPreCustom"), Qt::LeftButton);
    QTest::keyClicks(child<QLineEdit>(&dialog, "edtPreCustom"), QStringLiteral("   "));
    QTest::mouseClick(child<QPushButton>(&dialog, "btnSave"), Qt::LeftButton);
    // Blanks alone are stored as an empty prefix, and showing the dialog again reloads the scheme
    // with the prefix box unticked.
    QCOMPARE(storedScheme(), (QStringList{"", "1", "001"}));
    dialog.hide();
    dialog.show();
    QVERIFY(!child<QCheckBox>(&dialog, "chkPreCustom")->isChecked());
}

void TestReceiptNoFrm::counterThatCannotAdvanceIsRefused_data()
{
    QTest::addColumn<QString>("counter");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
    QTest::newRow("pasted letters") << "12a";
}

void TestReceiptNoFrm::counterThatCannotAdvanceIsRefused()
{
    QFETCH(QString, counter);
    TfrmReceiptNo dialog;
    dialog.show();
    QSignalSpy saved(&dialog, &TfrmReceiptNo::schemeSaved);
    // setText skips the keystroke filter, so letters and blanks reach the save check the way
    // pasted text would.
    child<QLineEdit>(&dialog, "edtBeginNum")->setText(counter); // as a paste would
    QTest::mouseClick(child<QPushButton>(&dialog, "btnSave"), Qt::LeftButton);
    QCOMPARE(m_messages->texts(MessageKind::Info), QStringList{"起始数字只能由数字0-9组成，且不能为空"});
    QCOMPARE(storedScheme(), (QStringList{"", "1", "001"}));
    QCOMPARE(saved.count(), 0);
}

void TestReceiptNoFrm::repeatingCounterIsRefused_data()
{
    QTest::addColumn<QString>("preCustom"); // typed with the prefix box ticked; "" leaves it off
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("repeated"); // "{date}" stands for today; empty: saved
    // The stored scheme has the date on, and both today+005 and SK+today+007 exist. A counter is
    // refused only when its own next number exists, so 004, below the stored 005, is still saved.
    QTest::newRow("counter of a stored number") << "" << "005" << "{date}005";
    QTest::newRow("counter below the stored ones") << "" << "004" << "";
    QTest::newRow("prefix that repeats") << "SK" << "007" << "SK{date}007";
    QTest::newRow("counter past the stored ones") << "" << "008" << "";
}

// A counter whose next number is already stored would make every save
// fail: the dialog refuses it and names the number.
void TestReceiptNoFrm::repeatingCounterIsRefused()
{
    QFETCH(QString, preCustom);
    QFETCH(QString, counter);
    QFETCH(QString, repeated);
    setScheme(QString(), 1, QStringLiteral("006"));
    for (const QString& no : {today() + QStringLiteral("005"), QStringLiteral("SK") + today() + "007"})
        QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate) values (?, ?)"),
                        {no, QStringLiteral("2018-06-01 09:00:00")}));
    TfrmReceiptNo dialog;
    dialog.show();
    QSignalSpy saved(&dialog, &TfrmReceiptNo::schemeSaved);
    if (!preCustom.isEmpty()) {
        QTest::mouseClick(child<QCheckBox>(&dialog, "chkPreCustom"), Qt::LeftButton);
        QTest::keyClicks(child<QLineEdit>(&dialog, "edtPreCustom"), preCustom);
    }
    replaceText(child<QLineEdit>(&dialog, "edtBeginNum"), counter);
    QTest::mouseClick(child<QPushButton>(&dialog, "btnSave"), Qt::LeftButton);
    if (repeated.isEmpty()) {
        QCOMPARE(saved.count(), 1);
        // Rows without a prefix expect an empty PreCustom, since the prefix box stays off.
        QCOMPARE(storedScheme(), (QStringList{preCustom, "1", counter}));
        QVERIFY(m_messages->isEmpty());
        return;
    }
    const QStringList infos = m_messages->texts(MessageKind::Info);
    QCOMPARE(infos.size(), 1);
    // The message quotes the repeated number with today's date filled in.
    QVERIFY2(infos.value(0).contains(QStringLiteral("“%1”已经存在").arg(repeated.replace("{date}", today()))),
             qPrintable(infos.value(0)));
    // After a refusal the stored scheme keeps its 006 counter.
    QCOMPARE(storedScheme(), (QStringList{"", "1", "006"}));
    QCOMPARE(saved.count(), 0);
    QCOMPARE(child<QLabel>(&dialog, "lblMsg")->text(), QStringLiteral("提示: 保存失败"));
}

// The dialog was opened, then other desks' receipts moved the counter on:
// changing the prefix keeps the counter as it now stands, and the dialog
// shows it after saving; a counter the user typed is stored as typed.
void TestReceiptNoFrm::onlyWhatTheUserChangedIsWritten()
{
    setScheme(QStringLiteral("SK"), 0, QStringLiteral("0100"));
    TfrmReceiptNo dialog;
    dialog.show();
    QSignalSpy saved(&dialog, &TfrmReceiptNo::schemeSaved);
    // This changes the stored counter after the dialog has loaded 0100, as receipts saved at other
    // desks would.
    setScheme(QStringLiteral("SK"), 0, QStringLiteral("0103")); // three receipts saved elsewhere
    QTest::mouseClick(child<QCheckBox>(&dialog, "chkPreDate"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&dialog, "btnSave"), Qt::LeftButton);
    QVERIFY(m_messages->isEmpty());
    // Only the date part was touched, so the counter keeps the stored 0103 instead of the 0100 the
    // dialog opened with, and the field is refreshed to match.
    QCOMPARE(storedScheme(), (QStringList{"SK", "1", "0103"}));
    QCOMPARE(child<QLineEdit>(&dialog, "edtBeginNum")->text(), QStringLiteral("0103"));
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toString(), QStringLiteral("SK") + today() + QStringLiteral("0103"));

    setScheme(QStringLiteral("SK"), 1, QStringLiteral("0104"));
    // This time the counter is typed, so the stored 0104 is overwritten with 0200.
    replaceText(child<QLineEdit>(&dialog, "edtBeginNum"), QStringLiteral("0200"));
    QTest::mouseClick(child<QPushButton>(&dialog, "btnSave"), Qt::LeftButton);
    QCOMPARE(storedScheme(), (QStringList{"SK", "1", "0200"}));
    QCOMPARE(child<QLabel>(&dialog, "lblMsg")->text(), QStringLiteral("提示: 保存成功"));
}

void TestReceiptNoFrm::editingStoredReceiptBlocksSaving()
{
    // Turning the flag on or off changes the save button of an already open dialog at once.
    TfrmReceiptNo::SetEditingStoredReceipt(true);
    // Instance without a parent creates a dialog that this test must delete itself.
    TfrmReceiptNo* open = TfrmReceiptNo::Instance(nullptr);
    QVERIFY(!child<QPushButton>(open, "btnSave")->isEnabled());
    TfrmReceiptNo::SetEditingStoredReceipt(false);
    QVERIFY(child<QPushButton>(open, "btnSave")->isEnabled());
    delete open;
    // A dialog created while a stored receipt is edited starts blocked too.
    TfrmReceiptNo::SetEditingStoredReceipt(true);
    open = TfrmReceiptNo::Instance(nullptr);
    QVERIFY(!child<QPushButton>(open, "btnSave")->isEnabled());
    delete open;
}

void TestReceiptNoFrm::menuOpensTheOneDialog()
{
    TfrmMain main;
    QAction* entry = main.menuAction(QStringLiteral("mniReceiptNo"));
    QVERIFY(entry);
    entry->trigger();
    // Instance with the main window returns the dialog the menu opened, parented to that window.
    TfrmReceiptNo* dialog = TfrmReceiptNo::Instance(&main);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->parentWidget(), &main);
    dialog->close();
    entry->trigger();
    // Closing keeps the same dialog, and triggering the menu again shows it instead of making a
    // second one.
    QCOMPARE(TfrmReceiptNo::Instance(&main), dialog);
    QVERIFY(dialog->isVisible());
}

QTEST_MAIN(TestReceiptNoFrm)
#include "tst_receiptnofrm.moc"
