#include "app/StartUpgrade.h"

#include "core/Workers.h"
#include "data/Backup.h"
#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/SchemaUpgrade.h"
#include "widgets/MessageBoxes.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QPointer>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QProgressDialog* makeDialog()
{
    auto* dialog = new QProgressDialog(QStringLiteral("正在升级数据库……"), QString(), 0, 100);
    dialog->setObjectName(QStringLiteral("frmUpgrade"));
    dialog->setWindowTitle(QStringLiteral("升级数据库"));
    dialog->setCancelButton(nullptr); // the upgrade is one transaction: it finishes or changes nothing
    dialog->setMinimumDuration(0);
    dialog->setMinimumWidth(420);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    return dialog;
}

} // namespace

bool UpgradeAtStart()
{
    // A server database is upgraded by the first desk that connects (the login).
    if (Db::OnServer())
        return true;
    // The dialog shows with the first report: a database of this version
    // opens without one.
    QProgressDialog* dialog = makeDialog();
    QPointer<QProgressDialog> guard(dialog);
    const UpgradeProgress progress = [guard](int percent, const QString& stage) {
        QMetaObject::invokeMethod(
            guard,
            [guard, percent, stage] {
                if (!guard)
                    return;
                guard->setLabelText(stage);
                guard->setValue(percent);
            },
            Qt::QueuedConnection);
    };
    QFutureWatcher<UpgradeOutcome> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(BackgroundWorkers(), [progress] {
        return UpgradeDatabase(DatabaseFile(), BackupFolder(), progress);
    }));
    loop.exec();
    delete dialog;
    const UpgradeOutcome outcome = watcher.result();
    switch (outcome.result) {
    case UpgradeOutcome::Current:
    case UpgradeOutcome::Upgraded:
    case UpgradeOutcome::Unreadable: // the login's connection test reports it
        return true;
    case UpgradeOutcome::Refused:
    case UpgradeOutcome::Failed:
        break;
    }
    ShowError(outcome.error + QStringLiteral("\n\n程序将退出。"));
    return false;
}
