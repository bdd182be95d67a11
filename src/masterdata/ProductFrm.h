#pragma once

#include "data/Records.h"
#include "masterdata/MasterDataWindow.h"
#include "widgets/BaseFrm.h"

#include <optional>


class DataGrid;
class QKeyEvent;
class QMenu;
class TfrmImportProduct;

namespace Ui {
class TfrmProduct;
}

/// "收费项目": the charge items in the grid tvProduct with an edit area
/// above it. The code follows the pinyin initials of the name as it is
/// typed; the price box takes only what can make a number; "增加" refuses a
/// name stored already (letter case does not count). A double-click edits a
/// row; "删除" and "全部删除" are for administrators. chkShowSgProduct turns
/// the receipt editor's quick-pick list on or off at once and for later
/// runs. "导入" opens the charge item import.
///
/// One instance lives for the whole run, shown modeless; every showing
/// rebinds the grid, refills the units and restores the saved layout.
class TfrmProduct : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmProduct(QWidget* parent = nullptr);
    ~TfrmProduct() override;

    static TfrmProduct* ShowInstance(QWidget* owner);

    void BindProduct();
    DataGrid* grid() const;
    QMenu* popupMenu() const { return m_popup; }
    TfrmImportProduct* importWindow() const { return m_import; }

    /// True when the price box is to drop @p typed (a key's text) while it
    /// holds @p current: only digits, one ".", and "-" as the first
    /// character of an empty box get through.
    static bool edtPriceKeyPress(const QString& current, const QString& typed);

protected:
    void showEvent(QShowEvent* event) override;

private:
    class PriceKeyFilter;

    void FormCreate();
    void setupGrid();
    void connectSignals();
    void FormShow();
    void refillUnits();
    std::optional<TProduct> readForm();
    void clearForm();
    void ShowProduct(const QString& id);
    void setMessage(const QString& text);
    void edtNameChange(const QString& name);
    void chkShowSgProductClick(bool on);
    void tvProductCellClick();
    void tvProductCellDblClick();
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnDeleteAllClick();
    void btnCancelClick();
    void btnExportClick();
    void btnImportClick();
    void afterDeletion(bool ok, const QString& done, const QString& failed);

    Ui::TfrmProduct* ui;
    EditButtons m_buttons;
    QMenu* m_popup = nullptr;
    TfrmImportProduct* m_import = nullptr; ///< made on first use, a child of this window
    QString m_id; ///< the key of the row last clicked
};
