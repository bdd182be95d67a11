#include "data/ServerBackup.h"

#include "core/Failure.h"
#include "data/BackupFiles.h"
#include "data/DatabaseCopy.h"
#include "data/ServerQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <optional>

namespace {

// A dump or restore that takes longer than this has gone wrong.
constexpr int kToolTimeoutMs = 60 * 60 * 1000;
const QString kDumpExtension = QStringLiteral(".dump");

/// pg_dump, pg_restore or psql, or "" when PostgreSQL's client is not installed.
QString tool(const QString& name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty()) {
        // Debian keeps each version's programs below /usr/lib/postgresql.
        const QFileInfoList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                           .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& version : versions) {
            const QString candidate = version.absoluteFilePath() + QStringLiteral("/bin/") + name;
            if (QFileInfo(candidate).isExecutable())
                found = candidate;
        }
    }
    return found;
}

QString missingToolText(const QString& name)
{
    return QStringLiteral("未找到 %1，无法备份或还原服务器上的数据。\n请安装 PostgreSQL 的客户端程序"
                          "（Debian/Ubuntu：sudo apt install postgresql-client）。")
        .arg(name);
}

/// The database of @p server as a connection string that names it.
QString databaseArgument(const Db::ServerAddress& server)
{
    return QStringLiteral("--dbname=dbname=") + QuotedSetting(server.database);
}

/// Runs a PostgreSQL client program against @p server (none: a program that
/// only reads a file); its output in @p out.
bool runTool(const QString& name, const QStringList& arguments, const Db::ServerAddress* server,
             QByteArray* out, QString* error)
{
    const QString program = tool(name);
    if (program.isEmpty())
        return Fail(error, missingToolText(name));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* inherited : {"PGDATABASE", "PGSERVICE", "PGOPTIONS", "PGSSLROOTCERT"})
        env.remove(QLatin1String(inherited));
    if (server) {
        env.insert(QStringLiteral("PGHOST"), server->host);
        env.insert(QStringLiteral("PGPORT"), QString::number(server->port > 0 ? server->port : 5432));
        env.insert(QStringLiteral("PGUSER"), server->user);
        env.insert(QStringLiteral("PGPASSWORD"), server->password);
        env.insert(QStringLiteral("PGSSLMODE"), SslMode(server->tls));
        if (server->tls == Db::ServerAddress::Tls::VerifyFull)
            env.insert(QStringLiteral("PGSSLROOTCERT"), server->caFile);
        env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QString::number(qMax(1, server->connectTimeoutSeconds)));
        env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("Tallyquill"));
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return Fail(error, name + QStringLiteral(": ") + process.errorString());
    process.closeWriteChannel();
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return Fail(error, name + QStringLiteral(": 超时"));
    }
    if (out)
        *out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString message = QString::fromUtf8(process.readAllStandardError()).trimmed();
        return Fail(error,
                    name + QStringLiteral(": ") + (message.isEmpty() ? process.errorString() : message));
    }
    return true;
}

/// An empty file only its owner may read, for a tool to write into.
bool createPrivate(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !KeepPrivate(path))
        return Fail(error, QStringLiteral("无法创建文件: ") + path + QStringLiteral("（") +
                               file.errorString() + QStringLiteral("）"));
    return true;
}

/// The version row of tb_Meta in the data of a dump ("version\t2").
std::optional<int> versionInData(const QByteArray& copyText)
{
    for (const QByteArray& line : copyText.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2 && fields.at(0) == "version") {
            bool ok = false;
            const int version = fields.at(1).trimmed().toInt(&ok);
            if (ok)
                return version;
        }
    }
    return std::nullopt;
}

} // namespace

bool DumpServer(const Db::ServerAddress& server, const QString& folderPath, const QDateTime& time,
                QString* madeFile, QString* error)
{
    const QString folder = QDir::cleanPath(folderPath);
    if (tool(QStringLiteral("pg_dump")).isEmpty())
        return Fail(error, missingToolText(QStringLiteral("pg_dump")));
    if (!ProvideBackupFolder(folder, error))
        return false;
    RemoveStaleParts(folder + QStringLiteral("/Data_*"));
    PartFile part(BackupPartName(folder + QLatin1Char('/') + BackupFileName(time, 1, kDumpExtension)));
    int version = 0;
    if (!createPrivate(part.path(), error) ||
        !runTool(QStringLiteral("pg_dump"),
                 {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                  QStringLiteral("--file=") + part.path(), databaseArgument(server)},
                 &server, nullptr, error) ||
        !KeepPrivate(part.path()) || !ReadDumpVersion(part.path(), &version, error) ||
        !SyncFile(part.path(), error) ||
        !PublishBackup(part.path(), folder, time, kDumpExtension, madeFile, error))
        return false;
    part.release();
    return true;
}

bool ReadDumpVersion(const QString& path, int* version, QString* error)
{
    if (!QFileInfo(path).isFile())
        return Fail(error, QStringLiteral("文件不存在: ") + path);
    QByteArray list;
    if (!runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), path}, nullptr, &list, error))
        return Fail(error, QStringLiteral("不是服务器数据库的备份（") + (error ? *error : QString()) +
                               QStringLiteral("）"));
    // The table that keeps the version is this program's mark.
    if (!list.contains(" TABLE public tb_meta ") && !list.contains(" TABLE public tb_meta\n"))
        return Fail(error, QStringLiteral("不是本程序的服务器数据库备份"));
    QByteArray data;
    if (!runTool(QStringLiteral("pg_restore"),
                 {QStringLiteral("--data-only"), QStringLiteral("--table=tb_meta"), QStringLiteral("--file=-"),
                  path},
                 nullptr, &data, error))
        return false;
    const std::optional<int> found = versionInData(data);
    if (!found)
        return Fail(error, QStringLiteral("服务器数据库备份中没有版本号"));
    *version = *found;
    return true;
}

bool RestoreServerDump(const QString& dumpFile, const Db::ServerAddress& server, const QStringList& after,
                       QString* error)
{
    if (tool(QStringLiteral("psql")).isEmpty())
        return Fail(error, missingToolText(QStringLiteral("psql")));
    // The dump as statements, run by psql below in one transaction after
    // everything of the program's account is dropped: a dump of an older
    // version has fewer tables, and a table it does not hold (the log, say)
    // would otherwise survive and keep the types it uses from being made
    // anew. The files hold the school's data: only their owner reads them.
    QTemporaryFile script(QDir::tempPath() + QStringLiteral("/tallyquill-restore-XXXXXX.sql"));
    QTemporaryFile upgrade(QDir::tempPath() + QStringLiteral("/tallyquill-upgrade-XXXXXX.sql"));
    if (!script.open() || !upgrade.open())
        return Fail(error, QStringLiteral("无法创建临时文件: ") + QDir::tempPath());
    script.close();
    // pg_restore leaves the search path empty; the upgrade names the
    // tables as the program does.
    QString upgradeText = QStringLiteral("reset search_path;\n");
    for (const QString& statement : after)
        upgradeText += statement + QStringLiteral(";\n");
    const QByteArray upgradeBytes = upgradeText.toUtf8();
    if (upgrade.write(upgradeBytes) != upgradeBytes.size() || !upgrade.flush())
        return Fail(error, QStringLiteral("无法写入临时文件: ") + upgrade.fileName());
    upgrade.close();
    if (!runTool(QStringLiteral("pg_restore"),
                 {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                  QStringLiteral("--file=") + script.fileName(), dumpFile},
                 nullptr, nullptr, error))
        return false;
    return runTool(QStringLiteral("psql"),
                   {QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"), QStringLiteral("--no-password"),
                    QStringLiteral("--set=ON_ERROR_STOP=1"), QStringLiteral("--single-transaction"),
                    QStringLiteral("--command=drop owned by current_user cascade"),
                    QStringLiteral("--file=") + script.fileName(),
                    QStringLiteral("--file=") + upgrade.fileName(), databaseArgument(server)},
                   &server, nullptr, error);
}
