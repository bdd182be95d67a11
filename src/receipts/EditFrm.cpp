#include "receipts/EditFrm.h"

#include "ui_EditFrm.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/DateFormats.h"
#include "core/Money.h"
#include "custom/Translation.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "masterdata/LookupCombo.h"
#include "receipts/LineGrid.h"
#include "receipts/Numbering.h"
#include "receipts/PrintReceipt.h"
#include "receipts/QuickPick.h"
#include "receipts/SaveInBackground.h"
#include "receipts/StudentPicker.h"
#include "widgets/MessageBoxes.h"
#include "widgets/Showing.h"
#include "widgets/WidgetText.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

} // namespace

TfrmEdit::TfrmEdit(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfrmEdit>())
{
    ui->setupUi(this);
    MarkTranslationScope(this);
    FormCreate();
}

TfrmEdit::~TfrmEdit() = default;

void TfrmEdit::FormCreate()
{
    m_lines = new LineGrid(ui->sgAdd, ui->edtTotal, this);
    m_lines->SetupLineGrids();
    m_picker = new StudentPicker(
        ui->cbbStudentName,
        {ui->lblStudentName, ui->lblStudentPhone, ui->lblSchool, ui->lblGrade, ui->lblIDCard, ui->lblAddress,
         ui->lblMajor, ui->lblTeacher, ui->lblClasstime, ui->lblClassroom},
        {ui->edtStudentPhone, ui->cbbSchool, ui->cbbGrade, ui->edtIDCard, ui->edtAddress, ui->cbbMajor,
         ui->cbbTeacher, ui->cbbClasstime, ui->cbbClassroom},
        this);
    m_tmrTime = new QTimer(this);
    m_tmrTime->setObjectName(QStringLiteral("tmrTime"));
    m_tmrTime->setInterval(1000);
    setReceiptDate(Clock::Now());
    ui->edtReceiptNo->installEventFilter(this);
    m_lblSaveState = new QLabel(this);
    m_lblSaveState->setObjectName(QStringLiteral("lblSaveState"));
    m_lblSaveState->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_lblSaveState->hide();
    ui->layoutButtons->insertWidget(ui->layoutButtons->count() - 1, m_lblSaveState);
    setupMenu();
    connectSignals();
    updateButtons();
}

void TfrmEdit::connectSignals()
{
    connect(ui->btnClean, &QPushButton::clicked, this, &TfrmEdit::btnCleanClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmEdit::btnCancelClick);
    connect(ui->btnEdit, &QPushButton::clicked, this, &TfrmEdit::btnEditClick);
    connect(ui->btnSave, &QPushButton::clicked, this, [this] { saveNewReceipt(PrintAction::None); });
    connect(ui->btnSave_Preview, &QPushButton::clicked, this,
            [this] { saveNewReceipt(PrintAction::Preview); });
    connect(ui->btnSave_Print, &QPushButton::clicked, this, [this] { saveNewReceipt(PrintAction::Print); });
    connect(m_tmrTime, &QTimer::timeout, this, &TfrmEdit::tmrTimeTimer);
    connect(ui->dtpReceiptDate, &QDateTimeEdit::dateTimeChanged, this, &TfrmEdit::dtpReceiptDateChange);
    connect(ui->btnDateNow, &QToolButton::clicked, this, &TfrmEdit::followClock);
    connect(ui->sgAdd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_pmClean->popup(ui->sgAdd->viewport()->mapToGlobal(pos)); });
}

void TfrmEdit::setupMenu()
{
    m_pmClean = new QMenu(this);
    m_pmClean->setObjectName(QStringLiteral("pmClean"));
    const auto add = [this](const char* name, const QString& text, int tag) {
        QAction* action = m_pmClean->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setData(tag);
    };
    add("mniCleanStudent", QStringLiteral("清空学生信息"), 1);
    m_pmClean->addSeparator();
    add("mniCleanLine", QStringLiteral("清空选中行"), 2);
    m_pmClean->addSeparator();
    add("mniCleanAll", QStringLiteral("清空全部行"), 3);
    connect(m_pmClean, &QMenu::triggered, this, &TfrmEdit::pmCleanClick);
}

void TfrmEdit::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (TakeFirstShowing(this)) {
        FormShow();
        return;
    }
    applySettings();
    ApplyTranslation(this, {m_lines->quickPick()->columns()});
}

// The lists, the school preset and the number are set up once: coming back
// to the tab must not throw away a receipt half typed.
void TfrmEdit::FormShow()
{
    applySettings();
    const QList<QComboBox*> boxes = {ui->cbbSchool,    ui->cbbGrade,     ui->cbbMajor,   ui->cbbTeacher,
                                     ui->cbbClasstime, ui->cbbClassroom, ui->cbbPaytype, ui->cbbAccountant,
                                     ui->cbbRecheck,   ui->cbbCashier,   ui->cbbRemark};
    const QStringList tables = Schema::LookupTables();
    for (int i = 0; i < boxes.size(); ++i)
        FillNameCombo(tables.at(i), boxes.at(i));
    ui->cbbSchool->setEditText(ReadIniString(Setting::School, QString()));
    showNextReceiptNo();
    ApplyTranslation(this, {m_lines->quickPick()->columns()});
}

// The clock runs in both date modes: a date the user may set follows it
// until he does.
void TfrmEdit::applySettings()
{
    SetQuickPickFlag(ReadIniBool(Setting::ShowSgProduct, true));
    m_dateByHand = ReadIniBool(Setting::EditReceiptDate, true);
    ui->dtpReceiptDate->setEnabled(m_dateByHand);
    showDateMark();
    if (!m_tmrTime->isActive()) {
        tmrTimeTimer();
        m_tmrTime->start();
    }
}

// The clock never moves the picker under the user's hand: while it has the
// keyboard or its calendar is open, a month turned to or a date half typed
// stays as it is.
void TfrmEdit::tmrTimeTimer()
{
    if (!dateFollowsClock())
        return;
    const QCalendarWidget* calendar = ui->dtpReceiptDate->calendarWidget();
    if (ui->dtpReceiptDate->hasFocus() || (calendar && calendar->isVisible()))
        return;
    setReceiptDate(Clock::Now());
}

// The date follows the clock unless the user fixed one (the date may be set
// by hand), or a stored receipt is being corrected with its own date.
bool TfrmEdit::dateFollowsClock() const
{
    return !m_dateByHand || (!m_editing && !m_fixedDate);
}

// Only the user's own changes arrive here: the program sets the date with
// the signal blocked. A date set for a new receipt stays for the following
// ones (a batch of paper receipts entered afterwards) until "现在" or
// "清空输入"; one set while correcting belongs to that receipt alone.
void TfrmEdit::dtpReceiptDateChange()
{
    if (m_editing)
        return;
    m_fixedDate = ui->dtpReceiptDate->dateTime();
    showDateMark();
}

void TfrmEdit::setReceiptDate(const QDateTime& date)
{
    const QSignalBlocker quiet(ui->dtpReceiptDate);
    ui->dtpReceiptDate->setDateTime(date);
}

// The next receipt is dated when it is stored, unless the user sets its date.
void TfrmEdit::followClock()
{
    m_fixedDate.reset();
    showDateMark();
    if (!m_editing)
        setReceiptDate(Clock::Now());
}

// A fixed date is marked, so that nobody takes it for today's: the picker
// is tinted, says why, and "现在" beside it gives the date back to the clock.
void TfrmEdit::showDateMark()
{
    const bool fixed = m_dateByHand && m_fixedDate && !m_editing;
    ui->btnDateNow->setVisible(fixed);
    ui->dtpReceiptDate->setStyleSheet(fixed ? QStringLiteral("QDateTimeEdit { background: #fff1b8; }")
                                            : QString());
    ui->dtpReceiptDate->setToolTip(
        fixed ? QStringLiteral("日期已固定：之后的收据都用这个日期，点“现在”或“清空输入”恢复为当前时间")
              : QString());
}

bool TfrmEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->edtReceiptNo && event->type() == QEvent::MouseButtonDblClick) {
        emit receiptNoDoubleClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmEdit::setEditMode(bool editing)
{
    const bool changed = editing != m_editing;
    m_editing = editing;
    updateButtons();
    if (changed)
        emit editModeChanged(editing);
}

void TfrmEdit::updateButtons()
{
    const bool idle = !m_saving;
    ui->btnClean->setEnabled(idle);
    ui->btnCancel->setEnabled(idle && m_editing);
    ui->btnEdit->setEnabled(idle && m_editing);
    ui->btnSave->setEnabled(idle && !m_editing);
    ui->btnSave_Preview->setEnabled(idle && !m_editing);
    ui->btnSave_Print->setEnabled(idle && !m_editing);
    ui->edtReceiptNo->setEnabled(!m_editing);
}

void TfrmEdit::activateOwnTab()
{
    for (QWidget* page = this; page && page->parentWidget(); page = page->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
        if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr) {
            tabs->setCurrentWidget(page);
            return;
        }
    }
}

void TfrmEdit::BeginEdit()
{
    activateOwnTab();
    setEditMode(true);
    ClearStudentFields();
    m_lines->ClearAllLines();
    showDateMark();
}

// Back to new receipts: a date the user fixed for them comes back,
// otherwise the clock.
void TfrmEdit::EndEdit()
{
    setEditMode(false);
    ClearStudentFields();
    m_lines->ClearAllLines();
    setReceiptDate(m_fixedDate && m_dateByHand ? *m_fixedDate : Clock::Now());
    showDateMark();
}

void TfrmEdit::ClearStudentFields()
{
    const QList<QWidget*> fields = {ui->cbbStudentName, ui->edtStudentPhone, ui->edtIDCard, ui->edtAddress,
                                    ui->cbbSchool,      ui->cbbGrade,        ui->cbbMajor,  ui->cbbTeacher,
                                    ui->cbbClasstime,   ui->cbbClassroom,    ui->cbbRemark};
    for (QWidget* field : fields)
        SetWidgetText(field, QString());
    m_picker->resetChoice();
}

bool TfrmEdit::OpenReceipt(const QString& receiptNo)
{
    // The receipt being saved (perhaps waiting for another desk) keeps the
    // fields until its save has ended.
    if (m_saving) {
        ShowInfo(QStringLiteral("正在保存收据，请在保存结束后再修改收据“%1”。").arg(receiptNo));
        return false;
    }
    QString error;
    const std::optional<ReceiptDraft> receipt = ReceiptStore::LoadReceipt(receiptNo, &error);
    if (!error.isEmpty()) {
        ShowMethodError(QStringLiteral("GetQuery"), error);
        return false;
    }
    if (!receipt) {
        ShowError(QStringLiteral("收据“%1”不存在，可能已被删除。").arg(receiptNo));
        return false;
    }
    m_receiptNo = receiptNo;
    BeginEdit();
    showMain(*receipt);
    showDetail(*receipt);
    return true;
}

// A stored receipt, a failed query reported.
std::optional<ReceiptDraft> TfrmEdit::loadReported(const QString& receiptNo)
{
    QString error;
    std::optional<ReceiptDraft> receipt = ReceiptStore::LoadReceipt(receiptNo, &error);
    if (!error.isEmpty())
        ShowMethodError(QStringLiteral("GetQuery"), error);
    return receipt;
}

bool TfrmEdit::ShowReceiptMain()
{
    if (m_receiptNo.isEmpty())
        return false;
    const std::optional<ReceiptDraft> receipt = loadReported(m_receiptNo);
    if (receipt)
        showMain(*receipt);
    return receipt.has_value();
}

bool TfrmEdit::ShowReceiptDetail()
{
    const std::optional<ReceiptDraft> receipt = loadReported(m_receiptNo);
    if (receipt)
        showDetail(*receipt);
    return receipt.has_value();
}

// The whole stored date and time is shown, so correcting a receipt keeps the
// moment it was issued unless the user changes it (or the date follows the clock).
void TfrmEdit::showMain(const ReceiptDraft& receipt)
{
    const TReceiptMain& m = receipt.main;
    const TStudent& s = receipt.student;
    m_receiptNo = m.ReceiptNO;
    SetWidgetText(ui->cbbStudentName, s.StudentName);
    ui->edtStudentPhone->setText(s.StudentPhone);
    ui->edtIDCard->setText(s.IDCard);
    ui->edtAddress->setText(s.Address);
    for (auto [box, value] : {std::pair{ui->cbbSchool, s.School},
                              {ui->cbbGrade, s.Grade},
                              {ui->cbbMajor, s.Major},
                              {ui->cbbTeacher, s.Teacher},
                              {ui->cbbClasstime, s.Classtime},
                              {ui->cbbClassroom, s.Classroom},
                              {ui->cbbPaytype, m.Paytype},
                              {ui->cbbAccountant, m.Accountant},
                              {ui->cbbRecheck, m.Recheck},
                              {ui->cbbCashier, m.Cashier},
                              {ui->cbbRemark, m.Remark}})
        SetWidgetText(box, value);
    ui->edtReceiptNo->setText(m.ReceiptNO);
    const QDateTime date = TextToDateTime(m.ReceiptDate);
    if (date.isValid())
        setReceiptDate(date);
    else
        ShowError(QStringLiteral("收据日期“%1”无法识别，请重新选择日期。").arg(m.ReceiptDate));
    ui->edtTotal->setText(m.Total); // two decimals from the store
    m_picker->resetChoice();
}

void TfrmEdit::showDetail(const ReceiptDraft& receipt)
{
    m_lines->setLines(receipt.lines);
    activateOwnTab();
}

ReceiptDraft TfrmEdit::CollectReceipt() const
{
    ReceiptDraft draft;
    TReceiptMain& m = draft.main;
    m.ReceiptNO = ui->edtReceiptNo->text();
    m.ReceiptDate = DateTimeToText(dateFollowsClock() ? Clock::Now() : ui->dtpReceiptDate->dateTime());
    m.Paytype = ui->cbbPaytype->currentText();
    m.Accountant = ui->cbbAccountant->currentText();
    m.Recheck = ui->cbbRecheck->currentText();
    m.Cashier = ui->cbbCashier->currentText();
    m.Creater = CurrentUser.Realname;
    m.Total = ui->edtTotal->text();
    m.Remark = ui->cbbRemark->currentText();
    m.PrintTimes = QStringLiteral("0");
    m.LastEditor = CurrentUser.Realname;
    m.LastEditTime = DateTimeToText(Clock::Now());
    TStudent& s = draft.student;
    s.StudentName = ui->cbbStudentName->currentText();
    s.StudentPhone = ui->edtStudentPhone->text();
    s.IDCard = ui->edtIDCard->text();
    s.Address = ui->edtAddress->text();
    s.School = ui->cbbSchool->currentText();
    s.Grade = ui->cbbGrade->currentText();
    s.Major = ui->cbbMajor->currentText();
    s.Teacher = ui->cbbTeacher->currentText();
    s.Classtime = ui->cbbClasstime->currentText();
    s.Classroom = ui->cbbClassroom->currentText();
    draft.lines = m_lines->lines();
    if (m_editing)
        draft.loadedLines = m_lines->loadedLines();
    // The number field is not typed into: what it shows the editor composed.
    draft.composedNo = true;
    return draft;
}

bool TfrmEdit::totalIsNumber() const
{
    if (Money::parse(ui->edtTotal->text()))
        return true;
    ShowError(QStringLiteral("合计金额“%1”不是有效的数字，收据未保存。").arg(ui->edtTotal->text().left(24)));
    ui->edtTotal->setFocus();
    return false;
}

void TfrmEdit::reportRefusal(const SaveOutcome& outcome)
{
    ui->lblMsg->setText(QStringLiteral("提示: 收据未保存"));
    if (outcome.notice) {
        ShowInfo(outcome.error);
        return;
    }
    ShowError(outcome.error.isEmpty() ? QStringLiteral("收据未能保存。") : outcome.error);
    if (outcome.badLine > 0)
        m_lines->selectLine(outcome.badLine);
}

// Every store runs through here: what is being typed in a cell counts, the
// total must be a number, and a refusal is shown with the line at fault.
// The store runs in the background: while another desk keeps it waiting,
// the window stays usable and says so; what was typed is kept (the fields
// are closed to typing meanwhile) until the receipt is stored.
std::optional<SaveOutcome> TfrmEdit::storeReceipt(Store store, ReceiptDraft* draft)
{
    m_lines->commitEdit();
    *draft = CollectReceipt();
    if (!totalIsNumber())
        return std::nullopt;
    ui->gbReceiptInfo->setEnabled(false);
    ui->gbReceiptDetail->setEnabled(false);
    const TUser actor = CurrentUser;
    const ReceiptDraft typed = *draft;
    const SaveOutcome outcome = SaveInBackground(
        [store, typed, actor](const Db::WritePatience& patience) { return store(typed, actor, patience); },
        [this](int waitedMs) { showWaiting(waitedMs); });
    m_lblSaveState->hide();
    ui->gbReceiptInfo->setEnabled(true);
    ui->gbReceiptDetail->setEnabled(true);
    if (!outcome.ok) {
        reportRefusal(outcome);
        return std::nullopt;
    }
    if (outcome.lookedUp)
        ShowInfo(QStringLiteral("保存收据时与数据库的连接中断；重新连接后查明收据“%1”已经保存。")
                     .arg(outcome.receiptNo));
    return outcome;
}

void TfrmEdit::showWaiting(int waitedMs)
{
    m_lblSaveState->setText(
        QStringLiteral("另一台电脑正在保存，正在等待……（%1 秒）").arg((waitedMs + 500) / 1000));
    m_lblSaveState->show();
}

// A click that arrives while a store is running (or while the preview after
// it is open) is ignored: the buttons are off and the flag stays set.
void TfrmEdit::setSaving(bool saving)
{
    m_saving = saving;
    updateButtons();
}

void TfrmEdit::saveNewReceipt(PrintAction action)
{
    if (m_saving || m_editing)
        return;
    setSaving(true);
    ReceiptDraft draft;
    if (const std::optional<SaveOutcome> outcome = storeReceipt(&ReceiptStore::SaveNewReceipt, &draft)) {
        m_receiptNo = outcome->receiptNo;
        // The number shown had gone (another desk, a new day): the user is told.
        ui->lblMsg->setText(outcome->renumbered.isEmpty()
                                ? QStringLiteral("提示: 收据 %1 已保存").arg(outcome->receiptNo)
                                : QStringLiteral("收据号已改为 %1（%2）").arg(outcome->receiptNo, outcome->renumbered));
        showNextReceiptNo();
        ClearStudentFields();
        m_lines->ClearAllLines();
        ui->cbbStudentName->setFocus();
        // Printed through the chosen template, like any print of the list.
        if (action != PrintAction::None)
            PrintReceipt(outcome->receiptNo, action == PrintAction::Preview, window());
        emit receiptSaved(outcome->receiptNo, action);
    }
    setSaving(false);
}

void TfrmEdit::btnEditClick()
{
    if (m_saving || !m_editing)
        return;
    setSaving(true);
    ReceiptDraft draft;
    if (storeReceipt(&ReceiptStore::UpdateReceipt, &draft)) {
        m_receiptNo = draft.main.ReceiptNO;
        ui->lblMsg->setText(QStringLiteral("提示: 收据 %1 已修改").arg(m_receiptNo));
        showNextReceiptNo();
        EndEdit();
        emit receiptSaved(draft.main.ReceiptNO, PrintAction::None);
    }
    setSaving(false);
}

void TfrmEdit::btnCleanClick()
{
    ClearStudentFields();
    m_lines->ClearAllLines();
    followClock();
}

void TfrmEdit::btnCancelClick()
{
    EndEdit();
}

void TfrmEdit::pmCleanClick(QAction* item)
{
    switch (item->data().toInt()) {
    case 1:
        ClearStudentFields();
        break;
    case 2:
        m_lines->ClearCurrentLine();
        break;
    case 3:
        m_lines->ClearAllLines();
        break;
    default:
        break;
    }
}

void TfrmEdit::RefreshReceiptNo()
{
    if (!m_editing)
        showNextReceiptNo();
}

// A scheme that cannot be read leaves the number empty and says why: saving
// is refused for a receipt without a number.
void TfrmEdit::showNextReceiptNo()
{
    QString error;
    ui->edtReceiptNo->setText(NewReceiptNo(&error));
    if (!error.isEmpty())
        ShowError(error);
}

void TfrmEdit::SetQuickPickEnabled(bool on)
{
    SetQuickPickFlag(on);
}

void TfrmEdit::RefillLookup(const QString& table)
{
    if (!Schema::LookupTables().contains(table))
        return;
    const QString name = QStringLiteral("cbb") + table.mid(3);
    if (auto* box = findChild<QComboBox*>(name))
        FillNameCombo(table, box);
}
