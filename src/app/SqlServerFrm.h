#pragma once

#include "widgets/BaseFrm.h"

#include <memory>

struct ServerSettings;

namespace Ui {
class TfrmSqlServer;
}

/// The dialog "远程连接": the shared PostgreSQL server that several desks
/// work on. Its fields are the server, its port (empty: 5432), the database,
/// the login name and the password; "要求加密连接（TLS）" refuses a server
/// without TLS, "验证服务器证书" also one whose certificate the chosen CA
/// file did not sign for the server's name, and "使用远程数据库" switches the program between its own
/// file and the server from the next start. The password goes to the
/// desktop's keyring when one answers and otherwise into Config.ini,
/// enciphered; the dialog says which. "测试" tries the server with the
/// values in the fields; "上传本地数据到服务器" moves the program's own file
/// to a server database that holds no receipts yet.
///
/// One instance lives for the run (ShowInstance); every showing reloads the
/// fields from the settings, so edits not saved are dropped.
class TfrmSqlServer : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmSqlServer(QWidget* parent = nullptr);
    ~TfrmSqlServer() override;

    /// The dialog of the run, created on first use as a window owned by
    /// @p owner, shown modeless and brought to the front.
    static TfrmSqlServer* ShowInstance(QWidget* owner);

Q_SIGNALS:
    /// The settings were stored.
    void saved();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectSignals();
    void FormShow();
    void btnSaveClick();
    void btnTestClick();
    void btnUploadClick();
    void btnCaFileClick();
    void updateTlsControls();
    ServerSettings fieldSettings() const;

    std::unique_ptr<Ui::TfrmSqlServer> ui;
};
