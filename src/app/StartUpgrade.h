#pragma once

#include <functional>

/// Brings the database to this program's version when it starts, before
/// the login: a database of an older version is backed up and upgraded in
/// the background while a progress bar shows how far it has come. Returns
/// false when the program must not go on: a database of a newer version
/// (refused, untouched), or an upgrade that could not be made (the
/// database as it was). The message has been shown then.
///
/// @p meanwhile runs on this thread while the version is read (and before
/// any upgrade shows): the start's own work, done instead of waiting.
bool UpgradeAtStart(const std::function<void()>& meanwhile = {});
