/*
 * Ties the shared import window to the charge-item target and caption.
 */
#include "masterdata/ImportProductFrm.h"

TfrmImportProduct::TfrmImportProduct(QWidget* owner)
    : TfrmImport(QStringLiteral("批量导入收费项目"), Import::ProductTarget(), owner)
{
    setObjectName(QStringLiteral("frmImportProduct"));
}
