/*
 * Resolves where the program keeps its files. A folder set by SetProgramFolder is kept under a
 * mutex and wins. Otherwise the executable's folder is used when it holds Data/, or else the
 * user's writable application data folder. Every path helper builds on ProgramFolder(), and
 * ProvideDataFolder fills Data/ from the shipped folder without overwriting anything. Changing the
 * folder closes database connections, so later statements reopen at the new location.
 */
#include "data/ProgramFolder.h"

#include "data/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace {
QMutex g_mutex;
QString g_folder; // empty: the executable's folder

QString withSlash(QString path)
{
    // cleanPath drops a trailing slash, except on the root, so one is appended; "/" stays "/".
    path = QDir::cleanPath(path);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString executableFolder()
{
    // applicationDirPath needs a QCoreApplication, so without one the working directory is used.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

} // namespace

bool CopyMissingFiles(const QString& from, const QString& to, QString* error)
{
    if (!QDir().mkpath(to)) {
        *error = QStringLiteral("无法创建目录：") + QDir::toNativeSeparators(to);
        return false;
    }
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The path relative to from is rebuilt under to, e.g. from/a/b.txt becomes to/a/b.txt.
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(source, target); // a file that cannot be copied is simply missing later
    }
    return true;
}

QString ChooseProgramFolder(const QString& executableFolder, const QString& userDataFolder)
{
    if (QFileInfo(QDir(executableFolder).filePath(QStringLiteral("Data"))).isDir())
        return withSlash(executableFolder);
    return withSlash(userDataFolder);
}

QString ProgramFolder()
{
    QMutexLocker lock(&g_mutex);
    if (!g_folder.isEmpty())
        return g_folder;
    return ChooseProgramFolder(executableFolder(),
                               QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString ShippedDataFolder()
{
    return QDir::cleanPath(executableFolder() + QStringLiteral("/../share/tallyquill/Data"));
}

bool ProvideDataFolder(QString* error)
{
    const QString data = QDir::cleanPath(DataPath());
    const QString shipped = ShippedDataFolder();
    // When the shipped folder is the data folder itself, nothing is copied and the folder is only
    // made to exist.
    if (QFileInfo(shipped).isDir() && QDir::cleanPath(shipped) != data)
        return CopyMissingFiles(shipped, data, error);
    if (!QDir().mkpath(data)) {
        *error = QStringLiteral("无法创建目录：") + QDir::toNativeSeparators(data);
        return false;
    }
    return true;
}

void SetProgramFolder(const QString& folder)
{
    {
        QMutexLocker lock(&g_mutex);
        // Stored absolute and slash-terminated, in the same form ProgramFolder returns; an empty
        // folder clears the override.
        g_folder = folder.isEmpty() ? QString() : withSlash(QDir(folder).absolutePath());
    }
    Db::CloseConnections();
}

QString DataPath(const QString& relative)
{
    return ProgramFolder() + QStringLiteral("Data/") + relative;
}

QString DatabaseFile()
{
    return DataPath(QStringLiteral("Data.db"));
}
