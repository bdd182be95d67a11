#include "app/LoginFrm.h"

#include "ui_LoginFrm.h"

#include "core/AppInfo.h"
#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "data/SqlHelpers.h"
#include "data/TextUtil.h"
#include "users/Login.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

TfrmLogin::TfrmLogin(QWidget* parent) : TfrmBase(parent), ui(std::make_unique<Ui::TfrmLogin>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("登录 - ") + ProgramTitle() + QLatin1Char(' ') + VersionText());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(400, 325);
    setupBanner();
    connectSignals();
    LoadUserList();
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::setupBanner()
{
    QPixmap banner(800, 358);
    QPainter p(&banner);
    QLinearGradient gradient(0, 0, banner.width(), banner.height());
    gradient.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
    gradient.setColorAt(1, QColor(0x3c, 0x9d, 0xd6));
    p.fillRect(banner.rect(), gradient);
    p.setPen(Qt::white);
    QFont title = font();
    title.setPixelSize(72);
    title.setBold(true);
    p.setFont(title);
    p.drawText(banner.rect().adjusted(0, 0, 0, -60), Qt::AlignCenter, ProgramTitle());
    QFont sub = font();
    sub.setPixelSize(34);
    p.setFont(sub);
    p.drawText(banner.rect().adjusted(0, 140, 0, 0), Qt::AlignCenter, QStringLiteral("收据管理系统"));
    p.end();
    ui->imgBanner->setPixmap(banner);
}

void TfrmLogin::connectSignals()
{
    connect(ui->btnLogin, &QPushButton::clicked, this, &TfrmLogin::ActionLogin);
    connect(ui->btnClose, &QPushButton::clicked, this, &TfrmLogin::reject);
    // Enter in either box reaches the default button "登录"; connecting the
    // boxes as well would run the login twice.
}

void TfrmLogin::LoadUserList()
{
    ui->cbbRealname->clear();
    QString error;
    ui->cbbRealname->addItems(Login::ActiveUserNames(&error));
    if (!error.isEmpty())
        ShowMethodError(QStringLiteral("GetQuery"), error);
    ui->cbbRealname->setEditText(ReadIniString(Setting::LastLogin, QStringLiteral("系统管理员")));
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // The remote connection settings never change the database the login
    // uses, so their entry point stays out of reach.
    ui->imgSqlServer->setVisible(false);
    ui->edtPassword->setFocus();
}

void TfrmLogin::ActionLogin()
{
    if (!TestConnection(3)) {
        ShowError(Login::ConnectionFailedText());
        return;
    }
    const QString typedName = ui->cbbRealname->currentText();
    CurrentUser.Realname = TrimBlanks(typedName);
    CurrentUser.Password = TrimBlanks(ui->edtPassword->text());
    CurrentUser.Status = kStatusActive;

    QString error;
    const std::optional<TUser> user =
        Login::FindActiveUser(CurrentUser.Realname, CurrentUser.Password, &error);
    if (!error.isEmpty()) {
        ShowMethodError(QStringLiteral("GetQuery"), error);
        return;
    }
    if (!user) {
        ShowInfo(Login::LoginFailedText());
        ui->edtPassword->clear();
        ui->edtPassword->setFocus();
        return;
    }
    CurrentUser.Id = user->Id;
    CurrentUser.Realname = user->Realname;
    CurrentUser.Power = user->Power;
    accept();
    WriteIniString(Setting::LastLogin, typedName);
}

bool TfrmLogin::Execute()
{
    TfrmLogin dialog;
    return dialog.exec() == QDialog::Accepted;
}
