#pragma once

#include "data/Database.h"
#include "data/SqlDialect.h"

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

/// Every step as @p dialect spells it, in version order; the last leads to
/// kVersion. A new version is one more entry here, written once for every
/// kind of database through the dialect.
QList<UpgradeStep> UpgradeSteps(const Db::Dialect& dialect);

/// The statements of the steps after @p from up to @p to.
QStringList StepStatements(const Db::Dialect& dialect, int from, int to);

} // namespace Schema

/// Brings the database file @p path to this program's version (the upgrade
/// of Db::LocalFile(path)). A database of an older version is first backed
/// up into @p backupFolder (as on closing) and then upgraded in one
/// transaction; without a backup nothing is changed. A newer version is
/// refused with a message and the file is not touched. Nothing else may use
/// the file meanwhile.
UpgradeOutcome UpgradeDatabase(const QString& path, const QString& backupFolder,
                               const UpgradeProgress& progress = {});

/// The same for a copy of which another file is the backup (a file being
/// restored): no backup is made.
UpgradeOutcome UpgradeCopy(const QString& path, const UpgradeProgress& progress = {});
