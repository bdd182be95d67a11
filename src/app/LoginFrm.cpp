#include "app/LoginFrm.h"

#include "ui_LoginFrm.h"

#include "app/SqlServerFrm.h"
#include "core/AppInfo.h"
#include "data/ProgramFolder.h"
#include "data/Schema.h"
#include "data/ServerSettings.h"
#include "data/Settings.h"
#include "data/SqlHelpers.h"
#include "data/TextUtil.h"
#include "users/Login.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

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
    ui->imgSqlServer->installEventFilter(this);
    // Enter in either box reaches the default button "登录"; connecting the
    // boxes as well would run the login twice.
}

void TfrmLogin::LoadUserList()
{
    ui->cbbRealname->clear();
    QString error;
    // A server that does not answer is reported when the dialog shows; one
    // that does gets its tables on the first connection of any desk.
    if (!Db::OnServer() || (TestConnection(3) && EnsureDatabase())) {
        ui->cbbRealname->addItems(Login::ActiveUserNames(&error));
        if (!error.isEmpty())
            ShowMethodError(QStringLiteral("GetQuery"), error);
    }
    ui->cbbRealname->setEditText(ReadIniString(Setting::LastLogin, QStringLiteral("系统管理员")));
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    // The accounts are read when the window first shows: the window may be
    // made while the database is still being checked (or upgraded).
    if (!m_shown)
        LoadUserList();
    TfrmBase::showEvent(event);
    ui->imgSqlServer->setVisible(true);
    ui->edtPassword->setFocus();
    if (!m_shown) {
        // The server button's picture comes from the icon theme, looked up
        // once the window is on its way to the screen.
        QTimer::singleShot(0, this, [this] {
            ui->imgSqlServer->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(24, 24));
        });
        if (Db::OnServer())
            QTimer::singleShot(0, this, &TfrmLogin::checkServerOnShow);
    }
    m_shown = true;
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->imgSqlServer && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openServerSettings();
        return true;
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmLogin::openServerSettings()
{
    TfrmSqlServer* dialog = TfrmSqlServer::ShowInstance(this);
    // Nothing runs on the database yet: the settings saved here are the
    // ones this start works with.
    connect(dialog, &TfrmSqlServer::saved, this, &TfrmLogin::serverSettingsSaved, Qt::UniqueConnection);
}

void TfrmLogin::serverSettingsSaved()
{
    ApplyServerSettings(nullptr);
    LoadUserList();
}

void TfrmLogin::checkServerOnShow()
{
    QString reason;
    if (!TestConnection(3, &reason))
        reportServerFailure(reason);
}

void TfrmLogin::reportServerFailure(const QString& reason)
{
    if (ShowConfirm(Login::ConnectionFailedText() + QStringLiteral("：") + reason +
                    QStringLiteral("\r\r选【是(Y)】打开【远程连接】检查服务器的设置，选【否(N)】取消")))
        openServerSettings();
}

void TfrmLogin::ActionLogin()
{
    // A server database gets its tables on the first login that reaches it.
    QString reason;
    if (!TestConnection(3, &reason) || (Db::OnServer() && !EnsureDatabase(&reason))) {
        if (Db::OnServer())
            reportServerFailure(reason);
        else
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
