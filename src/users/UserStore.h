#pragma once

#include "data/Records.h"

#include <QList>
#include <QString>

#include <optional>

/// The accounts of tb_User. Silent: every function returns its outcome and
/// leaves the wording to the window. Passwords go in as typed and are stored
/// only as salted hashes; nothing here returns a password or its hash.
namespace UserStore {

/// What became of an asked-for change.
enum class Outcome
{
    Done,              ///< stored
    NotFound,          ///< no account has that ID (also an empty ID)
    EmptyName,         ///< an account needs a name (blanks are none)
    DuplicateName,     ///< another account already has the name (letter case aside)
    ReservedName,      ///< only the one existing account may be named "超级管理员"
    Protected,         ///< the account "超级管理员" cannot be deleted
    LastAdministrator, ///< the change would leave no active administrator
    Failed,            ///< the database or the hashing failed; see the error text
};

/// Every account ordered by name (pinyin order); Password stays empty.
std::optional<QList<TUser>> LoadUsers(QString* error);

/// Adds an account; its name must not be empty nor taken by another,
/// without letter case.
Outcome AddUser(const TFUser& user, QString* error);

/// Replaces name, role and state of the account user.Id, and its password
/// when user.Password is not empty (an empty one keeps the stored password).
/// The account "超级管理员" keeps its name, role and state: only its
/// password changes.
Outcome UpdateUser(const TFUser& user, QString* error);

/// Deletes the account @p id.
Outcome DeleteUser(const QString& id, QString* error);

/// True when @p password is the password of the account @p id; false when it
/// is not, when there is no such account, or on a database error (then
/// @p error says why).
bool PasswordMatches(const QString& id, const QString& password, QString* error);

/// Stores @p password (hashed) for the account @p id; false when no account
/// has that ID or on failure (@p error then says why).
bool SetPassword(const QString& id, const QString& password, QString* error);

} // namespace UserStore
