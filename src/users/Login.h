#pragma once

#include "data/Records.h"

#include <QStringList>

#include <optional>

/// Account look-ups of the login dialog.
namespace Login {

/// The names of the active accounts, in the table's order; none with the
/// reason in @p error when the query fails.
QStringList ActiveUserNames(QString* error = nullptr);

/// The active account named @p name (without letter case) whose password
/// hash matches @p password; nullopt when there is none, with the reason in
/// @p error when the query failed.
std::optional<TUser> FindActiveUser(const QString& name, const QString& password, QString* error = nullptr);

/// The texts the login dialog shows.
QString ConnectionFailedText();
QString LoginFailedText();

} // namespace Login
