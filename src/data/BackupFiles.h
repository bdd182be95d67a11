#pragma once

#include <QDateTime>
#include <QString>

/// The backup folder and the names of the backups in it, the same for every
/// kind of database: "Data_yyyy_MM_dd_HH：mm：ss" (full-width colons) and the
/// database's ending (".bak" for a copy of the file, ".dump" for a server's
/// dump). A backup is written under a temporary name, checked, and then
/// given its final name without replacing anything, so an interrupted
/// backup never leaves a partial file under a backup's name. Backups hold
/// the school's data: they are readable by their owner only. Backups
/// accumulate; nothing deletes them.

/// The folder backups go to: the home folder's "Tallyquill（备份目录）"
/// ("D:\Tallyquill（备份目录）" on Windows).
QString BackupFolder();

/// "Data_" + @p time as "yyyy_MM_dd_HH：mm：ss" + @p extension. A second
/// backup within the same second (@p sequence 2, 3, …) gets "_2", "_3"
/// before the extension, so it never replaces the first and still sorts
/// after it.
QString BackupFileName(const QDateTime& time, int sequence = 1,
                       const QString& extension = QStringLiteral(".bak"));

/// A temporary name beside @p finalPath for a backup being written (never
/// one of the extensions above).
QString BackupPartName(const QString& finalPath);

/// Makes @p folder (one level) when it is missing, readable by its owner
/// only; false with a text for the user.
bool ProvideBackupFolder(const QString& folder, QString* error);

/// Removes the copies of @p finalPath ("<name>.*.part", from BackupPartName;
/// the name may hold wildcards) left by a run that was killed: those older
/// than an hour.
void RemoveStaleParts(const QString& finalPath);

/// Makes @p path readable and writable by its owner only.
bool KeepPrivate(const QString& path);

/// Gives the checked backup @p part its final name in @p folder: the first
/// of "…", "…_2", "…_3" for @p time that is free, taken without replacing
/// anything.
bool PublishBackup(const QString& part, const QString& folder, const QDateTime& time,
                   const QString& extension, QString* madeFile, QString* error);
