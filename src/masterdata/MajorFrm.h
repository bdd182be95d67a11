#pragma once

#include "masterdata/BaseDataFrm.h"

/// The lookup list "上课内容" (tb_Major), feeding the editor's cbbMajor.
class TfrmMajor : public TfrmBaseData
{
    Q_OBJECT
public:
    explicit TfrmMajor(QWidget* parent = nullptr) : TfrmBaseData(parent)
    {
        setObjectName(QStringLiteral("frmMajor"));
        setTable(QStringLiteral("tb_Major"), QStringLiteral("上课内容"), QStringLiteral("上课内容"));
    }
};
