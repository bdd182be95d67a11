#pragma once

#include "masterdata/BaseDataFrm.h"

/// The lookup list "复核老师" (tb_Recheck), feeding the editor's cbbRecheck.
class TfrmRecheck : public TfrmBaseData
{
    Q_OBJECT
public:
    explicit TfrmRecheck(QWidget* parent = nullptr) : TfrmBaseData(parent)
    {
        setObjectName(QStringLiteral("frmRecheck"));
        setTable(QStringLiteral("tb_Recheck"), QStringLiteral("复核老师"), QStringLiteral("复核老师"));
    }
};
