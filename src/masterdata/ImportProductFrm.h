#pragma once

#include "masterdata/ImportFrm.h"

/// "批量导入收费项目": charge items from a workbook with the columns Code,
/// Name, ProUnit, Price, Remark. A row whose code and name are stored
/// already counts as present.
class TfrmImportProduct : public TfrmImport
{
    Q_OBJECT
public:
    explicit TfrmImportProduct(QWidget* owner);
};
