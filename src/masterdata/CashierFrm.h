#pragma once

#include "masterdata/BaseDataFrm.h"

/// The lookup list "出纳老师" (tb_Cashier), feeding the editor's cbbCashier.
class TfrmCashier : public TfrmBaseData
{
    Q_OBJECT
public:
    explicit TfrmCashier(QWidget* parent = nullptr) : TfrmBaseData(parent)
    {
        setObjectName(QStringLiteral("frmCashier"));
        setTable(QStringLiteral("tb_Cashier"), QStringLiteral("出纳老师"), QStringLiteral("出纳老师"));
    }
};
