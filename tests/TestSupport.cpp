/*
 * Provides what store tests run on: a temporary folder the program's paths point to and, on a
 * PostgreSQL run, a throwaway database made and dropped through the cluster's admin account.
 * TempProgramFolder creates a TempServerDatabase, which uses the TestServer helpers that read the
 * TQ_TEST_* environment variables. A server run without a server address exits as skipped before
 * any test runs.
 */
#include "TestSupport.h"

#include "data/Database.h"
#include "data/Keyring.h"
#include "data/ProgramFolder.h"
#include "data/Schema.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <cstdlib>

namespace {

// Counts the databases this process makes, so made-up names stay distinct within a run, while the
// process id keeps programs running at the same time apart.
QAtomicInt g_databases{0};

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

// A program started for the server without a server to go to has nothing
// to test: it says so and ends with CTest's code for a skipped test.
const bool g_serverChecked = [] {
    // Runs while the program's statics are initialised, before main and any test.
    if (TestServer::Wanted() && !TestServer::Available()) {
        std::fprintf(stderr, "SKIP: no test database server (TQ_TEST_PGPORT is not set); "
                             "./test.sh starts one (scripts/pg-test-cluster.sh)\n");
        std::exit(TestServer::kSkipCode);
    }
    return true;
}();

} // namespace

namespace TestServer {

bool RunAsAdmin(const QString& sql, QString* error)
{
    // Same host and port as the test server, but on the database "postgres" and as the admin
    // account named by TQ_TEST_PGADMIN.
    Db::ServerAddress address = TestServer::Address(QStringLiteral("postgres"));
    address.user = env("TQ_TEST_PGADMIN");
    address.password = env("TQ_TEST_PGADMINPASSWORD");
    Db::ScopedConnection admin(Db::Server(address));
    if (!admin.isOpen()) {
        *error = admin.errorText();
        return false;
    }
    QSqlQuery q(admin.database());
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

QString QuotedName(const QString& name)
{
    // Doubles each embedded quote and then wraps the name, so a"b becomes "a""b" and any text
    // stays one identifier.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

bool Wanted()
{
    return env("TQ_TEST_BACKEND") == QLatin1String("postgres");
}

bool Available()
{
    return !env("TQ_TEST_PGPORT").isEmpty();
}

Db::ServerAddress Address(const QString& database)
{
    Db::ServerAddress address;
    address.host = env("TQ_TEST_PGHOST");
    address.port = env("TQ_TEST_PGPORT").toInt();
    address.database = database;
    address.user = env("TQ_TEST_PGUSER");
    address.password = env("TQ_TEST_PGPASSWORD");
    return address;
}

QString CreateDatabase(QString* error, const QString& given)
{
    // Made-up names look like tq_4242_0, then tq_4242_1, for process 4242.
    const QString name = !given.isEmpty() ? given
                                          : QStringLiteral("tq_%1_%2")
                                                .arg(QCoreApplication::applicationPid())
                                                .arg(g_databases.fetchAndAddRelaxed(1));
    // Owned by the program's plain account, which gets no other right.
    if (!RunAsAdmin(QStringLiteral("create database %1 owner %2").arg(QuotedName(name), env("TQ_TEST_PGUSER")),
                    error))
        return QString();
    return name;
}

bool DropDatabase(const QString& name, QString* error)
{
    // "with (force)" ends other sessions still connected to the database, and "if exists" lets
    // dropping a missing database succeed.
    return RunAsAdmin(QStringLiteral("drop database if exists %1 with (force)").arg(QuotedName(name)), error);
}

} // namespace TestServer

TempServerDatabase::TempServerDatabase(const QString& name)
{
    QString error;
    m_name = TestServer::CreateDatabase(&error, name);
    // On failure the name stays empty, so isValid() is false and the destructor drops nothing.
    if (m_name.isEmpty())
        qWarning("test database: %s", qPrintable(error));
}

TempServerDatabase::~TempServerDatabase()
{
    if (m_name.isEmpty())
        return;
    // The program's connections to it go first (they reopen on their next use).
    if (Db::Current()->sameAs(*Db::Server(address())))
        Db::UseLocalFile();
    QString error;
    if (!TestServer::DropDatabase(m_name, &error))
        qWarning("test database %s: %s", qPrintable(m_name), qPrintable(error));
}

TempProgramFolder::TempProgramFolder(bool withDatabase)
{
    Q_UNUSED(g_serverChecked);
    // Tests never touch the keyring of whoever runs them.
    Keyring::SetEnabled(false);
    // If the temporary folder could not be made, m_ok stays false and the program's folder is left
    // as it was.
    if (!m_dir.isValid())
        return;
    QDir(m_dir.path()).mkpath(QStringLiteral("Data"));
    SetProgramFolder(m_dir.path());
    if (TestServer::Wanted()) {
        m_server = std::make_unique<TempServerDatabase>();
        // A server database that could not be made leaves m_ok false, so isValid() reports the
        // failure.
        if (!m_server->isValid())
            return;
        Db::UseServer(m_server->address());
    }
    QString error;
    // Without withDatabase the folder counts as ready; with it, EnsureDatabase must succeed on
    // whichever store is now current.
    m_ok = !withDatabase || EnsureDatabase(&error);
    if (!m_ok)
        qWarning("test database: %s", qPrintable(error));
}

TempProgramFolder::~TempProgramFolder()
{
    // The server database goes first, while the program may still point at it; only then is the
    // local file selected and the program folder cleared.
    m_server.reset();
    Db::UseLocalFile();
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
    // A short write counts as a failure, as a failed open does.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool OthersMayAccess(const QString& path)
{
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    // Any of the six group or other bits makes this true; the owner's bits are ignored.
    return (QFile::permissions(path) & others) != 0;
}
