#pragma once

#include "receipts/ReceiptStore.h"

#include <QWidget>

#include <QDateTime>

#include <memory>
#include <optional>

class LineGrid;
class QAction;
class QLabel;
class QMenu;
class QTimer;
class StudentPicker;

namespace Ui {
class TfrmEdit;
}

/// The receipt editor, embedded in the main window's tab "收据编辑": student
/// and course fields, payment and staff, number and date, the line grid, and
/// the buttons that store a new receipt or a corrected stored one.
///
/// It works in two modes: entering a new receipt (initially) and editing a
/// stored receipt opened from the receipt list (OpenReceipt or BeginEdit,
/// ShowReceiptMain, ShowReceiptDetail).
///
/// The date follows the clock (never while the user is in the picker) until
/// the user sets one, where the date may be set by hand; that date is marked
/// as fixed and stays for the following receipts until "现在" beside it or
/// "清空输入" gives the date back to the clock.
class TfrmEdit : public QWidget
{
    Q_OBJECT
public:
    /// What follows a successful store: nothing, a preview or a print of the
    /// stored receipt through the chosen template.
    enum class PrintAction
    {
        None,
        Preview,
        Print
    };
    Q_ENUM(PrintAction)

    explicit TfrmEdit(QWidget* parent = nullptr);
    ~TfrmEdit() override;

    /// True while a stored receipt is being edited.
    bool isEditing() const { return m_editing; }

    /// The editor's fields and lines as a receipt to store. Creater and
    /// LastEditor are the logged-in user.
    ReceiptDraft CollectReceipt() const;

public slots:
    /// Loads the stored receipt @p receiptNo for correction: edit mode, its
    /// header and all its lines, and the editor's tab comes to the front.
    /// Returns false (with a message) when there is no such receipt.
    bool OpenReceipt(const QString& receiptNo);

    /// Switches to edit mode with empty fields and lines.
    void BeginEdit();
    /// Back to new-receipt mode with empty fields and lines; the number stays.
    void EndEdit();
    /// Puts the header of the receipt in hand (the one opened or stored
    /// last) into the fields.
    bool ShowReceiptMain();
    /// Puts the lines of the receipt in hand into the grid.
    bool ShowReceiptDetail();
    /// Empties the student, course and remark fields; payment type, staff,
    /// number, date and total stay for the next receipt.
    void ClearStudentFields();

    /// Shows the next number after the numbering scheme changed; a stored
    /// receipt being edited keeps its own number.
    void RefreshReceiptNo();
    /// Switches the quick-pick list of charge items on or off (program-wide).
    void SetQuickPickEnabled(bool on);
    /// Refills the drop-down box of lookup table @p table ("tb_School" fills
    /// cbbSchool) after its list changed; the box keeps the text it shows.
    void RefillLookup(const QString& table);

signals:
    /// A receipt was stored (@p action None also after a correction), and
    /// printed or previewed when @p action asked for it. The editor already
    /// shows the next number and is empty.
    void receiptSaved(const QString& receiptNo, TfrmEdit::PrintAction action);
    /// Entered (true) or left (false) the editing of a stored receipt.
    void editModeChanged(bool editing);
    /// The number field was double-clicked: the numbering dialog should open.
    void receiptNoDoubleClicked();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void connectSignals();
    void setupMenu();
    void applySettings();
    void setEditMode(bool editing);
    void updateButtons();
    void activateOwnTab();
    void showMain(const ReceiptDraft& receipt);
    void showDetail(const ReceiptDraft& receipt);
    bool totalIsNumber() const;
    using Store = SaveOutcome (*)(const ReceiptDraft&, const TUser&, const Db::WritePatience&);
    std::optional<SaveOutcome> storeReceipt(Store store, ReceiptDraft* draft);
    void showWaiting(int waitedMs);
    void setSaving(bool saving);
    void showNextReceiptNo();
    static std::optional<ReceiptDraft> loadReported(const QString& receiptNo);
    void reportRefusal(const SaveOutcome& outcome);

    void btnCleanClick();
    void btnCancelClick();
    void btnEditClick();
    void saveNewReceipt(PrintAction action);
    void tmrTimeTimer();
    void dtpReceiptDateChange();
    void setReceiptDate(const QDateTime& date);
    void followClock();
    bool dateFollowsClock() const;
    void showDateMark();
    void pmCleanClick(QAction* item);

    std::unique_ptr<Ui::TfrmEdit> ui;
    LineGrid* m_lines = nullptr;
    StudentPicker* m_picker = nullptr;
    QTimer* m_tmrTime = nullptr;
    QMenu* m_pmClean = nullptr;
    QLabel* m_lblSaveState = nullptr; ///< says that a save waits for another desk
    bool m_editing = false;
    QString m_receiptNo; ///< the receipt in hand: opened for correction or stored last
    bool m_saving = false;
    bool m_dateByHand = true;             ///< EditReceiptDate: the user may set the date
    std::optional<QDateTime> m_fixedDate; ///< set by the user for new receipts, until "现在" or a clear
};
