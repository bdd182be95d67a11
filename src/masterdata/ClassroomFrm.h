#pragma once

#include "masterdata/BaseDataFrm.h"

/// The lookup list "上课地点" (tb_Classroom), feeding the editor's cbbClassroom.
class TfrmClassroom : public TfrmBaseData
{
    Q_OBJECT
public:
    explicit TfrmClassroom(QWidget* parent = nullptr) : TfrmBaseData(parent)
    {
        setObjectName(QStringLiteral("frmClassroom"));
        setTable(QStringLiteral("tb_Classroom"), QStringLiteral("上课地点"), QStringLiteral("上课地点"));
    }
};
