/*
 * ChooseDatabase only applies the server settings. OpenDatabase then takes Db::Current(), makes it
 * when asked, checks that it answers within three seconds, and upgrades it with a backup in
 * BackupFolder(). Each outcome is mapped onto Ready, Unreachable or Stop.
 */
#include "data/DatabaseStart.h"

#include "data/BackupFiles.h"
#include "data/ServerSettings.h"

namespace {

// How long the start waits for the database to answer.
constexpr int kOpenTimeoutSeconds = 3;

StartOutcome outcome(StartOutcome::Result result, const QString& error = QString())
{
    StartOutcome out;
    out.result = result;
    out.error = error;
    return out;
}

} // namespace

bool ChooseDatabase(QString* error)
{
    return ApplyServerSettings(error);
}

StartOutcome OpenDatabase(bool create, const UpgradeProgress& progress)
{
    const Db::DatabasePtr database = Db::Current();
    QString error;
    // A failure to make the database counts as Unreachable, like a failed test, so changing the
    // settings may still mend it.
    if (create && !database->ensure(&error))
        return outcome(StartOutcome::Unreachable, error);
    if (!database->test(kOpenTimeoutSeconds, &error))
        return outcome(StartOutcome::Unreachable, error);
    const UpgradeOutcome upgraded = database->upgrade(BackupFolder(), progress);
    switch (upgraded.result) {
    case UpgradeOutcome::Current:
    case UpgradeOutcome::Upgraded:
        return outcome(StartOutcome::Ready);
    case UpgradeOutcome::Unreadable:
        return outcome(StartOutcome::Unreachable, upgraded.error);
    // Refused and Failed leave the switch and become Stop, keeping the upgrade's error.
    case UpgradeOutcome::Refused:
    case UpgradeOutcome::Failed:
        break;
    }
    return outcome(StartOutcome::Stop, upgraded.error);
}
