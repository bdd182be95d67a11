#include "app/MainFrm.h"

#include "ui_MainFrm.h"

#include "app/Desktop.h"
#include "app/HelpFrm.h"
#include "app/MenuTags.h"
#include "app/RestoreDBFrm.h"
#include "app/SqlServerFrm.h"
#include "core/AppInfo.h"
#include "core/AppState.h"
#include "core/Shell.h"
#include "custom/LogoFrm.h"
#include "custom/QRCodeFrm.h"
#include "custom/SettingFrm.h"
#include "custom/TranslateFrm.h"
#include "custom/Translation.h"
#include "data/Backup.h"
#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/Roles.h"
#include "data/Settings.h"
#include "designer/CalibrationFrm.h"
#include "designer/TemplateFile.h"
#include "masterdata/BaseDataFrm.h"
#include "masterdata/LookupLists.h"
#include "masterdata/ProductFrm.h"
#include "masterdata/StudentFrm.h"
#include "receipts/EditFrm.h"
#include "receipts/ListFrm.h"
#include "receipts/ReceiptNoFrm.h"
#include "receipts/ReceiptPrint.h"
#include "stats/StatFrm.h"
#include "users/EditPasswordFrm.h"
#include "users/UserFrm.h"
#include "widgets/MessageBoxes.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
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
    SetQuickPickFlag(ReadIniBool(Setting::ShowSgProduct, true));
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
    // "远程连接" is open to everyone, as it is at the login, where no one is
    // logged in yet.
    ui->mniSqlServer->setVisible(true);
    ui->mniDivider1->setEnabled(false);
    ui->mniDivider2->setEnabled(false);
    // Template entries are file names made at run time and keep their
    // texts; the submenu's own title is translated like any other.
    ui->mniTemplate->setProperty("tqKeepEntryTexts", true);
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
    // What the editor stores (and printed) shows in the list.
    connect(m_edit, &TfrmEdit::receiptSaved, m_list, &TfrmList::BindReceiptMain);
    // The template submenu shows the same choice as the list's box.
    const ReceiptPrint::TemplateChoice& templates = ReceiptPrint::Templates();
    connect(&templates, &ReceiptPrint::TemplateChoice::listChanged, this, &TfrmMain::fillTemplateMenu);
    connect(&templates, &ReceiptPrint::TemplateChoice::chosenChanged, this, &TfrmMain::markTemplateEntry);
    fillTemplateMenu(templates.names(), templates.index());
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
    bar->addWidget(statusPanel(bar, QStringLiteral("pnlMode"), 200,
                               QStringLiteral("联网方式: ") + Db::Current()->modeText()));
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
    case SystemMenu::RestoreDB:
        showRestoreWindow();
        break;
    case SystemMenu::Users:
        // The entry is hidden from everybody else; a call from elsewhere is refused the same way.
        if (HasRight(CurrentUser, Right::ManageUsers))
            TfrmUser::ShowInstance(this);
        break;
    case SystemMenu::EditPassword:
        TfrmEditPassword::ShowInstance(this);
        break;
    case SystemMenu::Translate:
        TfrmTranslate::ShowInstance(this);
        break;
    case SystemMenu::Calibrate:
        calibratePrinter();
        break;
    }
}

// Calibration for the paper of the chosen template (the pre-printed forms
// it prints on); A4 when none is chosen or it cannot be read.
void TfrmMain::calibratePrinter()
{
    QSizeF paper(210, 297);
    QString error;
    const QString file = ReceiptPrint::Templates().file();
    if (const auto opened = file.isEmpty() ? std::nullopt : designer::openTemplate(file, &error);
        opened && !opened->isNew && !opened->report.pages.isEmpty())
        paper = QSizeF(opened->report.pages.first().paperWidth, opened->report.pages.first().paperHeight);
    designer::TfrmCalibration calibration(paper, this);
    calibration.exec();
}

void TfrmMain::showRestoreWindow()
{
    TfrmRestoreDB* window = TfrmRestoreDB::ShowInstance(this);
    connect(window, &TfrmRestoreDB::databaseRestored, this, &TfrmMain::endAfterRestore, Qt::UniqueConnection);
}

// After a restore the program ends at once, without the close handler: the
// data just restored are not backed up again.
void TfrmMain::endAfterRestore()
{
    QCoreApplication::exit(0);
}

void TfrmMain::mniMainClick(int tag)
{
    switch (static_cast<MainMenu>(tag)) {
    case MainMenu::SqlServer:
        TfrmSqlServer::ShowInstance(this);
        break;
    case MainMenu::Logo:
        TfrmLogo::ShowInstance(this);
        break;
    case MainMenu::QRCode:
        TfrmQRCode::ShowInstance(this);
        break;
    case MainMenu::Setting:
        TfrmSetting::ShowInstance(this);
        break;
    case MainMenu::Students:
        TfrmStudent::ShowInstance(this);
        break;
    case MainMenu::Products:
        TfrmProduct::ShowInstance(this);
        break;
    case MainMenu::Stat:
        TfrmStat::Open(this);
        break;
    case MainMenu::Divider:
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
        showLookupList(tag);
        break;
    }
}

// Tags 2 to 12 are the eleven lookup lists in menu order; each keeps the
// editor's drop-down box of its table in step.
void TfrmMain::showLookupList(int tag)
{
    if (TfrmBaseData* list = ShowLookupList(tag - int(BaseDataMenu::School), this))
        connect(list, &TfrmBaseData::lookupChanged, m_edit, &TfrmEdit::RefillLookup, Qt::UniqueConnection);
}

void TfrmMain::mniHelperClick(int tag)
{
    switch (static_cast<HelperMenu>(tag)) {
    case HelperMenu::HomePage:
        openHelpAddress(Setting::HelpHomePage);
        break;
    case HelperMenu::QQ:
        openHelpAddress(Setting::HelpQQ);
        break;
    case HelperMenu::WangWang:
        openHelpAddress(Setting::HelpWangWang);
        break;
    case HelperMenu::Calculator:
        // A desktop may come without any calculator: say which to install.
        if (!StartCalculator())
            ShowInfo(QStringLiteral("没有找到计算器程序，请安装 gnome-calculator 或 galculator"));
        break;
    case HelperMenu::Help:
        TfrmHelp::ShowInstance(this);
        break;
    }
}

// One radio entry per template, tagged with its position in the list.
void TfrmMain::fillTemplateMenu(const QStringList& names, int current)
{
    ui->mniTemplate->clear();
    delete m_templateGroup;
    m_templateGroup = new QActionGroup(this);
    for (int i = 0; i < names.size(); ++i) {
        QAction* entry = ui->mniTemplate->addAction(names.at(i));
        entry->setCheckable(true);
        entry->setProperty("tag", i);
        m_templateGroup->addAction(entry);
        connect(entry, &QAction::triggered, this, [this, i] { mniTemplateClick(i); });
    }
    markTemplateEntry(current);
}

void TfrmMain::markTemplateEntry(int index)
{
    const QList<QAction*> entries = ui->mniTemplate->actions();
    for (QAction* entry : entries)
        entry->setChecked(entry->property("tag").toInt() == index);
}

void TfrmMain::mniTemplateClick(int tag)
{
    markTemplateEntry(tag);
    ReceiptPrint::Templates().choose(tag);
}

void TfrmMain::openHelpAddress(const SettingKey& key)
{
    const QString address = ReadIniString(key, QString()).trimmed();
    if (address.isEmpty()) {
        ShowInfo(QStringLiteral("尚未设置该网址，请在配置文件 Data/Config.ini 的 [Help] 节填写 ") +
                 QLatin1String(key.key) + QStringLiteral("。"));
        return;
    }
    OpenWithShell(address);
}

void TfrmMain::StatusBar1DblClick()
{
    OpenWithShell(ProgramFolder());
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        FormClose();
}

// The windows go at once; the backup follows when the program has stopped
// reading the database (main.cpp).
void TfrmMain::FormClose()
{
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (child->isWindow())
            child->hide();
    }
    Q_EMIT closed();
}
