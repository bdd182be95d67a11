#pragma once

#include "masterdata/BaseDataFrm.h"

/// The lookup list "备注" (tb_Remark), feeding the editor's cbbRemark.
class TfrmRemark : public TfrmBaseData
{
    Q_OBJECT
public:
    explicit TfrmRemark(QWidget* parent = nullptr) : TfrmBaseData(parent)
    {
        setObjectName(QStringLiteral("frmRemark"));
        setTable(QStringLiteral("tb_Remark"), QStringLiteral("备注"), QStringLiteral("备注"));
    }
};
