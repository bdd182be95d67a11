#pragma once

#include "data/SettingKeys.h"

#include <QString>

/// Reading and writing one value at a time in an INI file (sections in
/// brackets, "key=value" lines, UTF-8). The file name every caller passes is
/// kConfigIni ("Data/Config.ini", also accepted as "Data\Config.ini"), which
/// resolves below the program folder; any other name is used as it is.
///
/// A missing file, section or key reads as the default. A file that exists
/// but cannot be read gives "", -1 or false. Writing creates the file,
/// section and key as needed (the folder must exist) and replaces the file
/// in one step, so a failed write never leaves half a file.

QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& fileName);
int ReadIniInteger(const QString& section, const QString& key, int defaultValue, const QString& fileName);
/// Stored as a whole number; anything other than 0 counts as true.
bool ReadIniBool(const QString& section, const QString& key, bool defaultValue, const QString& fileName);

bool WriteIniString(const QString& section, const QString& key, const QString& value,
                    const QString& fileName);
bool WriteIniInteger(const QString& section, const QString& key, int value, const QString& fileName);
/// Writes "1" or "0".
bool WriteIniBool(const QString& section, const QString& key, bool value, const QString& fileName);

/// The path a file name resolves to.
QString IniPath(const QString& fileName);

/// The same for one of the program's own settings in Config.ini
/// (data/SettingKeys.h).
QString ReadIniString(const SettingKey& key, const QString& defaultValue);
int ReadIniInteger(const SettingKey& key, int defaultValue);
bool ReadIniBool(const SettingKey& key, bool defaultValue);
bool WriteIniString(const SettingKey& key, const QString& value);
bool WriteIniInteger(const SettingKey& key, int value);
bool WriteIniBool(const SettingKey& key, bool value);
