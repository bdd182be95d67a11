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

const QString kSection = QStringLiteral("SqlServer");

// Seconds "测试" waits for the database.
constexpr int kTestTimeoutSeconds = 3;

QString readSetting(const QString& key)
{
    return ReadIniString(kSection, key, QString(), kConfigIni);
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
    ui->edDataSource->setText(readSetting(QStringLiteral("DataSource")));
    ui->edtPort->setText(readSetting(QStringLiteral("Port")));
    ui->edUserID->setText(readSetting(QStringLiteral("UserID")));
    // A stored text that is not enciphered is reported and leaves the field
    // empty.
    QString error;
    ui->edPassword->setText(DecryptString(readSetting(QStringLiteral("Password")), QString(), &error));
    if (!error.isEmpty())
        ShowMethodError(QStringLiteral("DecryptString"), error);
    ui->edDatabase->setText(readSetting(QStringLiteral("Database")));
}

// The texts are stored as typed, not trimmed: a password may end in a blank.
void TfrmSqlServer::btnSaveClick()
{
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("DataSource"), ui->edDataSource->text()},
        {QStringLiteral("Port"), ui->edtPort->text()},
        {QStringLiteral("Database"), ui->edDatabase->text()},
        {QStringLiteral("UserID"), ui->edUserID->text()},
        {QStringLiteral("Password"), EncryptString(ui->edPassword->text())},
    };
    bool saved = true;
    for (const auto& [key, value] : values)
        saved = saved && WriteIniString(kSection, key, value, kConfigIni);
    ui->lblMsg->setText(saved ? QStringLiteral("提示: 保存成功") : QStringLiteral("提示: 保存失败"));
}

void TfrmSqlServer::btnTestClick()
{
    ui->btnTest->setEnabled(false);
    const bool connected = TestConnection(kTestTimeoutSeconds);
    ui->lblMsg->setText(connected ? QStringLiteral("提示: 连接成功") : QStringLiteral("提示: 连接失败"));
    ui->btnTest->setEnabled(true);
}
