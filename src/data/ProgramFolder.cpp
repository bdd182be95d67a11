#include "data/ProgramFolder.h"

#include "data/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>

namespace {
QMutex g_mutex;
QString g_folder; // empty: the executable's folder

QString withSlash(QString path)
{
    path = QDir::cleanPath(path);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
} // namespace

QString ProgramFolder()
{
    QMutexLocker lock(&g_mutex);
    if (!g_folder.isEmpty())
        return g_folder;
    if (QCoreApplication::instance())
        return withSlash(QCoreApplication::applicationDirPath());
    return withSlash(QDir::currentPath());
}

void SetProgramFolder(const QString& folder)
{
    {
        QMutexLocker lock(&g_mutex);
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
