#pragma once

#include "data/Records.h"
#include "widgets/BaseFrm.h"

namespace Ui {
class TfrmEditPassword;
}

/// The password change window "修改密码": the logged-in user types the old
/// password and the new one twice. The new password applies from the next
/// login; the boxes keep what was typed.
class TfrmEditPassword : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmEditPassword(QWidget* parent = nullptr);
    ~TfrmEditPassword() override;

    /// The window of the run, made on first use as a window owned by @p owner,
    /// shown modeless and brought to the front.
    static TfrmEditPassword* ShowInstance(QWidget* owner);

private:
    void btnEditClick();
    QString changePassword(const TModify& modify);

    Ui::TfrmEditPassword* ui;
};
