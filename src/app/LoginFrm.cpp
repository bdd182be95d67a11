#include "app/LoginFrm.h"

#include "ui_LoginFrm.h"

#include "app/SqlServerFrm.h"
#include "app/StartUp.h"
#include "core/AppInfo.h"
#include "data/Settings.h"
#include "data/SqlHelpers.h"
#include "data/TextUtil.h"
#include "users/Login.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ProgramIcon.h"

#include <QApplication>
#include <QMouseEvent>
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
    // A picture rather than text drawn here: large bold text is slow to draw
    // (a font of its own, glyphs as outlines), and this is on the way to the
    // program's first window.
    ui->imgBanner->setPixmap(ProgramBanner());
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
    // A database that does not answer is reported when the dialog shows.
    if (TestConnection(3)) {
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
        QTimer::singleShot(0, this, &TfrmLogin::checkDatabaseOnShow);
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

// The settings just saved choose the database again, which is then opened
// (and made or upgraded) as at start.
void TfrmLogin::serverSettingsSaved()
{
    const StartOutcome start = RestartDatabase(true);
    if (start.result == StartOutcome::Stop)
        ShowError(start.error);
    LoadUserList();
}

void TfrmLogin::checkDatabaseOnShow()
{
    QString reason;
    if (!TestConnection(3, &reason))
        reportConnectionFailure(reason);
}

void TfrmLogin::reportConnectionFailure(const QString& reason)
{
    if (ShowConfirm(Login::ConnectionFailedText() + QStringLiteral("：") + reason +
                    QStringLiteral("\r\r选【是(Y)】打开【远程连接】检查数据库的设置，选【否(N)】取消")))
        openServerSettings();
}

// A database that could not be opened at start (a server that was down) is
// opened now, made or upgraded as at start.
bool TfrmLogin::databaseAnswers()
{
    QString reason;
    if (DatabaseStarted())
        return TestConnection(3, &reason) || (reportConnectionFailure(reason), false);
    const StartOutcome start = RestartDatabase(false);
    if (start.result == StartOutcome::Ready)
        return true;
    if (start.result == StartOutcome::Stop)
        ShowError(start.error);
    else
        reportConnectionFailure(start.error);
    return false;
}

void TfrmLogin::ActionLogin()
{
    if (!databaseAnswers())
        return;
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
