#pragma once

#include "data/Records.h"
#include "masterdata/MasterDataWindow.h"
#include "widgets/BaseFrm.h"


class DataGrid;
class QComboBox;
class QMenu;
class TfrmImportStudent;

namespace Ui {
class TfrmStudent;
}

/// "学生信息": the student register in the grid tvStudent with an edit area
/// above it. "增加" refuses a student whose school, class and name are
/// stored already; a double-click on a row edits it ("修改", "取消修改");
/// "删除" and "全部删除" are for administrators. Every field is trimmed
/// before it is checked or stored. "导入" opens the student import.
///
/// One instance lives for the whole run, shown modeless; every showing
/// refills the six drop-down boxes and rebinds the grid.
class TfrmStudent : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmStudent(QWidget* parent = nullptr);
    ~TfrmStudent() override;

    /// The window of the run, created on first use as a window of @p owner,
    /// shown and brought to the front.
    static TfrmStudent* ShowInstance(QWidget* owner);

    /// Rebinds the grid to every stored student.
    void BindStudent();
    DataGrid* grid() const;
    QMenu* popupMenu() const { return m_popup; }
    TfrmImportStudent* importWindow() const { return m_import; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setupGrid();
    void connectSignals();
    void FormShow();
    QList<QComboBox*> lookupBoxes() const;
    TStudent readForm() const;
    void clearForm();
    void showStudent(const QString& id);
    void setEditMode(bool on);
    void setMessage(const QString& text);
    void tvStudentCellClick();
    void tvStudentCellDblClick();
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnDeleteAllClick();
    void btnCancelClick();
    void btnExportClick();
    void btnImportClick();
    void afterDeletion(bool ok, const QString& done, const QString& failed);

    Ui::TfrmStudent* ui;
    EditButtons m_buttons;
    QMenu* m_popup = nullptr;
    TfrmImportStudent* m_import = nullptr; ///< made on first use, a child of this window
    QString m_id; ///< the key of the row last clicked
};
