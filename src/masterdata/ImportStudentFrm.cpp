/*
 * Ties the shared import window to the student target and caption.
 */
#include "masterdata/ImportStudentFrm.h"

TfrmImportStudent::TfrmImportStudent(QWidget* owner)
    : TfrmImport(QStringLiteral("批量导入学生信息"), Import::StudentTarget(), owner)
{
    setObjectName(QStringLiteral("frmImportStudent"));
}
