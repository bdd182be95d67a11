#include "app/SqlServerFrm.h"

#include "ui_SqlServerFrm.h"

#include "data/Cipher.h"
#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "data/SqlHelpers.h"
#include "widgets/MessageBoxes.h"

#include <QPointer>

namespace {

QPointer<TfrmSqlServer> g_instance;

// Seconds "测试" waits for the database.
constexpr int kTestTimeoutSeconds = 3;

QString readSetting(const SettingKey& key)
{
    return ReadIniString(key, QString());
}

} // namespace

TfrmSqlServer::TfrmSqlServer(QWidget* parent) : TfrmBase(parent), ui(std::make_unique<Ui::TfrmSqlServer>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSqlServer"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    connectSignals();
}

TfrmSqlServer::~TfrmSqlServer() = default;

TfrmSqlServer* TfrmSqlServer::ShowInstance(QWidget* owner)
{
    return ShowKeptWindow(g_instance, owner);
}

void TfrmSqlServer::connectSignals()
{
    connect(ui->btnSave, &QPushButton::clicked, this, &TfrmSqlServer::btnSaveClick);
    connect(ui->btnTest, &QPushButton::clicked, this, &TfrmSqlServer::btnTestClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &TfrmSqlServer::close);
}

void TfrmSqlServer::showEvent(QShowEvent* event)
{
    FormShow();
    TfrmBase::showEvent(event);
}

void TfrmSqlServer::FormShow()
{
    ui->edDataSource->setText(readSetting(Setting::ServerDataSource));
    ui->edtPort->setText(readSetting(Setting::ServerPort));
    ui->edUserID->setText(readSetting(Setting::ServerUserID));
    // A stored text that is not enciphered is reported and leaves the field
    // empty.
    QString error;
    ui->edPassword->setText(DecryptString(readSetting(Setting::ServerPassword), QString(), &error));
    if (!error.isEmpty())
        ShowMethodError(QStringLiteral("DecryptString"), error);
    ui->edDatabase->setText(readSetting(Setting::ServerDatabase));
}

// The texts are stored as typed, not trimmed: a password may end in a blank.
void TfrmSqlServer::btnSaveClick()
{
    const QList<QPair<SettingKey, QString>> values = {
        {Setting::ServerDataSource, ui->edDataSource->text()},
        {Setting::ServerPort, ui->edtPort->text()},
        {Setting::ServerDatabase, ui->edDatabase->text()},
        {Setting::ServerUserID, ui->edUserID->text()},
        {Setting::ServerPassword, EncryptString(ui->edPassword->text())},
    };
    bool saved = true;
    for (const auto& [key, value] : values)
        saved = saved && WriteIniString(key, value);
    ui->lblMsg->setText(saved ? QStringLiteral("提示: 保存成功") : QStringLiteral("提示: 保存失败"));
}

void TfrmSqlServer::btnTestClick()
{
    ui->btnTest->setEnabled(false);
    const bool connected = TestConnection(kTestTimeoutSeconds);
    ui->lblMsg->setText(connected ? QStringLiteral("提示: 连接成功") : QStringLiteral("提示: 连接失败"));
    ui->btnTest->setEnabled(true);
}
