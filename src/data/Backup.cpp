/*
 * Makes and restores copies of the SQLite database file, and hands the program-wide backup and
 * restore calls on to Db::Current(). Both file paths write a temporary part file first, check it,
 * and only then give it its final name, so a failure leaves neither a half-written backup nor a
 * half-replaced database. The public file functions clean their paths and call the local helpers
 * below.
 */
#include "data/Backup.h"

#include "core/Failure.h"
#include "core/Workers.h"
#include "data/Database.h"
#include "data/DatabaseCopy.h"
#include "data/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Steps run in order: copy, owner-only permissions, quick check, flush to disk, then publish under
// the first free name for time. The part is released only after publishing, so every earlier
// return leaves the temporary file to PartFile.
bool makeBackup(const QString& databaseFile, const QString& folder, const QDateTime& time, QString* madeFile,
                QString* error)
{
    if (!QFileInfo(databaseFile).isFile())
        return Fail(error, QStringLiteral("数据库文件不存在: ") + databaseFile);
    if (!ProvideBackupFolder(folder, error))
        return false;
    // With "Data_*" as the name, the sweep covers leftovers of any earlier backup in the folder,
    // not only this second's; only parts older than an hour go.
    RemoveStaleParts(folder + QStringLiteral("/Data_*"));
    PartFile part(BackupPartName(folder + QLatin1Char('/') + BackupFileName(time)));
    if (!CopyDatabase(databaseFile, part.path(), CopySource::ProgramDatabase, error) ||
        !KeepPrivate(part.path()) ||
        !CheckDatabaseFile(part.path(), DatabaseCheck::Quick, error) || !SyncFile(part.path(), error))
        return false;
    if (!PublishBackup(part.path(), folder, time, QStringLiteral(".bak"), madeFile, error))
        return false;
    part.release();
    return true;
}

// The part lies beside the database, so the final replacement stays within one folder. The current
// data are touched only after the copy passed the full check and the upgrade.
bool restoreDatabase(const QString& source, const QString& databaseFile, const QString& backupFolder,
                     QString* error)
{
    if (!QFileInfo(source).isFile())
        return Fail(error, QStringLiteral("文件不存在: ") + source);
    if (SameFile(source, databaseFile))
        return Fail(error, QStringLiteral("所选文件就是当前的数据库"));
    RemoveStaleParts(databaseFile);
    PartFile part(BackupPartName(databaseFile));
    if (!CopyDatabase(source, part.path(), CopySource::ChosenFile, error) ||
        !CheckDatabaseFile(part.path(), DatabaseCheck::TallyquillFull, error))
        return false;
    // A backup of an older version takes the database's place upgraded; the
    // chosen file stays as it was.
    const UpgradeOutcome upgraded = UpgradeCopy(part.path());
    // Refused, Unreadable and Failed all stop the restore with the upgrade's text, while the
    // database is still untouched.
    if (upgraded.result != UpgradeOutcome::Current && upgraded.result != UpgradeOutcome::Upgraded)
        return Fail(error, upgraded.error);
    QString err;
    // With no database file yet there is nothing to keep, so the restore goes on without a backup.
    // An existing file must be backed up, or the restore stops.
    if (QFileInfo(databaseFile).exists() &&
        !MakeBackup(databaseFile, backupFolder, QDateTime::currentDateTime(), nullptr, &err))
        return Fail(error, QStringLiteral("无法先备份当前的数据（") + err + QStringLiteral("）"));
    Db::CloseConnections();
    // A journal left beside the database would be played into the new file.
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        if (QFileInfo::exists(databaseFile + suffix))
            return Fail(error, QStringLiteral("数据库正被其他程序使用，请关闭后再试"));
    }
    if (!ReplaceFile(part.path(), databaseFile, &err))
        return Fail(error, err);
    part.release();
    // Called again after the rename: connections any thread opened since the first call still
    // point at the replaced file, so they are reopened on their next use.
    Db::CloseConnections();
    return true;
}

} // namespace

bool MakeBackup(const QString& databaseFile, const QString& folder, const QDateTime& time, QString* madeFile,
                QString* error)
{
    // Cleaned paths give one spelling of each path before the helpers join them with '/'.
    return makeBackup(QDir::cleanPath(databaseFile), QDir::cleanPath(folder), time, madeFile, error);
}

bool BackUpOnClose(QString* error)
{
    // Reads still running on workers finish first, and this thread lets go
    // of the database, so the copy is made with nothing else reading.
    BackgroundWorkers()->waitForDone();
    Db::CloseConnections();
    return Db::Current()->backUp(BackupFolder(), QDateTime::currentDateTime(), nullptr, error);
}

bool CheckRestoreFile(const QString& path, QString* error)
{
    return Db::Current()->checkBackup(path, error);
}

bool RestoreCurrentDatabase(const QString& source, QString* error)
{
    return Db::Current()->restore(source, BackupFolder(), error);
}

bool RestoreDatabase(const QString& source, const QString& databaseFile, const QString& backupFolder,
                     QString* error)
{
    return restoreDatabase(QDir::cleanPath(source), QDir::cleanPath(databaseFile),
                           QDir::cleanPath(backupFolder), error);
}
