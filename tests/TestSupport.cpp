#include "TestSupport.h"

#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempProgramFolder::TempProgramFolder(bool withDatabase)
{
    if (!m_dir.isValid())
        return;
    QDir(m_dir.path()).mkpath(QStringLiteral("Data"));
    SetProgramFolder(m_dir.path());
    m_ok = !withDatabase || EnsureDatabase();
}

TempProgramFolder::~TempProgramFolder()
{
    SetProgramFolder(QString());
}

QString TempProgramFolder::path() const
{
    return ProgramFolder();
}

QString TempProgramFolder::dataPath(const QString& relative) const
{
    return DataPath(relative);
}

QString SharedFixtures(const QString& sub)
{
    return QDir::cleanPath(QStringLiteral(TQ_SOURCE_DIR "/../shared/fixtures/") + sub);
}

QString MissingFolderReason(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return QString();
    return QStringLiteral("folder %1 is missing: these files from other programs are not part of the "
                          "repository and are read from beside it when they are there")
        .arg(QDir::toNativeSeparators(folder));
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
