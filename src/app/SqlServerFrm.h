#pragma once

#include "widgets/BaseFrm.h"

#include <memory>

namespace Ui {
class TfrmSqlServer;
}

/// The dialog "远程连接": keeps the connection data of a database server
/// (server, port, database, login name and the enciphered password) in the
/// section SqlServer of the settings file. The program itself always works
/// on its local database; "测试" tests that one.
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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectSignals();
    void FormShow();
    void btnSaveClick();
    void btnTestClick();

    std::unique_ptr<Ui::TfrmSqlServer> ui;
};
