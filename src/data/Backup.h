#pragma once

#include "data/BackupFiles.h"

#include <QDateTime>
#include <QString>

/// Backups of the program's database and restoring one of them. Silent:
/// every function returns its outcome with an error text and shows nothing.
///
/// What a backup is depends on the database (Database.h): a checked copy of
/// the SQLite file ("Data_yyyy_MM_dd_HH：mm：ss.bak", made through SQLite's
/// backup interface), or a server's dump (ServerBackup.h). The functions
/// taking a file are the SQLite file's; the others ask the database the
/// program works on.

/// Copies @p databaseFile into @p folder (made when missing, one level) under
/// the name for @p time, readable by its owner only. Never replaces an
/// existing file. On success @p madeFile holds the path of the new backup. A
/// copy that fails its check is removed again.
bool MakeBackup(const QString& databaseFile, const QString& folder, const QDateTime& time,
                QString* madeFile = nullptr, QString* error = nullptr);

/// The backup made when the main window has closed: waits for the work still
/// running in the background (reads of grids and lists), closes this
/// thread's connection and backs the program's database up into
/// BackupFolder(). Silent; the caller decides what to say and ends the
/// program whatever the outcome.
bool BackUpOnClose(QString* error = nullptr);

/// True when @p path is a backup the program's database can be restored
/// from: of this program, whole, and of a version this program can read;
/// otherwise false with the reason in @p error (a text for the user).
bool CheckRestoreFile(const QString& path, QString* error = nullptr);

/// Restores @p source into the program's database, keeping a backup of the
/// current data in BackupFolder() first.
bool RestoreCurrentDatabase(const QString& source, QString* error = nullptr);

/// Replaces @p databaseFile by a copy of @p source. The copy is made beside
/// the database under a temporary name, checked like CheckRestoreFile and,
/// when it is of an older version, upgraded; the current database is then
/// kept as a backup in @p backupFolder, and the copy takes the database's
/// name in one rename. On failure the database stays exactly as it was.
bool RestoreDatabase(const QString& source, const QString& databaseFile, const QString& backupFolder,
                     QString* error = nullptr);
