#include "data/DatabaseCopy.h"

#include "core/Failure.h"
#include "data/Schema.h"
#include "data/SqliteDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A file another program holds locked is given this long to become free.
constexpr int kBusyTimeoutMs = 2000;
// Reading through a memory map saves a call to the system per page.
constexpr const char* kMapWholeFile = "pragma mmap_size = 4294967296";

QString describe(int code, const QString& detail)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("不是数据库文件");
    case SQLITE_CORRUPT:
        return QStringLiteral("数据库文件已损坏（") + detail + QStringLiteral("）");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("文件正被其他程序使用");
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间不足");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开文件（") + detail + QStringLiteral("）");
    default:
        return detail;
    }
}

/// A plain SQLite connection, closed when the object goes. File names are
/// passed as they are (no URI), so quotes, '?' or '%' in them mean nothing.
class RawDb
{
public:
    ~RawDb()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
    }

    bool open(const QString& path, int flags, QString* error)
    {
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK)
            return Fail(error, describe(rc, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : path));
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
        return true;
    }

    sqlite3* get() const { return m_db; }
    QString errorText() const
    {
        return describe(sqlite3_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    /// The first column of every row of @p sql, with @p argument bound to
    /// its one parameter when given.
    bool texts(const char* sql, const QString& argument, QStringList* out, QString* error) const
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return Fail(error, errorText());
        const QByteArray bound = argument.toUtf8();
        if (!argument.isNull())
            sqlite3_bind_text(stmt, 1, bound.constData(), bound.size(), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            *out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE || Fail(error, errorText());
    }

private:
    sqlite3* m_db = nullptr;
};

/// A table's name and its columns, keyed by their names in lower case.
struct TableInfo
{
    QString name;
    QHash<QString, QString> columns;
};
using Tables = QHash<QString, TableInfo>;

bool readTables(const RawDb& db, Tables* out, QString* error)
{
    QStringList names;
    if (!db.texts(
            "select name from sqlite_master where type = 'table' and name not like 'sqlite\\_%' escape '\\'",
            QString(), &names, error))
        return false;
    for (const QString& name : std::as_const(names)) {
        QStringList columns;
        if (!db.texts("select name from pragma_table_info(?)", name, &columns, error))
            return false;
        TableInfo& table = (*out)[name.toLower()];
        table.name = name;
        for (const QString& column : std::as_const(columns))
            table.columns.insert(column.toLower(), column);
    }
    return true;
}

// The tables of a database of @p version as this program makes them.
Tables referenceTables(int version)
{
    Tables out;
    RawDb db;
    if (!db.open(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr))
        return out;
    for (const QString& sql : Schema::CreateStatements(Db::SqliteDialect(), version))
        sqlite3_exec(db.get(), sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    readTables(db, &out, nullptr);
    return out;
}

// Every table of the program must be there; a database of a version this
// program knows must also have every column of that version (older ones
// gain the rest when they are upgraded).
bool checkTables(const RawDb& db, int version, QString* error)
{
    Tables found;
    if (!readTables(db, &found, error))
        return false;
    const bool known = version >= 1 && version <= Schema::kVersion;
    const Tables reference = referenceTables(std::clamp(version, 1, Schema::kVersion));
    for (auto want = reference.cbegin(); want != reference.cend(); ++want) {
        const auto have = found.constFind(want.key());
        if (have == found.cend())
            return Fail(error, QStringLiteral("不是本程序的数据库（缺少表 %1）").arg(want->name));
        if (!known)
            continue;
        for (auto column = want->columns.cbegin(); column != want->columns.cend(); ++column) {
            if (!have->columns.contains(column.key()))
                return Fail(
                    error,
                    QStringLiteral("不是本程序的数据库（表 %1 缺少列 %2）").arg(want->name, column.value()));
        }
    }
    return true;
}

bool checkVersion(int version, QString* error)
{
    if (version > Schema::kVersion)
        return Fail(error, QStringLiteral("数据库版本 %1 比本程序新，请使用新版程序").arg(version));
    if (version < 1)
        return Fail(error, QStringLiteral("数据库版本 %1 无法识别").arg(version));
    return true;
}

#ifndef Q_OS_WIN
bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
#endif

} // namespace

bool CopyDatabase(const QString& from, const QString& to, CopySource source, QString* error)
{
    RawDb src;
    const bool own = source == CopySource::ProgramDatabase;
    if (!src.open(from, own ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, error))
        return false;
    // The program's own file is read through a memory map (no call to the
    // system per page); a file from elsewhere is not, since a map of a file
    // that shrinks or a medium that goes away ends the program.
    if (own)
        sqlite3_exec(src.get(), kMapWholeFile, nullptr, nullptr, nullptr);
    RawDb dst;
    if (!dst.open(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error))
        return false;
    // A copy that does not complete is thrown away, so it needs no journal;
    // it is written to disk once, when complete (SyncFile).
    sqlite3_exec(dst.get(), "pragma journal_mode = off; pragma synchronous = off", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(dst.get(), "main", src.get(), "main");
    if (!backup)
        return Fail(error, dst.errorText());
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    // The error of a failed step is left on the destination's connection.
    if (step != SQLITE_DONE)
        return Fail(error, describe(step, QString::fromUtf8(sqlite3_errmsg(dst.get()))));
    if (finish != SQLITE_OK)
        return Fail(error, dst.errorText());
    return true;
}

bool CheckDatabaseFile(const QString& path, DatabaseCheck check, QString* error)
{
    RawDb db;
    if (!db.open(path, SQLITE_OPEN_READONLY, error))
        return false;
    if (check == DatabaseCheck::Quick)
        sqlite3_exec(db.get(), kMapWholeFile, nullptr, nullptr, nullptr);
    QStringList rows;
    const char* sql = check == DatabaseCheck::Quick ? "pragma quick_check" : "pragma integrity_check";
    if (!db.texts(sql, QString(), &rows, error))
        return false;
    if (rows != QStringList{QStringLiteral("ok")})
        return Fail(error, QStringLiteral("数据库文件已损坏（") + rows.value(0) + QStringLiteral("）"));
    if (check == DatabaseCheck::Quick)
        return true;
    QStringList version;
    if (!db.texts("pragma user_version", QString(), &version, error))
        return false;
    return checkTables(db, version.value(0).toInt(), error) && checkVersion(version.value(0).toInt(), error);
}

PartFile::~PartFile()
{
    if (m_released)
        return;
    QFile::remove(m_path);
    QFile::remove(m_path + QStringLiteral("-journal"));
}

bool RenameNoReplace(const QString& from, const QString& to, bool* taken, QString* error)
{
    *taken = false;
#ifdef Q_OS_WIN
    const std::wstring f = from.toStdWString(), t = to.toStdWString();
    if (MoveFileExW(f.c_str(), t.c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD code = GetLastError();
    *taken = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
    return Fail(error, qt_error_string(int(code)));
#else
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (::link(f.constData(), t.constData()) == 0) {
        ::unlink(f.constData());
        return true;
    }
    if (errno == EEXIST) {
        *taken = true;
        return false;
    }
    // File systems without hard links: there the check and the rename are two steps.
    if (QFileInfo::exists(to)) {
        *taken = true;
        return false;
    }
    if (::rename(f.constData(), t.constData()) == 0)
        return true;
    return Fail(error, qt_error_string(errno));
#endif
}

bool ReplaceFile(const QString& from, const QString& to, QString* error)
{
#ifdef Q_OS_WIN
    const std::wstring f = from.toStdWString(), t = to.toStdWString();
    if (MoveFileExW(f.c_str(), t.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    return Fail(error, QStringLiteral("无法替换数据库文件（") + qt_error_string(int(GetLastError())) +
                           QStringLiteral("）"));
#else
    if (!syncPath(from, O_RDONLY))
        return Fail(error, QStringLiteral("无法写入磁盘（") + qt_error_string(errno) + QStringLiteral("）"));
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return Fail(error,
                    QStringLiteral("无法替换数据库文件（") + qt_error_string(errno) + QStringLiteral("）"));
    SyncFolder(QFileInfo(to).absolutePath());
    return true;
#endif
}

bool SyncFile(const QString& path, QString* error)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    Q_UNUSED(error);
    return true; // the rename writes through
#else
    return syncPath(path, O_RDONLY) ||
           Fail(error, QStringLiteral("无法写入磁盘（") + qt_error_string(errno) + QStringLiteral("）"));
#endif
}

void SyncFolder(const QString& folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
#else
    syncPath(folder, O_RDONLY | O_DIRECTORY);
#endif
}

bool SameFile(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca.compare(QFileInfo(b).canonicalFilePath(), Qt::CaseInsensitive) == 0;
#else
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
}
