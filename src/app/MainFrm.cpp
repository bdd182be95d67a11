#include "app/MainFrm.h"

#include "ui_MainFrm.h"

#include "core/AppInfo.h"
#include "core/AppState.h"
#include "app/Desktop.h"
#include "app/MenuTags.h"
#include "core/Shell.h"
#include "custom/Translation.h"
#include "data/Messages.h"
#include "users/Roles.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "masterdata/ProductFrm.h"
#include "masterdata/StudentFrm.h"
#include "receipts/EditFrm.h"
#include "receipts/ListFrm.h"
#include "receipts/ReceiptNoFrm.h"

#include <QDir>
#include <QEvent>
#include <QLabel>

namespace {

int tagOf(const QAction* action)
{
    return action ? action->property("tag").toInt() : 0;
}

// width 0: the panel takes the rest of the bar (a fixed 1000 pixels would
// keep the window from being narrower than the four panels together).
QLabel* statusPanel(QWidget* parent, const QString& name, int width, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (width > 0)
        label->setFixedWidth(width);
    return label;
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TfrmMain>())
{
    ui->setupUi(this);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(15);
    setFont(f);
    setWindowTitle(ProgramTitle());
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::FormCreate()
{
    SetQuickPickFlag(ReadIniBool(QStringLiteral("Main"), QStringLiteral("ShowSgProduct"), true, kConfigIni));
    setupMenuVisibility();
    connectMenus();
    createPages();
    ui->pcMain->setCurrentIndex(0);
    setupStatusBar();
    ApplyTranslation(this);
}

void TfrmMain::setupMenuVisibility()
{
    ui->mniUser->setVisible(HasRight(CurrentUser, Right::ManageUsers));
    // Restoring and the backup folder are for administrators, as the restore
    // window itself demands.
    const bool admin = HasRight(CurrentUser, Right::RestoreData);
    ui->mniRestoreDB->setVisible(admin);
    ui->mniBackupFolder->setVisible(admin);
    // The remote settings never change the database in use; the entry stays hidden.
    ui->mniSqlServer->setVisible(false);
    ui->mniDivider1->setEnabled(false);
    ui->mniDivider2->setEnabled(false);
    disableUnbuiltEntries();
    // Template entries are made at run time and keep their texts.
    ui->mniTemplate->setProperty("tqNoTranslate", true);
}

// Entries whose windows are not part of the program yet are shown disabled
// rather than looking live and doing nothing.
void TfrmMain::disableUnbuiltEntries()
{
    for (QAction* action : {ui->mniUser, ui->mniEditPassword, ui->mniRestoreDB, ui->mniTranslate, ui->mniSqlServer,
                            ui->mniLogo, ui->mniQRCode, ui->mniSetting,
                            ui->mniStat, ui->mniSchool, ui->mniGrade, ui->mniMajor, ui->mniTeacher,
                            ui->mniClasstime, ui->mniClassroom, ui->mniPaytype, ui->mniAccountant,
                            ui->mniRecheck, ui->mniCashier, ui->mniRemark, ui->mniHelp})
        action->setEnabled(false);
}

void TfrmMain::connectMenus()
{
    connect(ui->mniSystem, &QMenu::triggered, this, [this](QAction* a) { mniSystemClick(tagOf(a)); });
    connect(ui->mniBaseData, &QMenu::triggered, this, [this](QAction* a) { mniBaseDataClick(tagOf(a)); });
    connect(ui->mniHelper, &QMenu::triggered, this, [this](QAction* a) { mniHelperClick(tagOf(a)); });
    for (QAction* action : {ui->mniSqlServer, ui->mniLogo, ui->mniQRCode, ui->mniSetting, ui->mniDivider1,
                            ui->mniStudent, ui->mniProduct, ui->mniStat}) {
        connect(action, &QAction::triggered, this, [this, action] { mniMainClick(tagOf(action)); });
    }
    connect(ui->mniCalculator, &QAction::triggered, this,
            [this] { mniHelperClick(tagOf(ui->mniCalculator)); });
}

void TfrmMain::createPages()
{
    m_edit = new TfrmEdit(ui->tsEdit);
    m_edit->setObjectName(QStringLiteral("frmEdit"));
    ui->layoutEdit->addWidget(m_edit);
    connect(m_edit, &TfrmEdit::receiptNoDoubleClicked, this, &TfrmMain::showNumberingDialog);
    connect(m_edit, &TfrmEdit::editModeChanged, this, &TfrmMain::editorModeChanged);
    m_list = new TfrmList(ui->tsList);
    ui->layoutList->addWidget(m_list);
    // An administrator's double-click in the list opens the receipt for
    // correction; whatever the editor stores shows in the list.
    connect(m_list, &TfrmList::openReceiptRequested, m_edit, &TfrmEdit::OpenReceipt);
    connect(m_edit, &TfrmEdit::receiptSaved, m_list, &TfrmList::BindReceiptMain);
}

void TfrmMain::showNumberingDialog()
{
    TfrmReceiptNo* dialog = TfrmReceiptNo::ShowInstance(this);
    connect(dialog, &TfrmReceiptNo::schemeSaved, m_edit, &TfrmEdit::RefreshReceiptNo, Qt::UniqueConnection);
}

// While a stored receipt is corrected its number stays; the numbering
// scheme cannot be changed meanwhile.
void TfrmMain::editorModeChanged(bool editing)
{
    ui->mniReceiptNo->setEnabled(!editing);
    TfrmReceiptNo::SetEditingStoredReceipt(editing);
}

void TfrmMain::setupStatusBar()
{
    QStatusBar* bar = ui->StatusBar1;
    bar->addWidget(statusPanel(bar, QStringLiteral("pnlUser"), 300,
                               QStringLiteral("当前用户: ") + CurrentUser.Realname + QStringLiteral(" [ ") +
                                   CurrentUser.Power + QStringLiteral(" ]")));
    bar->addWidget(
        statusPanel(bar, QStringLiteral("pnlIP"), 200, QStringLiteral("本机 IP: ") + LocalIpAddress()));
    bar->addWidget(statusPanel(bar, QStringLiteral("pnlMode"), 200, QStringLiteral("联网方式: 单机版")));
    bar->addWidget(statusPanel(bar, QStringLiteral("pnlFolder"), 0,
                               QStringLiteral("程序目录: ") + QDir::toNativeSeparators(ProgramFolder())),
                   1);
    bar->installEventFilter(this);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->StatusBar1 && event->type() == QEvent::MouseButtonDblClick) {
        StatusBar1DblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

QAction* TfrmMain::menuAction(const QString& objectName) const
{
    if (auto* menu = findChild<QMenu*>(objectName))
        return menu->menuAction();
    return findChild<QAction*>(objectName);
}

void TfrmMain::mniSystemClick(int tag)
{
    switch (static_cast<SystemMenu>(tag)) {
    case SystemMenu::BackupFolder:
        if (QDir(BackupFolder()).exists())
            OpenWithShell(BackupFolder());
        else
            ShowInfo(QStringLiteral("尚未备份，目录不存在！"));
        break;
    case SystemMenu::Shortcut:
        CreateDesktopShortcut();
        break;
    case SystemMenu::Users:
    case SystemMenu::EditPassword:
    case SystemMenu::RestoreDB:
    case SystemMenu::Translate:
        break;
    }
}

void TfrmMain::mniMainClick(int tag)
{
    switch (static_cast<MainMenu>(tag)) {
    case MainMenu::Students:
        TfrmStudent::ShowInstance(this);
        break;
    case MainMenu::Products:
        TfrmProduct::ShowInstance(this);
        break;
    case MainMenu::Divider:
    case MainMenu::SqlServer:
    case MainMenu::Logo:
    case MainMenu::QRCode:
    case MainMenu::Setting:
    case MainMenu::Stat:
        break;
    }
}

void TfrmMain::mniBaseDataClick(int tag)
{
    switch (static_cast<BaseDataMenu>(tag)) {
    case BaseDataMenu::ReceiptNo:
        showNumberingDialog();
        break;
    default:
        break;
    }
}

void TfrmMain::mniHelperClick(int tag)
{
    switch (static_cast<HelperMenu>(tag)) {
    case HelperMenu::HomePage:
        openHelpAddress(QStringLiteral("HomePage"));
        break;
    case HelperMenu::QQ:
        openHelpAddress(QStringLiteral("QQ"));
        break;
    case HelperMenu::WangWang:
        openHelpAddress(QStringLiteral("WangWang"));
        break;
    case HelperMenu::Calculator:
        StartCalculator();
        break;
    case HelperMenu::Help:
        break;
    }
}

void TfrmMain::openHelpAddress(const QString& key)
{
    const QString address = ReadIniString(QStringLiteral("Help"), key, QString(), kConfigIni).trimmed();
    if (address.isEmpty()) {
        ShowInfo(QStringLiteral("尚未设置该网址，请在配置文件 Data/Config.ini 的 [Help] 节填写 ") + key +
                 QStringLiteral("。"));
        return;
    }
    OpenWithShell(address);
}

void TfrmMain::StatusBar1DblClick()
{
    OpenWithShell(ProgramFolder());
}
