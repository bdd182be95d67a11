#pragma once

#include "data/Database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

/// Backups of a server database (part of ServerDatabase): pg_dump's custom
/// format ("-Fc") in the backup folder, named like the backups of the
/// SQLite file with ".dump" ("Data_yyyy_MM_dd_HH：mm：ss.dump"), and
/// restoring such a dump. pg_dump, pg_restore and psql come with
/// PostgreSQL's client (Debian's postgresql-client); without them every call
/// says so. The password reaches them through their environment, never
/// their command line, and the database's name is passed as a name, never
/// read as connection settings. Silent: every function returns its outcome
/// with a text for the user.

/// Dumps the database at @p server into @p folder (made when missing, one
/// level) under the name for @p time (BackupFileName with ".dump"), never
/// replacing a file; the dump is written under a temporary name, readable
/// by its owner only, and checked with pg_restore before it takes its name.
bool DumpServer(const Db::ServerAddress& server, const QString& folder, const QDateTime& time,
                QString* madeFile, QString* error);

/// The version of the program's tables in the dump @p path; false when it is
/// no dump of this program's server database.
bool ReadDumpVersion(const QString& path, int* version, QString* error);

/// Replaces everything of the program's account in the database at
/// @p server by the contents of @p dumpFile and then runs @p after (the
/// upgrade of an older dump), all in one transaction: the database is the
/// dump's afterwards, or as it was.
bool RestoreServerDump(const QString& dumpFile, const Db::ServerAddress& server, const QStringList& after,
                       QString* error);
