#pragma once

#include "receipts/ReceiptNoFormat.h"
#include "widgets/BaseFrm.h"

#include <QString>

class QKeyEvent;

namespace Ui {
class TfrmReceiptNo;
}

/// The numbering dialog "收据单号": an administrator edits the custom
/// prefix, the date prefix and the counter of the receipt numbers, with a
/// live preview of the next number.
///
/// One instance lives for the whole run (Instance()), shown modeless from
/// the main menu "收据编号" and by a double-click on the editor's number.
/// Saving writes only the parts the user changed, onto the scheme as it is
/// stored at that moment (another desk's receipts may have moved the
/// counter since the dialog showed it), and refuses a scheme whose next
/// number is already stored. After a save the dialog shows the stored
/// scheme and emits schemeSaved() with the number now composed, which the
/// editor shows. While the editor holds a stored receipt for editing,
/// SetEditingStoredReceipt(true) keeps the dialog from saving, so the edited
/// receipt keeps its number on screen.
class TfrmReceiptNo : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmReceiptNo(QWidget* parent = nullptr);
    ~TfrmReceiptNo() override;

    /// The dialog of the run, created on first use as a window owned by
    /// @p owner. Connect schemeSaved with Qt::UniqueConnection to a member
    /// slot, so connecting on every opening is harmless.
    static TfrmReceiptNo* Instance(QWidget* owner);
    /// Instance(owner), shown modeless and brought to the front.
    static TfrmReceiptNo* ShowInstance(QWidget* owner);
    /// Called by the editor when it begins (true) and ends (false) editing a
    /// stored receipt; applies to the dialog now and when it is created later.
    static void SetEditingStoredReceipt(bool editing);

Q_SIGNALS:
    /// The scheme was stored; @p nextReceiptNo is the number composed from it.
    void schemeSaved(const QString& nextReceiptNo);

protected:
    void showEvent(QShowEvent* event) override;

private:
    class DigitKeyFilter;

    void connectSignals();
    void FormShow();
    /// Refreshes the enabled states and the preview (all five inputs).
    void chkPreCustomClick();
    /// True when the key is to be discarded: only 0-9, backspace, editing
    /// and navigation keys reach the counter.
    static bool edtBeginNumKeyPress(const QKeyEvent* event);
    void btnSaveClick();
    void applyEditingState();
    void showScheme(const NumberingScheme& scheme);
    NumberingScheme schemeOfFields() const;

    Ui::TfrmReceiptNo* ui;
    QString FReceiptNOPreCustom;
    QString FReceiptNOPreDate;
    QString FReceiptNOBeginNum;
    NumberingScheme m_shown; ///< the scheme as read when shown or saved last
};
