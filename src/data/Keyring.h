#pragma once

#include <QString>

#include <optional>

/// Secrets kept in the desktop's keyring (the Secret Service of GNOME or
/// KDE; the credential store on Windows), through QtKeychain. Each call
/// waits for the keyring's answer, at most a few seconds; a desktop without
/// a keyring answers at once with an error. Nothing is ever written in
/// clear anywhere else (QtKeychain's plain-text fallback stays off).
namespace Keyring {

/// Whether the keyring is asked at all (tests switch it off, so that they
/// never touch a developer's own keyring).
bool Enabled();
void SetEnabled(bool enabled);

/// Stores @p secret under @p key; false with the keyring's reason.
bool Write(const QString& key, const QString& secret, QString* error);
/// The secret under @p key; nullopt with the reason when there is none or
/// no keyring answered.
std::optional<QString> Read(const QString& key, QString* error);
/// Removes @p key (nothing happens when it is absent).
void Remove(const QString& key);

} // namespace Keyring
