#pragma once

#include "widgets/BaseFrm.h"

namespace Ui {
class TfrmSetting;
}

/// "抬头设置": the receipt title, the right-edge label and the bottom
/// remark printed on every receipt. The texts are loaded once, when the
/// window is created; the window is kept for the run (Instance()), so
/// unsaved edits survive closing and showing again.
class TfrmSetting : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmSetting(QWidget* parent = nullptr);
    ~TfrmSetting() override;

    /// The window of the run, created on first use as a window of @p owner.
    static TfrmSetting* Instance(QWidget* owner);
    /// Instance(owner), shown modeless and brought to the front; for an
    /// administrator only (others get the role message and nothing).
    /// What prints on every receipt is guarded like the receipts themselves.
    static TfrmSetting* ShowInstance(QWidget* owner);

private:
    void FormCreate();
    void btnSaveClick();

    Ui::TfrmSetting* ui;
};
