#pragma once

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "data/Database.h"

#include <memory>

/// The store tests run twice: on the program's SQLite file, and (as CTest's
/// "<name>_pg", with TQ_TEST_BACKEND=postgres) on a database of the
/// throwaway PostgreSQL cluster that test.sh starts; each TempProgramFolder
/// then gets a database of its own there, dropped again at its end.
namespace TestServer {
/// CTest's code for a skipped program (SKIP_RETURN_CODE of the "_pg" tests).
inline constexpr int kSkipCode = 77;
/// This run is meant for the server.
bool Wanted();
/// test.sh told where the server is.
bool Available();
/// The test server, logged in as the program's plain account, on @p database.
Db::ServerAddress Address(const QString& database);
/// Makes an empty database owned by that account; its name, or "" with @p error.
/// A @p name may be given (any text: it is quoted).
QString CreateDatabase(QString* error, const QString& name = QString());
/// Runs @p sql as the cluster's superuser on its database "postgres".
bool RunAsAdmin(const QString& sql, QString* error);
/// @p name as a quoted SQL identifier.
QString QuotedName(const QString& name);
bool DropDatabase(const QString& name, QString* error);
} // namespace TestServer

/// An empty database of its own on the test server for the life of the
/// object (check TestServer::Available() first). The program's connections
/// are not pointed at it: address() is what a test hands on.
class TempServerDatabase
{
public:
    /// A database named @p name, or one of a made-up name.
    explicit TempServerDatabase(const QString& name = QString());
    ~TempServerDatabase();
    TempServerDatabase(const TempServerDatabase&) = delete;
    TempServerDatabase& operator=(const TempServerDatabase&) = delete;

    bool isValid() const { return !m_name.isEmpty(); }
    QString name() const { return m_name; }
    Db::ServerAddress address() const { return TestServer::Address(m_name); }

private:
    QString m_name;
};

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
    /// The server database of this folder ("" on SQLite).
    QString serverDatabase() const { return m_server ? m_server->name() : QString(); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    std::unique_ptr<TempServerDatabase> m_server;
};

/// Real files made by other programs that the project may not carry lie
/// beside the repository, in ../shared/fixtures/<sub>; a clone of the
/// repository alone has no such folder, and the tests that read it skip
/// (SKIP_WITHOUT_SHARED). Its path, whether it is there or not.
inline QString SharedFixtures(const QString& sub)
{
    return QDir::cleanPath(QStringLiteral(TQ_SHARED_FIXTURES "/") + sub);
}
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
/// True when the file's group or anyone else may read, write or run it.
bool OthersMayAccess(const QString& path);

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
