#pragma once

#include <QString>

/// A reversible cipher for the one secret kept in the settings file. Output
/// is upper-case hexadecimal: two digits of a random starting offset, then
/// two per character. Works on UTF-16 code units modulo 255, so characters
/// with codes 1 to 254 come back unchanged and others (Chinese) do not.
/// An empty key means the built-in key, which is set when the program is
/// built and never shown.

QString EncryptString(const QString& text, const QString& key = QString());

/// The plain text; "" for a text of at most two digits. A text with a
/// character that is not a hexadecimal digit gives "" with the reason in
/// @p error (empty when the text was read).
QString DecryptString(const QString& text, const QString& key = QString(), QString* error = nullptr);
