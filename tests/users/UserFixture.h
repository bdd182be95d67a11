#pragma once

#include "data/SqlHelpers.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

/// Reads tb_User the plain way, beside the store under test.

inline QString IdOf(const QString& name)
{
    QSqlQuery q = GetQuery(QStringLiteral("select ID from tb_User where Realname = ?"), {name});
    return q.next() ? q.value(0).toString() : QString();
}

/// Name, role and state of the account @p id; empty when there is none.
inline QStringList StoredUser(const QString& id)
{
    QSqlQuery q = GetQuery(QStringLiteral("select Realname, Power, Status from tb_User where ID = ?"), {id});
    return q.next() ? QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}
                    : QStringList();
}

inline QString StoredPasswordHash(const QString& id)
{
    QSqlQuery q = GetQuery(QStringLiteral("select Password from tb_User where ID = ?"), {id});
    return q.next() ? q.value(0).toString() : QString();
}

inline int UserCount()
{
    QSqlQuery q = GetQuery(QStringLiteral("select count(*) from tb_User"));
    return q.next() ? q.value(0).toInt() : -1;
}
