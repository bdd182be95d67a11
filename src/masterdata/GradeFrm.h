#pragma once

#include "masterdata/BaseDataFrm.h"

/// The lookup list "班级信息" (tb_Grade), feeding the editor's cbbGrade.
class TfrmGrade : public TfrmBaseData
{
    Q_OBJECT
public:
    explicit TfrmGrade(QWidget* parent = nullptr) : TfrmBaseData(parent)
    {
        setObjectName(QStringLiteral("frmGrade"));
        setTable(QStringLiteral("tb_Grade"), QStringLiteral("班级信息"), QStringLiteral("班级信息"));
    }
};
