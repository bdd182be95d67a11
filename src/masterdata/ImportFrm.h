#pragma once

#include "masterdata/ImportEngine.h"
#include "widgets/BaseFrm.h"

class ImportSheetModel;

namespace Ui {
class TfrmImport;
}

/// The bulk import window shared by students and charge items: choose a
/// workbook (.xls, .xlsx or .csv), look at and correct its first worksheet
/// in the grid `sg` (rows it would refuse show red), then "开始导入" stores
/// the rows that are not present yet and reports the counts in `lblMsg`.
/// Refused rows are listed under their reasons with their numbers in the
/// spreadsheet. A long import shows a progress bar that can cancel;
/// a cancelled or failed import stores nothing.
class TfrmImport : public TfrmBase
{
    Q_OBJECT
public:
    TfrmImport(const QString& caption, const Import::Target& target, QWidget* owner);
    ~TfrmImport() override;

    ImportSheetModel* sheet() const { return m_sheet; }

    /// Loads @p path into the grid; false after reporting when it cannot
    /// be read (the grid keeps what it showed).
    bool LoadWorkbook(const QString& path);

signals:
    /// Rows were stored: the owner window rebinds its grid.
    void imported();

private:
    void setupGrid();
    void fitColumns();
    void connectSignals();
    void btnSelectClick();
    void btnImportClick();
    void btnOpenPathClick();
    Import::Outcome runImport(const QList<QStringList>& rows, int firstRow);
    void reportOutcome(const Import::Outcome& outcome);

    Ui::TfrmImport* ui;
    const Import::Target& m_target;
    ImportSheetModel* m_sheet;
};
