/*
 * Reads tb_User for the login dialog. It supplies the names offered for choosing and the account
 * matching a typed name and password, both limited to the active status. It also supplies the two
 * texts the dialog shows.
 */
#include "users/Login.h"

#include "data/PasswordHash.h"
#include "data/SqlHelpers.h"

namespace Login {

QStringList ActiveUserNames(QString* error)
{
    return QueryToStrings(QStringLiteral(" select Realname from tb_User where Status = ? order by ID"),
                          {kStatusActive}, error);
}

std::optional<TUser> FindActiveUser(const QString& name, const QString& password, QString* error)
{
    QSqlQuery query = GetQuery(
        QStringLiteral(
            " select ID, Realname, Password, Power, Status from tb_User where Realname = ? and Status = ?"
            " order by ID"),
        {name, kStatusActive}, error);
    // A failed query is not active, so the loop is skipped and nullopt comes back. Rows are tried
    // in ID order, and the first whose stored hash verifies wins. The record keeps the typed
    // password, not the hash.
    while (query.isActive() && query.next()) {
        if (!VerifyPassword(password, FieldText(query.value(2))))
            continue;
        TUser user;
        user.Id = FieldText(query.value(0));
        user.Realname = FieldText(query.value(1));
        user.Password = password;
        user.Power = FieldText(query.value(3));
        user.Status = FieldText(query.value(4));
        return user;
    }
    return std::nullopt;
}

QString ConnectionFailedText()
{
    return QStringLiteral("连接数据库失败");
}

QString LoginFailedText()
{
    return QStringLiteral("登录失败，可能存在以下原因：\r\r1、用户名或密码错误；\r2、帐号失效。");
}

} // namespace Login
