#pragma once

#include <QString>

/// Everything the program keeps (database, settings, templates, grid
/// layouts) lives in the Data/ subfolder of its program folder:
/// - a portable copy (the built program, a copy on a USB stick) has a Data/
///   folder beside its executable: the executable's folder is the program
///   folder;
/// - an installed program (no Data/ beside it, say in /usr/bin) keeps its
///   data in the user's own data folder (~/.local/share/Tallyquill), where
///   the files it ships (templates, sample workbooks) are copied on its
///   first start.
/// Tests point the whole program at a temporary folder.

/// The program folder with a trailing '/'.
QString ProgramFolder();

/// The rule above: @p executableFolder when it holds a Data/ folder, else
/// @p userDataFolder; with a trailing '/'.
QString ChooseProgramFolder(const QString& executableFolder, const QString& userDataFolder);

/// Where an installed program keeps the files it ships:
/// <prefix>/share/tallyquill/Data beside <prefix>/bin.
QString ShippedDataFolder();

/// Copies every file below @p from that @p to lacks (folders are made); an
/// existing file is never replaced. False with @p error when @p to cannot
/// be made.
bool CopyMissingFiles(const QString& from, const QString& to, QString* error);

/// Copies the shipped files that the data folder does not have yet (an
/// existing file is never replaced) and makes sure Data/ exists. False with
/// @p error when the folder cannot be made.
bool ProvideDataFolder(QString* error);

/// Points the program at another folder (tests). Closes this thread's database
/// connection so the next statement opens the database of the new folder.
void SetProgramFolder(const QString& folder);

/// ProgramFolder() + "Data/" + relative.
QString DataPath(const QString& relative = QString());

/// The database file, Data/Data.db.
QString DatabaseFile();

/// The settings file name every caller passes to the INI functions.
inline constexpr const char* kConfigIni = "Data/Config.ini";
