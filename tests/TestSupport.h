#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// Points the whole program at a fresh temporary folder with a Data/
/// subfolder for the life of the object.
class TempProgramFolder
{
public:
    /// @param withDatabase  also create Data/Data.db as on a first start
    explicit TempProgramFolder(bool withDatabase = true);
    ~TempProgramFolder();

    QString path() const; ///< the program folder, with '/'
    QString dataPath(const QString& relative = QString()) const;
    bool isValid() const { return m_dir.isValid() && m_ok; }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

/// Real files made by other programs that the project may not carry lie
/// beside the repository, in ../shared/fixtures/<sub>; a clone of the
/// repository alone has no such folder. Its path, whether it is there or not.
QString SharedFixtures(const QString& sub);
/// Why a test needs @p folder, for QSKIP when it is missing ("" when it is there).
QString MissingFolderReason(const QString& folder);

/// Skips the calling test function (or, in a _data function, every row of
/// it) when the shared fixture folder @p sub is missing, naming the folder.
#define SKIP_WITHOUT_SHARED(sub)                                                                             \
    do {                                                                                                     \
        const QString reason_ = MissingFolderReason(SharedFixtures(QStringLiteral(sub)));                    \
        if (!reason_.isEmpty())                                                                              \
            QSKIP(qPrintable(reason_));                                                                      \
    } while (false)

/// The bytes of a file ("" when it cannot be read).
QByteArray FileBytes(const QString& path);
/// Writes @p bytes as the whole file; false when that failed.
bool WriteFileBytes(const QString& path, const QByteArray& bytes);
/// The names of the files in @p folder, hidden ones too, in name order.
QStringList FilesIn(const QString& folder);

#include <memory>

/// What most test functions start from: a fresh program folder with its
/// database. start() in init(), stop() in cleanup(). (Window tests use
/// WindowWorkspace, which also records the message boxes.)
class TestWorkspace
{
public:
    /// False when the folder or its database could not be made.
    bool start()
    {
        m_folder = std::make_unique<TempProgramFolder>();
        return m_folder->isValid();
    }
    void stop() { m_folder.reset(); }
    TempProgramFolder& folder() { return *m_folder; }

private:
    std::unique_ptr<TempProgramFolder> m_folder;
};
