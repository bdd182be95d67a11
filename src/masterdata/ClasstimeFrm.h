#pragma once

#include "masterdata/BaseDataFrm.h"

/// The lookup list "上课时间" (tb_Classtime), feeding the editor's cbbClasstime.
class TfrmClasstime : public TfrmBaseData
{
    Q_OBJECT
public:
    explicit TfrmClasstime(QWidget* parent = nullptr) : TfrmBaseData(parent)
    {
        setObjectName(QStringLiteral("frmClasstime"));
        setTable(QStringLiteral("tb_Classtime"), QStringLiteral("上课时间"), QStringLiteral("上课时间"));
    }
};
