#pragma once

#include <QString>

/// Rows travel through the program in records of text fields named after
/// their columns. The logged-in user is the one record kept program-wide.

struct TReceiptMain
{
    QString id, BeginDate, EndDate, ReceiptNO, ReceiptDate, Paytype, Accountant, Recheck, Cashier, Creater,
        Total, TotalBig, TotalBig9, TotalBig8, TotalBig7, TotalBig6, TotalBig5, TotalBig4, TotalBig3,
        TotalBig2, TotalBig1, Remark, PrintTimes, LastPrint, LastEditor, LastEditTime;
};

struct TReceiptDetail
{
    QString id, index, Num, SubTotal, SubTotal9, SubTotal8, SubTotal7, SubTotal6, SubTotal5, SubTotal4,
        SubTotal3, SubTotal2, SubTotal1, Remark;
};

struct TStudent
{
    QString id, StudentName, StudentPhone, IDCard, Address, School, Grade, Major, Teacher, Classtime,
        Classroom;
};

struct TProduct
{
    QString id, Code, Name, ProUnit, Price, Remark;
};

struct TUser
{
    QString Id, Realname, Password, Power, Status;
};

/// The user form's own copy of a user row.
struct TFUser
{
    QString Id, Realname, Password, Power, Status;
};

/// One row of any lookup table.
struct TBaseData
{
    QString Id, Name;
};

/// The password form's input.
struct TModify
{
    QString OldPassword, NewPassword, ConfPassword;
};

/// The logged-in user; written only by the login.
extern TUser CurrentUser;

/// Role and account texts compared throughout the program.
inline const QString kRoleAdmin = QStringLiteral("管理员");
inline const QString kRoleUser = QStringLiteral("普通用户");
inline const QString kStatusActive = QStringLiteral("有效");
inline const QString kStatusDisabled = QStringLiteral("失效");
inline const QString kSuperAdmin = QStringLiteral("超级管理员");
