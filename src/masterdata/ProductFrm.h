#pragma once

#include "masterdata/RecordFrm.h"

class TfrmImportProduct;

namespace Ui {
class TfrmProduct;
}

/// "收费项目": the charge items in the grid tvProduct with an edit area
/// above it, on the flow of every record window (TfrmRecord). While the
/// user types the name of a new item, the code follows its pinyin initials
/// unless he gave a code of his own; the price box takes only what can make
/// a number; "增加" refuses a name stored already (letter case does not
/// count); "删除" and "全部删除" are for administrators. chkShowSgProduct
/// turns the receipt editor's quick-pick list on or off at once and for
/// later runs. "导入" opens the charge item import.
///
/// One instance lives for the whole run, shown modeless; every showing
/// rebinds the grid, refills the units and restores the saved layout.
class TfrmProduct : public TfrmRecord
{
    Q_OBJECT
public:
    explicit TfrmProduct(QWidget* parent = nullptr);
    ~TfrmProduct() override;

    static TfrmProduct* ShowInstance(QWidget* owner);

    void BindProduct() { BindRecords(); }
    TfrmImportProduct* importWindow() const;

    /// True when the price box is to drop @p typed (a key's text) while it
    /// holds @p current: only digits, one ".", and "-" as the first
    /// character of an empty box get through.
    static bool edtPriceKeyPress(const QString& current, const QString& typed);

protected:
    void FormShow() override;
    std::optional<RecordValues> readForm() override;
    void clearForm() override;
    void recordsChanged() override;
    TfrmImport* createImportWindow() override;

private:
    class PriceKeyFilter;

    void FormCreate();
    void refillUnits();
    void edtNameChange(const QString& name);
    void chkShowSgProductClick(bool on);

    Ui::TfrmProduct* ui;
    QString m_initials; ///< the code last proposed from the name
};
