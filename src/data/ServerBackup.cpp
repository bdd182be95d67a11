#include "data/ServerBackup.h"

#include "data/Backup.h"
#include "data/DatabaseCopy.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// A dump or restore that takes longer than this has gone wrong.
constexpr int kToolTimeoutMs = 60 * 60 * 1000;
const QString kDumpExtension = QStringLiteral(".dump");

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

/// pg_dump or pg_restore, or "" when PostgreSQL's client is not installed.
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

/// Runs a PostgreSQL client program against @p server; its output in @p out.
bool runTool(const QString& name, const QStringList& arguments, const Db::ServerAddress& server,
             QByteArray* out, QString* error)
{
    const QString program = tool(name);
    if (program.isEmpty())
        return fail(error, missingToolText(name));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), server.host);
    env.insert(QStringLiteral("PGPORT"), QString::number(server.port > 0 ? server.port : 5432));
    env.insert(QStringLiteral("PGDATABASE"), server.database);
    env.insert(QStringLiteral("PGUSER"), server.user);
    env.insert(QStringLiteral("PGPASSWORD"), server.password);
    env.insert(QStringLiteral("PGSSLMODE"),
               server.requireTls ? QStringLiteral("require") : QStringLiteral("prefer"));
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QString::number(qMax(1, server.connectTimeoutSeconds)));
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("Tallyquill"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return fail(error, name + QStringLiteral(": ") + process.errorString());
    process.closeWriteChannel();
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return fail(error, name + QStringLiteral(": 超时"));
    }
    if (out)
        *out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString message = QString::fromUtf8(process.readAllStandardError()).trimmed();
        return fail(error,
                    name + QStringLiteral(": ") + (message.isEmpty() ? process.errorString() : message));
    }
    return true;
}

} // namespace

bool DumpServer(const Db::ServerAddress& server, const QString& folderPath, const QDateTime& time,
                QString* madeFile, QString* error)
{
    const QString folder = QDir::cleanPath(folderPath);
    if (tool(QStringLiteral("pg_dump")).isEmpty())
        return fail(error, missingToolText(QStringLiteral("pg_dump")));
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        return fail(error, QStringLiteral("无法创建备份目录: ") + folder);
    PartFile part(BackupPartName(folder + QLatin1Char('/') + BackupFileName(time, 1, kDumpExtension)));
    if (!runTool(QStringLiteral("pg_dump"),
                 {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                  QStringLiteral("--file=") + part.path()},
                 server, nullptr, error) ||
        !CheckServerDump(part.path(), error) || !SyncFile(part.path(), error) ||
        !PublishBackup(part.path(), folder, time, kDumpExtension, madeFile, error))
        return false;
    part.release();
    return true;
}

bool CheckServerDump(const QString& path, QString* error)
{
    if (!QFileInfo(path).isFile())
        return fail(error, QStringLiteral("文件不存在: ") + path);
    QByteArray list;
    if (!runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), path}, Db::ServerAddress{}, &list,
                 error))
        return fail(error, QStringLiteral("不是服务器数据库的备份（") + (error ? *error : QString()) +
                               QStringLiteral("）"));
    // The table that keeps the version is this program's mark.
    if (!list.contains(" TABLE public tb_meta ") && !list.contains(" TABLE public tb_meta\n"))
        return fail(error, QStringLiteral("不是本程序的服务器数据库备份"));
    return true;
}

bool RestoreServerDump(const QString& dumpFile, const Db::ServerAddress& server, const QString& backupFolder,
                       QString* error)
{
    if (!CheckServerDump(dumpFile, error))
        return false;
    QString err;
    if (!DumpServer(server, backupFolder, QDateTime::currentDateTime(), nullptr, &err))
        return fail(error, QStringLiteral("无法先备份当前的数据（") + err + QStringLiteral("）"));
    Db::CloseConnections();
    // One transaction: the database is the dump's afterwards, or as it was.
    return runTool(QStringLiteral("pg_restore"),
                   {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                    QStringLiteral("--no-privileges"), QStringLiteral("--single-transaction"),
                    QStringLiteral("--exit-on-error"), QStringLiteral("--no-password"),
                    QStringLiteral("--dbname=") + server.database, dumpFile},
                   server, nullptr, error);
}
