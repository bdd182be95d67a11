#pragma once

#include "masterdata/BaseDataFrm.h"

/// The lookup list "学校信息" (tb_School), feeding the editor's cbbSchool.
class TfrmSchool : public TfrmBaseData
{
    Q_OBJECT
public:
    explicit TfrmSchool(QWidget* parent = nullptr) : TfrmBaseData(parent)
    {
        setObjectName(QStringLiteral("frmSchool"));
        setTable(QStringLiteral("tb_School"), QStringLiteral("学校信息"), QStringLiteral("学校信息"));
    }
};
