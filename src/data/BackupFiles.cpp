#include "data/BackupFiles.h"

#include "core/AppInfo.h"
#include "core/Failure.h"
#include "data/DatabaseCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// A copy still being written carries this ending, never a backup's.
const QString kPartSuffix = QStringLiteral(".part");
// Leftovers of a backup that was killed; younger ones may belong to a
// program that is backing up right now.
constexpr qint64 kStalePartSeconds = 3600;
// A backup in the same second as an earlier one takes the next number.
constexpr int kMaxSequence = 1000;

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

QString BackupPartName(const QString& finalPath)
{
    return finalPath + QLatin1Char('.') + QString::number(QRandomGenerator::global()->generate(), 16) +
           kPartSuffix;
}

bool ProvideBackupFolder(const QString& folder, QString* error)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkdir(folder))
        return Fail(error, QStringLiteral("无法创建备份目录: ") + folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

void RemoveStaleParts(const QString& finalPath)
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

bool KeepPrivate(const QString& path)
{
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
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
            return Fail(error, err);
    }
    return Fail(error, QStringLiteral("同一秒内的备份过多"));
}
