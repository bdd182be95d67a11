#pragma once

#include "data/Records.h"

#include <QString>

/// Who may do what: every role check of the program is asked here, by the
/// window, when the action is asked for and before any confirmation; the
/// window shows the refusal.
enum class Right
{
    ManageUsers,    ///< the menu entry "用户管理": only the account "超级管理员"
    AddUser,        ///< "增加" in the user window
    CorrectReceipt, ///< opening a stored receipt in the editor from the list
    DeleteReceipts, ///< deleting one or all receipts in the list
    VoidReceipt,    ///< "作废" of a receipt in the list
    UnvoidReceipt,  ///< "取消作废" of a receipt in the list
    RefundReceipt,  ///< "退费" of a receipt, and voiding a refund slip
    EditNumbering,  ///< "保存" of the numbering scheme
    DeleteStudents, ///< "删除", "全部删除" of the student window
    DeleteProducts, ///< "删除", "全部删除" of the charge item window
    RestoreData,    ///< "还原" of the restore window and the entries leading there
    /// "抬头设置", "设置 Logo", "设置二维码": what every printed receipt carries
    CustomizeReceipts,
    ChangeInterfaceTexts, ///< "改变软件界面文字"
};

/// True when @p user holds the right. Roles compare the text exactly, as
/// stored: no trimming, no letter case folding.
bool HasRight(const TUser& user, Right right);

/// The information box shown when the right is missing ("" for rights whose
/// refusal is silent, such as a hidden menu entry).
QString RefusalText(Right right);
