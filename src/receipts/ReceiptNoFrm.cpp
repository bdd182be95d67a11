/*
 * The numbering dialog shows the stored scheme, previews the number the edited fields would give
 * today, and saves only the parts the user changed. One window is kept in a guarded pointer and
 * created on first request. A file-level flag set by the editor disables saving while a stored
 * receipt is being edited; it is applied when the window is constructed and whenever it changes.
 * Every field change goes through chkPreCustomClick, which updates enabled states, the F-fields
 * and the preview. showEvent reloads the stored scheme each time the dialog appears, so edits left
 * unsaved are discarded.
 */
#include "receipts/ReceiptNoFrm.h"

#include "ui_ReceiptNoFrm.h"

#include "core/Clock.h"
#include "data/Database.h"
#include "data/Records.h"
#include "data/Roles.h"
#include "receipts/Numbering.h"
#include "widgets/MessageBoxes.h"
#include "widgets/RightCheck.h"

#include <QKeyEvent>
#include <QPointer>

namespace {

// QPointer turns null when the window is destroyed, and Instance then creates a new one.
QPointer<TfrmReceiptNo> g_receiptNoWindow;
// Kept outside the window, so a state set before the dialog exists still applies once it is
// created.
bool g_editingStoredReceipt = false;

QString todayPart()
{
    return ReceiptNoFormat::DatePart(Clock::Today());
}

} // namespace

/// Discards the keys that must not reach the counter field.
class TfrmReceiptNo::DigitKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true consumes the key, so the line edit never receives it.
        if (event->type() == QEvent::KeyPress && edtBeginNumKeyPress(static_cast<QKeyEvent*>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }
};

TfrmReceiptNo::TfrmReceiptNo(QWidget* parent)
    : TfrmBase(parent), ui(new Ui::TfrmReceiptNo), m_shown{QString(), false, QString()}
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmReceiptNo"));
    // The filter is parented to the line edit and is deleted with it.
    ui->edtBeginNum->installEventFilter(new DigitKeyFilter(ui->edtBeginNum));
    connectSignals();
    // Picks up an editing flag the editor may have set before this window existed.
    applyEditingState();
}

TfrmReceiptNo::~TfrmReceiptNo()
{
    delete ui;
}

TfrmReceiptNo* TfrmReceiptNo::Instance(QWidget* owner)
{
    if (!g_receiptNoWindow)
        g_receiptNoWindow = new TfrmReceiptNo(owner);
    return g_receiptNoWindow;
}

TfrmReceiptNo* TfrmReceiptNo::ShowInstance(QWidget* owner)
{
    TfrmReceiptNo* dialog = Instance(owner);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void TfrmReceiptNo::SetEditingStoredReceipt(bool editing)
{
    g_editingStoredReceipt = editing;
    if (g_receiptNoWindow)
        g_receiptNoWindow->applyEditingState();
}

void TfrmReceiptNo::connectSignals()
{
    connect(ui->chkPreCustom, &QCheckBox::toggled, this, &TfrmReceiptNo::chkPreCustomClick);
    connect(ui->chkPreDate, &QCheckBox::toggled, this, &TfrmReceiptNo::chkPreCustomClick);
    connect(ui->edtPreCustom, &QLineEdit::textChanged, this, &TfrmReceiptNo::chkPreCustomClick);
    connect(ui->edtPreDate, &QLineEdit::textChanged, this, &TfrmReceiptNo::chkPreCustomClick);
    connect(ui->edtBeginNum, &QLineEdit::textChanged, this, &TfrmReceiptNo::chkPreCustomClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TfrmReceiptNo::btnSaveClick);
}

void TfrmReceiptNo::showEvent(QShowEvent* event)
{
    FormShow();
    TfrmBase::showEvent(event);
}

void TfrmReceiptNo::FormShow()
{
    // A missing scheme is reported; the fields then start empty.
    NumberingScheme scheme{QString(), false, QString()};
    QString error;
    if (!ReadNumberingScheme(Db::Connection(), &scheme, &error)) {
        // Starts again from the empty scheme, so the fields do not show whatever the failed read
        // left behind.
        scheme = NumberingScheme{QString(), false, QString()};
        ShowError(error);
    }
    showScheme(scheme);
}

void TfrmReceiptNo::showScheme(const NumberingScheme& scheme)
{
    // Set before the fields, so btnSaveClick later compares the user's edits with the scheme as
    // read.
    m_shown = scheme;
    // The date field always shows today's part; the stored scheme keeps only whether a date is
    // used, not which date.
    ui->edtPreDate->setText(todayPart());
    ui->edtPreCustom->setText(scheme.preCustom);
    ui->chkPreCustom->setChecked(!scheme.preCustom.isEmpty());
    ui->chkPreDate->setChecked(scheme.preDate);
    ui->edtBeginNum->setText(scheme.beginNum);
    chkPreCustomClick(); // also when no assignment above changed anything
}

void TfrmReceiptNo::chkPreCustomClick()
{
    const bool custom = ui->chkPreCustom->isChecked();
    const bool date = ui->chkPreDate->isChecked();
    ui->edtPreCustom->setEnabled(custom);
    ui->edtPreDate->setEnabled(date);
    FReceiptNOPreCustom = custom ? ui->edtPreCustom->text().trimmed() : QString();
    FReceiptNOPreDate = date ? ui->edtPreDate->text().trimmed() : QString();
    FReceiptNOBeginNum = ui->edtBeginNum->text().trimmed();
    // The preview ignores the date field's text: Compose writes today's date part whenever the
    // date box is checked.
    ui->lblPreview->setText(ReceiptNoFormat(schemeOfFields()).Compose(Clock::Today()));
}

NumberingScheme TfrmReceiptNo::schemeOfFields() const
{
    return {ui->chkPreCustom->isChecked() ? ui->edtPreCustom->text().trimmed() : QString(),
            ui->chkPreDate->isChecked(), ui->edtBeginNum->text().trimmed()};
}

bool TfrmReceiptNo::edtBeginNumKeyPress(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false; // arrows, Home, End: no character
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }
    // These shortcuts carry key text too, so without this check the digit test below would discard
    // them.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Undo))
        return false;
    const QChar c = text.front();
    // Text of more than one character is discarded even when it is all digits; a single key press
    // of 0-9 alone passes.
    return !(text.size() == 1 && c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Only what the user changed is written: a counter left as shown stays as
// stored, also when another desk has moved it on since.
void TfrmReceiptNo::btnSaveClick()
{
    if (!CheckRight(CurrentUser, Right::EditNumbering))
        return;
    const NumberingScheme wanted = schemeOfFields();
    NumberingChange change;
    // A part left as shown stays unset in change. For example, editing only the prefix sends
    // preCustom alone, and the stored flag and counter are kept.
    if (wanted.preCustom != m_shown.preCustom)
        change.preCustom = wanted.preCustom;
    if (wanted.preDate != m_shown.preDate)
        change.preDate = wanted.preDate;
    if (wanted.beginNum != m_shown.beginNum)
        change.beginNum = wanted.beginNum;
    const NumberingSaved saved = ChangeNumberingScheme(change);
    if (!saved.ok) {
        // A refusal, such as a next number that is already stored, is shown as information; any
        // other failure is reported as a method error.
        if (saved.refused)
            ShowInfo(saved.error);
        else
            ShowMethodError(QStringLiteral("SaveNumberingScheme"), saved.error);
        ui->lblMsg->setText(QStringLiteral("提示: 保存失败"));
        return;
    }
    // Shows the scheme as saved. This also resets m_shown, so a second save compares against what
    // is now stored.
    showScheme(saved.scheme);
    // The number is composed from the saved scheme, not from the fields, so the editor receives
    // exactly what the store now holds.
    Q_EMIT schemeSaved(ReceiptNoFormat(saved.scheme).Compose(Clock::Today()));
    ui->lblMsg->setText(QStringLiteral("提示: 保存成功"));
}

void TfrmReceiptNo::applyEditingState()
{
    ui->btnSave->setEnabled(!g_editingStoredReceipt);
    ui->btnSave->setToolTip(g_editingStoredReceipt
                                ? QStringLiteral("正在修改已保存的收据，修改完成或取消后才能保存单号设置")
                                : QString());
}
