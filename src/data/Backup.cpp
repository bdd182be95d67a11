#include "data/Backup.h"

#include "core/AppInfo.h"
#include "core/Workers.h"
#include "data/Database.h"
#include "data/DatabaseCopy.h"
#include "data/ProgramFolder.h"
#include "data/SchemaUpgrade.h"
#include "data/ServerBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// A copy still being written carries this ending, never ".bak".
const QString kPartSuffix = QStringLiteral(".part");
// Leftovers of a backup that was killed; younger ones may belong to a
// program that is backing up right now.
constexpr qint64 kStalePartSeconds = 3600;
// A backup in the same second as an earlier one takes the next number.
constexpr int kMaxSequence = 1000;

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Copies of @p finalPath left by a run that was killed: "<name>.*.part".
void removeStaleParts(const QString& finalPath)
{
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-kStalePartSeconds);
    const QFileInfo target(finalPath);
    const QFileInfoList parts = QDir(target.absolutePath())
                                    .entryInfoList({target.fileName() + QStringLiteral(".*") + kPartSuffix},
                                                   QDir::Files | QDir::Hidden);
    for (const QFileInfo& part : parts) {
        if (part.lastModified() < limit)
            QFile::remove(part.absoluteFilePath());
    }
}

} // namespace

QString BackupPartName(const QString& finalPath)
{
    return finalPath + QLatin1Char('.') + QString::number(QRandomGenerator::global()->generate(), 16) +
           kPartSuffix;
}

bool PublishBackup(const QString& part, const QString& folder, const QDateTime& time,
                   const QString& extension, QString* madeFile, QString* error)
{
    for (int sequence = 1; sequence <= kMaxSequence; ++sequence) {
        const QString target = folder + QLatin1Char('/') + BackupFileName(time, sequence, extension);
        bool taken = false;
        QString err;
        if (RenameNoReplace(part, target, &taken, &err)) {
            SyncFolder(folder);
            if (madeFile)
                *madeFile = target;
            return true;
        }
        if (!taken)
            return fail(error, err);
    }
    return fail(error, QStringLiteral("同一秒内的备份过多"));
}

namespace {

bool makeBackup(const QString& databaseFile, const QString& folder, const QDateTime& time, QString* madeFile,
                QString* error)
{
    if (!QFileInfo(databaseFile).isFile())
        return fail(error, QStringLiteral("数据库文件不存在: ") + databaseFile);
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        return fail(error, QStringLiteral("无法创建备份目录: ") + folder);
    removeStaleParts(folder + QStringLiteral("/Data_*"));
    PartFile part(BackupPartName(folder + QLatin1Char('/') + BackupFileName(time)));
    if (!CopyDatabase(databaseFile, part.path(), CopySource::ProgramDatabase, error) ||
        !CheckDatabaseFile(part.path(), DatabaseCheck::Quick, error) || !SyncFile(part.path(), error))
        return false;
    if (!PublishBackup(part.path(), folder, time, QStringLiteral(".bak"), madeFile, error))
        return false;
    part.release();
    return true;
}

bool restoreDatabase(const QString& source, const QString& databaseFile, const QString& backupFolder,
                     QString* error)
{
    if (!QFileInfo(source).isFile())
        return fail(error, QStringLiteral("文件不存在: ") + source);
    if (SameFile(source, databaseFile))
        return fail(error, QStringLiteral("所选文件就是当前的数据库"));
    removeStaleParts(databaseFile);
    PartFile part(BackupPartName(databaseFile));
    if (!CopyDatabase(source, part.path(), CopySource::ChosenFile, error) ||
        !CheckDatabaseFile(part.path(), DatabaseCheck::TallyquillFull, error))
        return false;
    // A backup of an older version takes the database's place upgraded; the
    // chosen file stays as it was.
    const UpgradeOutcome upgraded = UpgradeCopy(part.path());
    if (upgraded.result != UpgradeOutcome::Current && upgraded.result != UpgradeOutcome::Upgraded)
        return fail(error, upgraded.error);
    QString err;
    if (QFileInfo(databaseFile).exists() &&
        !MakeBackup(databaseFile, backupFolder, QDateTime::currentDateTime(), nullptr, &err))
        return fail(error, QStringLiteral("无法先备份当前的数据（") + err + QStringLiteral("）"));
    Db::CloseConnections();
    // A journal left beside the database would be played into the new file.
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        if (QFileInfo::exists(databaseFile + suffix))
            return fail(error, QStringLiteral("数据库正被其他程序使用，请关闭后再试"));
    }
    if (!ReplaceFile(part.path(), databaseFile, &err))
        return fail(error, err);
    part.release();
    Db::CloseConnections();
    return true;
}

} // namespace

QString BackupFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("D:/") + ProgramTitle() + QStringLiteral("（备份目录）");
#else
    return QDir::homePath() + QLatin1Char('/') + ProgramTitle() + QStringLiteral("（备份目录）");
#endif
}

QString BackupFileName(const QDateTime& time, int sequence, const QString& extension)
{
    // The colons are full-width (U+FF1A); QDateTime copies them as they stand.
    QString name = QStringLiteral("Data_") + time.toString(QStringLiteral("yyyy_MM_dd_HH：mm：ss"));
    if (sequence > 1)
        name += QLatin1Char('_') + QString::number(sequence);
    return name + extension;
}

bool MakeBackup(const QString& databaseFile, const QString& folder, const QDateTime& time, QString* madeFile,
                QString* error)
{
    return makeBackup(QDir::cleanPath(databaseFile), QDir::cleanPath(folder), time, madeFile, error);
}

bool BackUpOnClose(QString* error)
{
    // Reads still running on workers finish first, and this thread lets go
    // of the database, so the copy is made with nothing else reading.
    BackgroundWorkers()->waitForDone();
    Db::CloseConnections();
    // On a server, the server's data is what is backed up; the program's
    // own file is not in use.
    if (Db::OnServer())
        return DumpServer(Db::CurrentTarget().server, BackupFolder(), QDateTime::currentDateTime(), nullptr,
                          error);
    return MakeBackup(DatabaseFile(), BackupFolder(), QDateTime::currentDateTime(), nullptr, error);
}

bool CheckRestoreFile(const QString& path, QString* error)
{
    if (!QFileInfo(path).isFile())
        return fail(error, QStringLiteral("文件不存在: ") + path);
    if (Db::OnServer())
        return CheckServerDump(path, error);
    return CheckDatabaseFile(path, DatabaseCheck::TallyquillFull, error);
}

bool RestoreCurrentDatabase(const QString& source, QString* error)
{
    if (Db::OnServer())
        return RestoreServerDump(source, Db::CurrentTarget().server, BackupFolder(), error);
    return RestoreDatabase(source, DatabaseFile(), BackupFolder(), error);
}

bool RestoreDatabase(const QString& source, const QString& databaseFile, const QString& backupFolder,
                     QString* error)
{
    return restoreDatabase(QDir::cleanPath(source), QDir::cleanPath(databaseFile),
                           QDir::cleanPath(backupFolder), error);
}
