#pragma once

#include "data/Roles.h"
#include "masterdata/RecordStore.h"
#include "widgets/BaseFrm.h"

#include <optional>

class DataGrid;
class QLabel;
class QMenu;
class QPushButton;
class TfrmImport;

/// The window of a kind of master data record (学生信息, 收费项目): an edit
/// area whose fields are named after the declared columns ("edt" or "cbb"
/// followed by the column), the status label lblMsg, the row of buttons and
/// the grid of the records. A subclass sets up its form (setupUi) and the
/// few things that are its own; the flow is the same for every record:
///
/// - "增加" refuses a record the declaration's check finds stored already.
/// - A double-click loads a row into the form and starts editing it;
///   "修改" writes the form over that record, whatever row is highlighted
///   by then; "取消修改" ends the editing.
/// - "删除" deletes the row highlighted at that moment (after naming it in
///   the question), "全部删除" every row; both need the delete right and
///   end any editing, the form being cleared.
/// - "导入" opens the import window, made once.
class TfrmRecord : public TfrmBase
{
    Q_OBJECT
public:
    ~TfrmRecord() override;

    DataGrid* grid() const { return m_grid; }
    QMenu* popupMenu() const { return m_popup; }
    TfrmImport* importWindow() const { return m_import; }

    /// Rebinds the grid to every stored record.
    void BindRecords();

protected:
    TfrmRecord(const RecordDeclaration& record, QWidget* parent);

    /// What the subclass tells about itself once its form is set up.
    struct Setup
    {
        QString popupName; ///< object name of the grid's pop-up menu
        Right deleteRight; ///< the right "删除" and "全部删除" need
        bool trimmed;      ///< fields are trimmed before they are checked or stored
    };
    /// Finds the form's controls (after setupUi), makes the pop-up menu and
    /// connects the buttons.
    void setupRecordWindow(const Setup& setup);

    /// The control of a declared column.
    QWidget* field(const QString& column) const;
    bool isEditing() const { return !m_editId.isNull(); }
    void setMessage(const QString& text);

    /// Every showing: the subclass refreshes its lists, binds and translates.
    virtual void FormShow() = 0;
    /// The form as a record to store; nothing when it cannot be stored (the
    /// subclass then shows why).
    virtual std::optional<RecordValues> readForm();
    virtual void clearForm();
    /// Puts a loaded record into the form.
    virtual void showRecord(const RecordValues& values);
    /// After a stored change, for lists that depend on the records.
    virtual void recordsChanged() {}
    virtual TfrmImport* createImportWindow() = 0;

    void showEvent(QShowEvent* event) override;

private:
    void connectSignals();
    void setEditMode(bool on);
    void reportError(const QString& verb, const QString& error);
    void cellDblClick();
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnDeleteAllClick();
    void btnCancelClick();
    void btnExportClick();
    void btnImportClick();
    void afterChange(const QString& message);

    const RecordDeclaration& m_record;
    RecordStore m_store;
    Setup m_setup{};
    DataGrid* m_grid = nullptr;
    QLabel* m_lblMsg = nullptr;
    QMenu* m_popup = nullptr;
    TfrmImport* m_import = nullptr; ///< made on first use, a child of this window
    QString m_editId;               ///< the record in the form while editing (null otherwise)
};
