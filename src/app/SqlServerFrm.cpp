/*
 * Edits, tests and stores the settings for a shared database server, and can upload the local data
 * to it. Each showing runs FormShow, which copies ReadServerSettings into the fields.
 * fieldSettings turns the fields back into a ServerSettings, and saving, testing and uploading all
 * start from it, so they act on what is typed rather than on what is stored. updateTlsControls
 * keeps the two TLS check boxes and the CA controls consistent. One window per run is kept in
 * g_sqlServerWindow through ShowKeptWindow.
 */
#include "app/SqlServerFrm.h"

#include "ui_SqlServerFrm.h"

#include "data/ProgramFolder.h"
#include "data/ServerDatabase.h"
#include "data/ServerSettings.h"
#include "data/SqlHelpers.h"
#include "widgets/MessageBoxes.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// QPointer turns null when the window is destroyed, so a later ShowInstance does not reach a
// deleted window.
QPointer<TfrmSqlServer> g_sqlServerWindow;

// A reason of "timeout" shows as "提示: 连接失败（timeout）".
QString failedText(const QString& reason)
{
    return QStringLiteral("提示: 连接失败（") + reason + QStringLiteral("）");
}

} // namespace

TfrmSqlServer::TfrmSqlServer(QWidget* parent) : TfrmBase(parent), ui(std::make_unique<Ui::TfrmSqlServer>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSqlServer"));
    // A fixed-size dialog with a title bar, system menu and close button, without minimize or
    // maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ui->edtPort->setPlaceholderText(QStringLiteral("5432"));
    // The bar stays hidden until an upload starts.
    ui->pbUpload->setVisible(false);
    connectSignals();
}

TfrmSqlServer::~TfrmSqlServer() = default;

TfrmSqlServer* TfrmSqlServer::ShowInstance(QWidget* owner)
{
    return ShowKeptWindow(g_sqlServerWindow, owner);
}

void TfrmSqlServer::connectSignals()
{
    connect(ui->btnSave, &QPushButton::clicked, this, &TfrmSqlServer::btnSaveClick);
    connect(ui->btnTest, &QPushButton::clicked, this, &TfrmSqlServer::btnTestClick);
    connect(ui->btnUpload, &QPushButton::clicked, this, &TfrmSqlServer::btnUploadClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &TfrmSqlServer::close);
    connect(ui->btnCaFile, &QPushButton::clicked, this, &TfrmSqlServer::btnCaFileClick);
    // The toggle signal covers the user's clicks; FormShow calls the same update itself after
    // loading.
    connect(ui->chkVerifyCertificate, &QCheckBox::toggled, this, &TfrmSqlServer::updateTlsControls);
}

// A checked certificate needs TLS, and its authority's file.
void TfrmSqlServer::updateTlsControls()
{
    const bool verify = ui->chkVerifyCertificate->isChecked();
    // Turning verification on forces TLS on and locks it; turning it off unlocks the box but
    // leaves it checked.
    if (verify)
        ui->chkRequireTls->setChecked(true);
    ui->chkRequireTls->setEnabled(!verify);
    ui->edCaFile->setEnabled(verify);
    ui->btnCaFile->setEnabled(verify);
}

void TfrmSqlServer::btnCaFileClick()
{
    // The dialog starts at the current CA path; a cancelled dialog returns empty and the field
    // keeps its text.
    const QString chosen =
        ChooseFile(FileDialogKind::Open, QStringLiteral("选择签发服务器证书的 CA 文件"), ui->edCaFile->text(),
                   QStringLiteral("证书 (*.crt *.pem *.cer);;所有文件 (*)"));
    if (!chosen.isEmpty())
        ui->edCaFile->setText(chosen);
}

void TfrmSqlServer::showEvent(QShowEvent* event)
{
    // The fields are refilled before the base class shows the window, so edits that were never
    // saved are gone.
    FormShow();
    TfrmBase::showEvent(event);
}

void TfrmSqlServer::FormShow()
{
    // The label shows ConfigFile unless the read reports another place.
    PasswordPlace place = PasswordPlace::ConfigFile;
    QString error;
    const ServerSettings s = ReadServerSettings(&place, &error);
    ui->edDataSource->setText(s.host);
    ui->edtPort->setText(s.port);
    ui->edUserID->setText(s.user);
    ui->edPassword->setText(s.password);
    ui->edDatabase->setText(s.database);
    ui->chkUseServer->setChecked(s.useServer);
    ui->chkRequireTls->setChecked(s.requireTls);
    ui->chkVerifyCertificate->setChecked(s.verifyCertificate);
    ui->edCaFile->setText(s.caFile);
    // setChecked emits no toggle when the state does not change, so the controls are updated here
    // explicitly.
    updateTlsControls();
    ui->lblPasswordPlace->setText(PasswordPlaceText(place));
    // A password that cannot be read is reported and leaves the field empty.
    if (!error.isEmpty())
        ShowMethodError(QStringLiteral("DecryptString"), error);
}

ServerSettings TfrmSqlServer::fieldSettings() const
{
    ServerSettings s;
    s.host = ui->edDataSource->text();
    s.port = ui->edtPort->text();
    s.database = ui->edDatabase->text();
    s.user = ui->edUserID->text();
    s.password = ui->edPassword->text();
    s.useServer = ui->chkUseServer->isChecked();
    s.requireTls = ui->chkRequireTls->isChecked();
    s.verifyCertificate = ui->chkVerifyCertificate->isChecked();
    // Only the CA path is trimmed; the other fields are stored as typed, spaces in a password
    // included.
    s.caFile = ui->edCaFile->text().trimmed();
    return s;
}

void TfrmSqlServer::btnSaveClick()
{
    const ServerSettings s = fieldSettings();
    // A certificate check that could not work is not stored.
    QString error;
    if (s.verifyCertificate && !CheckCaFile(s.caFile, &error)) {
        ui->lblMsg->setText(QStringLiteral("提示: ") + error);
        return;
    }
    // The program goes on with the database it started with.
    const bool switched = !Db::Current()->sameAs(*ChosenDatabase(s));
    PasswordPlace place = PasswordPlace::ConfigFile;
    // A failed write shows only "保存失败"; the error text is not displayed.
    if (!WriteServerSettings(s, &place, &error)) {
        ui->lblMsg->setText(QStringLiteral("提示: 保存失败"));
        return;
    }
    ui->lblPasswordPlace->setText(PasswordPlaceText(place));
    ui->lblMsg->setText(switched ? QStringLiteral("提示: 保存成功，重新启动程序后生效")
                                 : QStringLiteral("提示: 保存成功"));
    // Emitted only after a successful write.
    Q_EMIT saved();
}

// The server in the fields is tested, whatever the program works on now.
void TfrmSqlServer::btnTestClick()
{
    // The test runs on this thread, so the button stays disabled until it returns.
    ui->btnTest->setEnabled(false);
    Db::ServerAddress address;
    QString reason;
    // The connection is tried only when an address could be built; reason holds whichever step
    // failed.
    const bool connected =
        ServerAddressOf(fieldSettings(), &address, &reason) && TestServerConnection(address, &reason);
    ui->lblMsg->setText(connected ? QStringLiteral("提示: 连接成功") : failedText(reason));
    ui->btnTest->setEnabled(true);
}

void TfrmSqlServer::btnUploadClick()
{
    Db::ServerAddress address;
    QString error;
    if (!ServerAddressOf(fieldSettings(), &address, &error)) {
        ui->lblMsg->setText(QStringLiteral("提示: ") + error);
        return;
    }
    if (!ShowConfirm(QStringLiteral("将本机的全部数据上传到服务器上的数据库“%1”。\r\r"
                                    "选【是(Y)】继续上传，选【否(N)】取消操作")
                         .arg(address.database)))
        return;
    ui->btnUpload->setEnabled(false);
    ui->pbUpload->setValue(0);
    ui->pbUpload->setVisible(true);
    const auto server = std::make_shared<Db::ServerDatabase>(address);
    const bool uploaded = server->upload(
        DatabaseFile(),
        [this](qint64 done, qint64 total) {
            // A total of 0 gives a maximum of 1, keeping the bar out of its busy mode.
            ui->pbUpload->setMaximum(int(qMax<qint64>(1, total)));
            ui->pbUpload->setValue(int(done));
            // The bar repaints while the upload holds this thread, but no clicks are handled until
            // it ends.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        &error);
    ui->btnUpload->setEnabled(true);
    // After success the bar stays visible at its last value; after failure it is hidden again.
    ui->pbUpload->setVisible(uploaded);
    ui->lblMsg->setText(uploaded ? QStringLiteral("提示: 上传成功")
                                 : QStringLiteral("提示: 上传失败（") + error + QStringLiteral("）"));
}
