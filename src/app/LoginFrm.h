#pragma once

#include "widgets/BaseFrm.h"

#include <memory>

namespace Ui {
class TfrmLogin;
}

/// The login dialog: checks a name and password against the active
/// accounts and fills CurrentUser.
class TfrmLogin : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    ~TfrmLogin() override;

    /// Fills the name box with the active accounts and presets the last name
    /// (done when the window first shows).
    void LoadUserList();

public Q_SLOTS:
    /// The login action ("登录", also Enter in either box).
    void ActionLogin();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupBanner();
    void connectSignals();
    /// Opens "远程连接"; what it saves is used at once.
    void openServerSettings();
    /// A database that does not answer: says why and offers "远程连接".
    void reportConnectionFailure(const QString& reason);
    void checkDatabaseOnShow();
    void serverSettingsSaved();
    /// True when the database answers (opened as at start when it was not);
    /// otherwise it has said why.
    bool databaseAnswers();

    bool m_shown = false;

    std::unique_ptr<Ui::TfrmLogin> ui;
};
