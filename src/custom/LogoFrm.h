#pragma once

#include "custom/PictureFrm.h"

/// "设置 Logo": the logo picture printed on every receipt (column Logo).
class TfrmLogo : public TfrmPicture
{
    Q_OBJECT
public:
    explicit TfrmLogo(QWidget* parent = nullptr);

    /// The window of the run, created on first use as a window of @p owner.
    static TfrmLogo* Instance(QWidget* owner);
    /// Instance(owner), shown modeless and brought to the front; for an
    /// administrator only (others get the role message and nothing).
    /// What prints on every receipt is guarded like the receipts themselves.
    static TfrmLogo* ShowInstance(QWidget* owner);
};
