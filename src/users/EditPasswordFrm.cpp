/*
 * A fixed-size dialog for changing the current user's password, with one instance kept in
 * g_editPasswordWindow and shown through ShowKeptWindow. The Edit button trims the three fields
 * and passes them to changePassword. The text it returns is shown in lblMsg after "提示: ". Database
 * errors are also reported in a separate message box.
 */
#include "users/EditPasswordFrm.h"

#include "ui_EditPasswordFrm.h"

#include "data/TextUtil.h"
#include "users/UserStore.h"
#include "widgets/KeptWindow.h"
#include "widgets/MessageBoxes.h"

namespace {
// A QPointer becomes null once the window is destroyed, so a deleted window is never handed back
// through it.
QPointer<TfrmEditPassword> g_editPasswordWindow;
}

TfrmEditPassword::TfrmEditPassword(QWidget* parent) : TfrmBase(parent), ui(new Ui::TfrmEditPassword)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmEditPassword"));
    setFixedSize(374, 227);
    // These flags give a dialog frame with only a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(ui->btnEdit, &QPushButton::clicked, this, &TfrmEditPassword::btnEditClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &TfrmEditPassword::close);
}

TfrmEditPassword::~TfrmEditPassword()
{
    delete ui;
}

TfrmEditPassword* TfrmEditPassword::ShowInstance(QWidget* owner)
{
    return ShowKeptWindow(g_editPasswordWindow, owner);
}

void TfrmEditPassword::btnEditClick()
{
    TModify modify;
    // All three fields are trimmed the same way, so the new and confirmation texts are compared as
    // they will be stored.
    modify.OldPassword = TrimBlanks(ui->edtOldPassword->text());
    modify.NewPassword = TrimBlanks(ui->edtNewPassword->text());
    modify.ConfPassword = TrimBlanks(ui->edtConfPassword->text());
    ui->lblMsg->setText(QStringLiteral("提示: ") + changePassword(modify));
}

// The old password is checked first, so a wrong one is reported even when
// the new ones differ too. The logged-in record keeps the password it was
// made with: the new one counts from the next login.
QString TfrmEditPassword::changePassword(const TModify& modify)
{
    QString error;
    // A false result with an empty error means the password did not match. A non-empty error means
    // the query failed, which is shown in a box while the label still reports a wrong password.
    if (!UserStore::PasswordMatches(CurrentUser.Id, modify.OldPassword, &error)) {
        if (!error.isEmpty())
            ShowMethodError(QStringLiteral("SqlHasRows"), error);
        return QStringLiteral("旧密码不正确");
    }
    if (modify.NewPassword != modify.ConfPassword)
        return QStringLiteral("两次输入的新密码不相同");
    // A failed update reports its error the same way, and the user sees 修改失败.
    if (!UserStore::SetPassword(CurrentUser.Id, modify.NewPassword, &error)) {
        if (!error.isEmpty())
            ShowMethodError(QStringLiteral("ExecSql"), error);
        return QStringLiteral("修改失败");
    }
    return QStringLiteral("修改成功，下次登录生效");
}
