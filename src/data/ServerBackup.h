#pragma once

#include "data/Database.h"

#include <QDateTime>
#include <QString>

/// Backups of a server database: pg_dump's custom format ("-Fc") in the
/// backup folder, named like the backups of the SQLite file with ".dump"
/// ("Data_yyyy_MM_dd_HH：mm：ss.dump"), and restoring such a dump with
/// pg_restore. Both programs come with PostgreSQL's client (Debian's
/// postgresql-client); without them every call says so. The password
/// reaches them through their environment, never their command line.
/// Silent: every function returns its outcome with a text for the user.

/// Dumps the database at @p server into @p folder (made when missing, one
/// level) under the name for @p time (BackupFileName with ".dump"), never replacing a file; the dump is
/// written under a temporary name and checked with pg_restore before it
/// takes its name.
bool DumpServer(const Db::ServerAddress& server, const QString& folder, const QDateTime& time,
                QString* madeFile, QString* error);

/// True when @p path is a dump of this program's server database.
bool CheckServerDump(const QString& path, QString* error);

/// Replaces the contents of the database at @p server by @p dumpFile, in
/// one transaction, after dumping the current contents into @p backupFolder.
/// On failure the database stays as it was.
bool RestoreServerDump(const QString& dumpFile, const Db::ServerAddress& server, const QString& backupFolder,
                       QString* error);
