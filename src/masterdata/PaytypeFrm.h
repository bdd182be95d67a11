#pragma once

#include "masterdata/BaseDataFrm.h"

/// The lookup list "付款方式" (tb_Paytype), feeding the editor's cbbPaytype.
class TfrmPaytype : public TfrmBaseData
{
    Q_OBJECT
public:
    explicit TfrmPaytype(QWidget* parent = nullptr) : TfrmBaseData(parent)
    {
        setObjectName(QStringLiteral("frmPaytype"));
        setTable(QStringLiteral("tb_Paytype"), QStringLiteral("付款方式"), QStringLiteral("付款方式"));
    }
};
