#pragma once

#include "data/Database.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

/// The database's history: each version after the first is one numbered
/// step of statements that turns the version before it into this one. A
/// database of an older version is brought up to date when the program
/// starts (after a backup) or when it is restored, all its steps in one
/// transaction: it ends on the new version with everything done, or stays
/// exactly as it was. A later change of the tables is one more step.
namespace Schema {

/// One statement of a step. @p table names a table the statement reads
/// through (an index built over it): its rows weigh the progress shown.
struct StepStatement
{
    QString sql;
    QString table;
};

struct UpgradeStep
{
    int version;         ///< the version this step leads to
    QString description; ///< what it does, shown while it runs
    QList<StepStatement> statements;
};

/// Every step as @p backend runs it, in version order; the last leads to
/// kVersion.
QList<UpgradeStep> UpgradeSteps(Db::Backend backend);

/// The statements of the steps after @p from up to @p to.
QStringList StepStatements(Db::Backend backend, int from, int to);

} // namespace Schema

/// What an upgrade did.
struct UpgradeOutcome
{
    enum Result
    {
        Current,    ///< the database was of this program's version: nothing done
        Upgraded,   ///< brought from fromVersion to the program's version
        Refused,    ///< a version this program does not know (newer, or none): untouched
        Unreadable, ///< missing or not a database: nothing done, whoever opens it reports it
        Failed,     ///< could not be backed up or upgraded: left as it was
    };
    Result result = Failed;
    int fromVersion = 0;
    QString backupFile; ///< the backup made before upgrading
    QString error;      ///< a text for the user when refused or failed
};

/// Reports how far an upgrade has come (0 to 100) and what it is doing. May
/// be called from the thread the upgrade runs on, many times a second.
using UpgradeProgress = std::function<void(int percent, const QString& stage)>;

namespace Schema {

/// Runs the steps after version @p from on @p db (SQLite or a server)
/// inside the caller's transaction, writing each step's version.
bool RunUpgradeSteps(QSqlDatabase db, int from, const UpgradeProgress& progress, QString* error);

} // namespace Schema

/// Brings the database file @p path to this program's version. A database
/// of an older version is first backed up into @p backupFolder (as on
/// closing) and then upgraded in one transaction; without a backup nothing
/// is changed. A newer version is refused with a message and the file is
/// not touched. Nothing else may use the file meanwhile.
UpgradeOutcome UpgradeDatabase(const QString& path, const QString& backupFolder,
                               const UpgradeProgress& progress = {});

/// The same for a copy of which another file is the backup (a file being
/// restored): no backup is made.
UpgradeOutcome UpgradeCopy(const QString& path, const UpgradeProgress& progress = {});
