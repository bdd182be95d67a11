/*
 * Runs the account list window: each showing reloads the grid from UserStore, a click on a row
 * copies it into the edit boxes, and Add, Edit and Delete hand m_user to the store and report
 * through finish(). m_user is the shared state: sgClick() sets its ID, ReadForm() overwrites the
 * typed fields around that ID, and ClearForm() empties it. A cleared form allows only Add; a
 * picked row allows Edit and, except for kSuperAdmin, Delete.
 */
#include "users/UserFrm.h"

#include "ui_UserFrm.h"

#include "data/Roles.h"
#include "data/TextUtil.h"
#include "users/UserStore.h"
#include "widgets/ComboHelpers.h"
#include "widgets/KeptWindow.h"
#include "widgets/MessageBoxes.h"
#include "widgets/RightCheck.h"
#include "widgets/StringGrid.h"

#include <QHeaderView>

namespace {

// QPointer goes null when the window is destroyed, so ShowKeptWindow() then builds a new one
// instead of reusing a dangling pointer.
QPointer<TfrmUser> g_userWindow;

// Grid column indexes; their order must match the headers given to SetupStringGrid() in
// FormCreate(), or cells land under the wrong heading.
enum Column
{
    ColNo,
    ColId,
    ColName,
    ColPower,
    ColStatus,
};

const QString kNote = QStringLiteral("1、只有【超级管理员】才能进入到本界面\r\n"
                                     "2、只有【管理员】权限才能删除记录、还原数据\r\n"
                                     "3、普通用户无权限删除记录");

QString tip(const QString& text)
{
    return QStringLiteral("提示: ") + text;
}

// The wording of a change the store refused or could not make.
QString refusalText(UserStore::Outcome outcome, const QString& name, const QString& failed)
{
    switch (outcome) {
    case UserStore::Outcome::DuplicateName:
        return tip(QStringLiteral("用户名已存在:") + name);
    case UserStore::Outcome::EmptyName:
        return tip(QStringLiteral("请填写用户名"));
    case UserStore::Outcome::ReservedName:
        return tip(QStringLiteral("“超级管理员”这个用户名已被占用，不能改用"));
    case UserStore::Outcome::Protected:
        return tip(QStringLiteral("“超级管理员”帐号不能删除"));
    case UserStore::Outcome::LastAdministrator:
        return tip(QStringLiteral("至少要保留一个有效的管理员帐号"));
    // NotFound and Failed both end here with the caller's failure text. For example, Edit with no
    // row picked sends an empty ID, the store answers NotFound, and the label shows the
    // edit-failed text.
    default:
        return tip(failed);
    }
}

} // namespace

TfrmUser::TfrmUser(QWidget* parent) : TfrmBase(parent), ui(new Ui::TfrmUser)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmUser"));
    setFixedSize(794, 607);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    FormCreate();
    connectSignals();
}

TfrmUser::~TfrmUser()
{
    delete ui;
}

TfrmUser* TfrmUser::ShowInstance(QWidget* owner)
{
    return ShowKeptWindow(g_userWindow, owner);
}

void TfrmUser::FormCreate()
{
    ui->lblNote->setText(kNote);
    SetupStringGrid(ui->sg, {{QStringLiteral("序号"), 60},
                             {QStringLiteral("ID"), -1},
                             {QStringLiteral("用户名"), 200},
                             {QStringLiteral("权限"), 200},
                             {QStringLiteral("状态"), 200}});
    ui->sg->verticalHeader()->setDefaultSectionSize(30);
}

void TfrmUser::connectSignals()
{
    connect(ui->sg, &QTableWidget::cellClicked, this, [this](int row, int) { sgClick(row); });
    connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmUser::btnAddClick);
    connect(ui->btnEdit, &QPushButton::clicked, this, &TfrmUser::btnEditClick);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TfrmUser::btnDeleteClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmUser::btnCancelClick);
}

void TfrmUser::showEvent(QShowEvent* event)
{
    // FormShow() runs before the base showEvent, so the list is reloaded every time the kept
    // window is shown again, not only when it is first made.
    FormShow();
    TfrmBase::showEvent(event);
}

void TfrmUser::FormShow()
{
    LoadList();
    enableAddByRole();
}

void TfrmUser::enableAddByRole()
{
    ui->btnAdd->setEnabled(HasRight(CurrentUser, Right::AddUser));
}

void TfrmUser::LoadList()
{
    QString error;
    const auto users = UserStore::LoadUsers(&error);
    // On a failed read the grid keeps the rows it had and the user sees the database message.
    if (!users) {
        ShowMethodError(QStringLiteral("GetQuery"), error);
        return;
    }
    ui->sg->clearContents();
    ui->sg->setRowCount(static_cast<int>(users->size()));
    for (int r = 0; r < users->size(); ++r) {
        const TUser& u = users->at(r);
        SetGridCell(ui->sg, r, ColNo, QString::number(r + 1));
        SetGridCell(ui->sg, r, ColId, u.Id);
        SetGridCell(ui->sg, r, ColName, u.Realname);
        SetGridCell(ui->sg, r, ColPower, u.Power);
        SetGridCell(ui->sg, r, ColStatus, u.Status);
    }
    ui->gbList->setTitle(QStringLiteral("用户: ") + QString::number(users->size()));
}

// Leaves m_user.Id untouched: the ID comes only from the row picked in sgClick(), so the typed
// fields are sent together with that row's ID.
void TfrmUser::ReadForm()
{
    m_user.Realname = TrimBlanks(ui->edtRealname->text());
    m_user.Password = TrimBlanks(ui->edtPassword->text());
    m_user.Power = TrimBlanks(ui->cbbPower->currentText());
    m_user.Status = TrimBlanks(ui->cbbStatus->currentText());
}

void TfrmUser::ClearForm()
{
    ui->edtRealname->clear();
    ui->edtPassword->clear();
    ui->edtConfPassword->clear();
    ui->cbbPower->setCurrentIndex(0);
    ui->cbbStatus->setCurrentIndex(0);
    ui->edtRealname->setEnabled(true);
    ui->cbbPower->setEnabled(true);
    ui->cbbStatus->setEnabled(true);
    // Restores Add, which sgClick() turned off, but only for a user holding the AddUser right.
    enableAddByRole();
    ui->btnEdit->setEnabled(false);
    ui->btnDelete->setEnabled(false);
    // No row is in hand any more: nothing can be changed by mistake.
    m_user = TFUser();
}

void TfrmUser::sgClick(int row)
{
    if (row < 0 || row >= ui->sg->rowCount())
        return;
    m_user.Id = GridCell(ui->sg, row, ColId);
    m_user.Realname = GridCell(ui->sg, row, ColName);
    m_user.Power = GridCell(ui->sg, row, ColPower);
    m_user.Status = GridCell(ui->sg, row, ColStatus);
    ui->edtRealname->setText(m_user.Realname);
    // A password typed for one account never goes to the next one edited.
    ui->edtPassword->clear();
    ui->edtConfPassword->clear();
    SetComboBoxItemIndex(ui->cbbPower, m_user.Power);
    SetComboBoxItemIndex(ui->cbbStatus, m_user.Status);
    // The account kSuperAdmin keeps its name, role and state and cannot be deleted. UpdateUser and
    // DeleteUser apply the same rules, so these controls only keep the user from trying.
    const bool ordinary = m_user.Realname != kSuperAdmin;
    ui->edtRealname->setEnabled(ordinary);
    ui->cbbPower->setEnabled(ordinary);
    ui->cbbStatus->setEnabled(ordinary);
    // Add is off while a row is in hand, so a picked row can only be edited or deleted until
    // Cancel or a stored change clears the form.
    ui->btnAdd->setEnabled(false);
    ui->btnEdit->setEnabled(true);
    ui->btnDelete->setEnabled(ordinary);
}

bool TfrmUser::passwordsDiffer() const
{
    return TrimBlanks(ui->edtPassword->text()) != TrimBlanks(ui->edtConfPassword->text());
}

void TfrmUser::btnAddClick()
{
    // The right is checked again at click time; a user without it also loses the button.
    if (!CheckRight(CurrentUser, Right::AddUser)) {
        ui->btnAdd->setEnabled(false);
        return;
    }
    ReadForm();
    if (passwordsDiffer()) {
        ui->lblMsg->setText(tip(QStringLiteral("两次输入的密码不相同")));
        return;
    }
    QString error;
    finish(UserStore::AddUser(m_user, &error), error, QStringLiteral("增加成功"), QStringLiteral("增加失败"));
}

void TfrmUser::btnEditClick()
{
    // Two empty boxes are equal, so an edit without a new password passes here, and the store then
    // keeps the stored password.
    if (passwordsDiffer()) {
        ui->lblMsg->setText(tip(QStringLiteral("两次输入的密码不相同")));
        return;
    }
    ReadForm();
    QString error;
    finish(UserStore::UpdateUser(m_user, &error), error, QStringLiteral("修改成功"),
           QStringLiteral("修改失败"));
}

// No question is asked: the row in hand is deleted.
void TfrmUser::btnDeleteClick()
{
    QString error;
    finish(UserStore::DeleteUser(m_user.Id, &error), error, QStringLiteral("删除成功"),
           QStringLiteral("删除失败"));
}

void TfrmUser::finish(UserStore::Outcome outcome, const QString& error, const QString& done,
                      const QString& failed)
{
    // Only Failed with a message raises the error box. Every other refusal is shown in lblMsg
    // alone, worded by refusalText() with the name held in m_user.
    if (outcome != UserStore::Outcome::Done) {
        if (outcome == UserStore::Outcome::Failed && !error.isEmpty())
            ShowMethodError(QStringLiteral("ExecSql"), error);
        ui->lblMsg->setText(refusalText(outcome, m_user.Realname, failed));
        return;
    }
    ui->lblMsg->setText(tip(done));
    // The list is reloaded before the form is cleared, so the grid shows the stored change and no
    // stale row stays picked.
    LoadList();
    ClearForm();
}

void TfrmUser::btnCancelClick()
{
    ClearForm();
}
