#pragma once

#include <QDateTime>
#include <QString>

/// Backups of the database file and restoring one of them. Silent: every
/// function returns its outcome with an error text and shows nothing.
///
/// A backup is a file "Data_yyyy_MM_dd_HH：mm：ss.bak" (full-width colons) in
/// the backup folder: a consistent copy made through SQLite's backup
/// interface, checked before it counts, written under a temporary name and
/// renamed when complete, so an interrupted backup never leaves a partial
/// ".bak". Backups accumulate; nothing deletes them.

/// The folder backups go to: the home folder's "Tallyquill（备份目录）"
/// ("D:\Tallyquill（备份目录）" on Windows).
QString BackupFolder();

/// "Data_" + @p time as "yyyy_MM_dd_HH：mm：ss" + @p extension (".bak" for
/// the SQLite file, ".dump" for a server's dump). A second backup within the
/// same second (@p sequence 2, 3, …) gets "_2", "_3" before the extension,
/// so it never replaces the first and still sorts after it.
QString BackupFileName(const QDateTime& time, int sequence = 1,
                       const QString& extension = QStringLiteral(".bak"));

/// A temporary name beside @p finalPath for a backup being written (never
/// one of the extensions above).
QString BackupPartName(const QString& finalPath);

/// Gives the checked backup @p part its final name in @p folder: the first
/// of "…", "…_2", "…_3" for @p time that is free, taken without replacing
/// anything.
bool PublishBackup(const QString& part, const QString& folder, const QDateTime& time,
                   const QString& extension, QString* madeFile, QString* error);

/// Copies @p databaseFile into @p folder (made when missing, one level) under
/// the name for @p time. Never replaces an existing file. On success
/// @p madeFile holds the path of the new backup. A copy that fails its check
/// is removed again.
bool MakeBackup(const QString& databaseFile, const QString& folder, const QDateTime& time,
                QString* madeFile = nullptr, QString* error = nullptr);

/// The backup made when the main window has closed: waits for the work still
/// running in the background (reads of grids and lists), closes this
/// thread's connection and backs Data/Data.db up into BackupFolder(); on a
/// server, dumps the server's database there instead (ServerBackup.h).
/// Silent; the caller decides what to say and ends the program whatever
/// the outcome.
bool BackUpOnClose(QString* error = nullptr);

/// True when @p path holds a database of this program that passes an
/// integrity check and whose version this program can read (on a server: a
/// dump of this program's server database); otherwise false with the reason
/// in @p error (a text for the user).
bool CheckRestoreFile(const QString& path, QString* error = nullptr);

/// Restores @p source into the database the program works on: the SQLite
/// file (RestoreDatabase) or the server (RestoreServerDump), keeping a
/// backup of the current data in BackupFolder() first.
bool RestoreCurrentDatabase(const QString& source, QString* error = nullptr);

/// Replaces @p databaseFile by a copy of @p source. The copy is made beside
/// the database under a temporary name, checked like CheckRestoreFile and,
/// when it is of an older version, upgraded; the current database is then
/// kept as a backup in @p backupFolder, and the copy takes the database's
/// name in one rename. On failure the
/// database stays exactly as it was.
bool RestoreDatabase(const QString& source, const QString& databaseFile, const QString& backupFolder,
                     QString* error = nullptr);
