#pragma once

#include "data/Records.h"
#include "users/UserStore.h"
#include "widgets/BaseFrm.h"

#include <QString>

namespace Ui {
class TfrmUser;
}

/// The user management window "用户管理": accounts are listed (never their
/// passwords), added, changed and deleted. Only the account "超级管理员"
/// reaches it; adding needs the role "管理员". Result texts go to lblMsg.
///
/// One instance lives for the whole run (ShowInstance()), shown modeless; every
/// showing reloads the list.
class TfrmUser : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmUser(QWidget* parent = nullptr);
    ~TfrmUser() override;

    /// The window of the run, made on first use as a window owned by @p owner,
    /// shown modeless and brought to the front.
    static TfrmUser* ShowInstance(QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void connectSignals();
    void FormShow();
    void LoadList();
    void ReadForm();
    void ClearForm();
    void enableAddByRole();
    void sgClick(int row);
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnCancelClick();
    bool passwordsDiffer() const;
    /// Shows the outcome of a change; after a stored one reloads the list
    /// and clears the form.
    void finish(UserStore::Outcome outcome, const QString& error, const QString& done, const QString& failed);

    Ui::TfrmUser* ui;
    TFUser m_user;
};
