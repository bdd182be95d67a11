#pragma once

#include <QWidget>

class DataGrid;
class QMenu;
class QRadioButton;

namespace Ui {
class TfrmList;
}

/// The receipt list "收据记录", embedded in the main window's second tab:
/// the stored receipts newest first, optionally within a date range chosen
/// by four quick ranges, in the grid tvList. A click makes a row the receipt
/// in hand (CurrentReceipt.ReceiptNO); a double-click asks, for
/// administrators, to open it in the editor (openReceiptRequested); the
/// pop-up menu pmList expands and collapses groups, saves and restores the
/// grid layout and deletes receipts. The group "当前模板" holds the
/// printing controls.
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
    /// lines in one step, and takes it off the list (no reload).
    void DeleteReceiptMainByNO();
    /// Deletes the lines of CurrentReceipt.ReceiptNO.
    void DeleteReceiptDetailByNO();
    /// Deletes every receipt and reloads the list.
    void DeleteAllReceipts();

    DataGrid* grid() const;
    QMenu* popupMenu() const { return m_popup; }

    /// Fills the template box with the templates of Data/Template and
    /// selects the first; templatesChanged() lets the main menu follow.
    void LoadTemplateList();
    /// The template names in list order, and the chosen position (-1: none).
    QStringList templateNames() const;
    int templateIndex() const;
    /// Chooses the template at @p index (the main menu's entries), without
    /// the box's own change handling, and remembers it (TemplateIndex).
    void SelectTemplate(int index);

    /// Prints CurrentReceipt.ReceiptNO through the chosen template, or shows
    /// it in the preview first; every print job counts (PrintTimes,
    /// LastPrint) and the list shows the new count.
    void PrintReport(bool isPreview);
    /// After the editor stored a receipt: the list reloads, the receipt
    /// becomes the one in hand and, when asked, is previewed or printed.
    void ReceiptStored(const QString& receiptNo, bool print, bool preview);

signals:
    /// An administrator double-clicked a row: open that receipt in the editor.
    void openReceiptRequested(const QString& receiptNo);
    /// The template list was (re)read: @p names in order, @p current chosen.
    void templatesChanged(const QStringList& names, int current);
    /// The user chose the template at @p index in the box.
    void templateChosen(int index);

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
    void tvListCellClick();
    void tvListCellDblClick();
    void PopupClick(int tag);
    bool adminConfirms(const QString& question);
    void deleteSelectedClick();
    void deleteAllClick();
    void setupTemplates();
    void cbbTemplateChange(int index);
    void btnRefreshTemplateClick();
    void btnOpenTemplateFolderClick();
    void btnEditTemplateClick();
    void afterPrint(const QString& receiptNo);

    Ui::TfrmList* ui;
    QMenu* m_popup = nullptr;
};
