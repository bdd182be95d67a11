/*
 * Answers role checks and gives the refusal text for each Right.
 */
#include "data/Roles.h"

bool HasRight(const TUser& user, Right right)
{
    // Managing users goes by account name, not by role: only a Realname equal to kSuperAdmin
    // passes, whatever its Power.
    if (right == Right::ManageUsers)
        return user.Realname == kSuperAdmin;
    // Every other right, AddUser included, needs Power to equal kRoleAdmin exactly.
    return user.Power == kRoleAdmin;
}

QString RefusalText(Right right)
{
    switch (right) {
    case Right::ManageUsers:
    case Right::AddUser:
        return QString();
    case Right::CorrectReceipt:
        return QStringLiteral("只有管理员才能修改收据");
    case Right::DeleteReceipts:
    case Right::DeleteStudents:
    case Right::DeleteProducts:
        return QStringLiteral("只有管理员才能删除数据");
    case Right::VoidReceipt:
        return QStringLiteral("只有管理员才能作废收据");
    case Right::UnvoidReceipt:
        return QStringLiteral("只有管理员才能取消作废");
    case Right::RefundReceipt:
        return QStringLiteral("只有管理员才能退费");
    case Right::EditNumbering:
        return QStringLiteral("只有管理员才能修改收据单号");
    case Right::RestoreData:
        return QStringLiteral("只有管理员才能还原数据");
    case Right::CustomizeReceipts:
        return QStringLiteral("只有管理员才能修改收据的抬头、Logo和二维码");
    case Right::ChangeInterfaceTexts:
        return QStringLiteral("只有管理员才能修改软件界面文字");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}
