#pragma once

#include <QString>

/// The program folder is the folder of the running executable; everything the
/// program keeps (database, settings, templates, grid layouts) lives in its
/// Data/ subfolder. Tests point the whole program at a temporary folder.

/// The program folder with a trailing '/'.
QString ProgramFolder();

/// Points the program at another folder (tests). Closes this thread's database
/// connection so the next statement opens the database of the new folder.
void SetProgramFolder(const QString& folder);

/// ProgramFolder() + "Data/" + relative.
QString DataPath(const QString& relative = QString());

/// The database file, Data/Data.db.
QString DatabaseFile();

/// The settings file name every caller passes to the INI functions.
inline constexpr const char* kConfigIni = "Data/Config.ini";
