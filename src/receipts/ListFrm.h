#pragma once

#include <QWidget>

#include <memory>
#include <optional>

class DataGrid;
class QMenu;
class QRadioButton;
class QTimer;

namespace Db {
class ChangeWatcher;
}

namespace Ui {
class TfrmList;
}

/// The receipt list "收据记录", embedded in the main window's second tab:
/// the stored receipts newest first, optionally within a date range chosen
/// by four quick ranges, in the grid tvList. The highlighted row is the
/// receipt in hand; a double-click asks, for administrators, to open it in
/// the editor (openReceiptRequested); the
/// pop-up menu pmList expands and collapses groups, saves and restores the
/// grid layout, deletes receipts, voids them and takes voids back, and
/// lists a receipt's log ("打印记录"). A void receipt stays in the list,
/// struck through, and counts in no sum. The group "当前模板" holds the printing controls.
/// The list follows the other desks (and other programs on the same file)
/// by itself: when one of them stores, corrects, voids or deletes a
/// receipt, the list reads its rows again, keeping the record in focus and
/// where it was scrolled.
class TfrmList : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmList(QWidget* parent = nullptr);
    ~TfrmList() override;

    /// The list of the run, or null before the main window made it.
    static TfrmList* Instance();

    /// (Re)loads the list, in the background: the window stays usable and
    /// the grid shows the new rows when they are read (tvList's bound()).
    /// Called on showing, by "查询", the quick ranges and deleting all, and
    /// by the editor after it saved a receipt.
    void BindReceiptMain();
    /// Deletes the receipt of the focused row, its header and all its
    /// lines in one step, logged with @p reason, and takes it off the list
    /// (no reload).
    void DeleteReceiptMainByNO(const QString& reason = QString());
    /// Deletes the lines of the receipt in hand, logged with @p reason.
    void DeleteReceiptDetailByNO(const QString& reason = QString());
    /// Deletes every receipt, each logged with @p reason, and reloads the list.
    void DeleteAllReceipts(const QString& reason = QString());

    DataGrid* grid() const;
    QMenu* popupMenu() const { return m_popup; }

    /// The number of the receipt in hand: the highlighted row's; "" when no
    /// receipt row is highlighted (an empty list, a group row).
    QString currentReceiptNo() const;

    /// Prints the receipt in hand through the chosen template, or shows it
    /// in the preview first; every print job counts (PrintTimes,
    /// LastPrint) and the list shows the new count.
    void PrintReport(bool isPreview);

signals:
    /// An administrator double-clicked a row: open that receipt in the editor.
    void openReceiptRequested(const QString& receiptNo);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void setupGrid();
    void setupPopupMenu();
    void connectSignals();
    void setPickersEnabled(bool enabled);
    void rbtnAllClick(QRadioButton* sender);
    void btnQueryClick();
    void btnExportClick();
    void tvListCellDblClick();
    void PopupClick(int tag);
    std::optional<QString> adminConfirms(const QString& question);
    void deleteSelectedClick();
    void deleteAllClick();
    QString receiptSummary() const;
    QString voidSummary(const QString& receiptNo) const;
    void voidClick(bool voiding);
    void printLogClick();
    void setupTemplates();
    void showTemplates(const QStringList& names, int index);
    void showChosenTemplate(int index);
    void cbbTemplateChange(int index);
    void btnRefreshTemplateClick();
    void btnOpenTemplateFolderClick();
    void btnEditTemplateClick();
    void watchOtherDesks();
    void followOtherDesks();

    Ui::TfrmList* ui;
    QMenu* m_popup = nullptr;
    std::unique_ptr<Db::ChangeWatcher> m_watcher;
    QTimer* m_follow = nullptr; ///< gathers the notices of a burst of changes into one reading
    quint64 m_boundStamp = 0;   ///< the database's change stamp when the list was last read
};
