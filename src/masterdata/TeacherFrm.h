#pragma once

#include "masterdata/BaseDataFrm.h"

/// The lookup list "上课老师" (tb_Teacher), feeding the editor's cbbTeacher.
class TfrmTeacher : public TfrmBaseData
{
    Q_OBJECT
public:
    explicit TfrmTeacher(QWidget* parent = nullptr) : TfrmBaseData(parent)
    {
        setObjectName(QStringLiteral("frmTeacher"));
        setTable(QStringLiteral("tb_Teacher"), QStringLiteral("上课老师"), QStringLiteral("上课老师"));
    }
};
