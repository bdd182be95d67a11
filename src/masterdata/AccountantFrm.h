#pragma once

#include "masterdata/BaseDataFrm.h"

/// The lookup list "会计老师" (tb_Accountant), feeding the editor's cbbAccountant.
class TfrmAccountant : public TfrmBaseData
{
    Q_OBJECT
public:
    explicit TfrmAccountant(QWidget* parent = nullptr) : TfrmBaseData(parent)
    {
        setObjectName(QStringLiteral("frmAccountant"));
        setTable(QStringLiteral("tb_Accountant"), QStringLiteral("会计老师"), QStringLiteral("会计老师"));
    }
};
