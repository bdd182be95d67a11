#pragma once

#include "masterdata/ImportFrm.h"

/// "批量导入学生信息": students from a workbook with the columns School,
/// Grade, StudentName, StudentPhone, IDCard, Address, Major, Teacher,
/// Classtime, Classroom. A row whose class and name are stored already (in
/// any school) counts as present.
class TfrmImportStudent : public TfrmImport
{
    Q_OBJECT
public:
    explicit TfrmImportStudent(QWidget* owner);
};
