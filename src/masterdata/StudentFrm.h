#pragma once

#include "masterdata/RecordFrm.h"

class TfrmImportStudent;

namespace Ui {
class TfrmStudent;
}

/// "学生信息": the student register in the grid tvStudent with an edit area
/// above it, on the flow of every record window (TfrmRecord). "增加"
/// refuses a student whose school, class and name are stored already;
/// "删除" and "全部删除" are for administrators. Every field is trimmed
/// before it is checked or stored. "导入" opens the student import.
///
/// One instance lives for the whole run, shown modeless; every showing
/// refills the six drop-down boxes (keeping what they show, so a student
/// being edited stays as loaded) and rebinds the grid.
class TfrmStudent : public TfrmRecord
{
    Q_OBJECT
public:
    explicit TfrmStudent(QWidget* parent = nullptr);
    ~TfrmStudent() override;

    /// The window of the run, created on first use as a window of @p owner,
    /// shown and brought to the front.
    static TfrmStudent* ShowInstance(QWidget* owner);

    /// Rebinds the grid to every stored student.
    void BindStudent() { BindRecords(); }
    TfrmImportStudent* importWindow() const;

protected:
    void FormShow() override;
    TfrmImport* createImportWindow() override;

private:
    Ui::TfrmStudent* ui;
};
