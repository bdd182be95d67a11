#include "app/StartUpgrade.h"

#include "core/Workers.h"
#include "data/Backup.h"
#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/SchemaUpgrade.h"
#include "widgets/MessageBoxes.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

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

bool UpgradeAtStart(const std::function<void()>& meanwhile)
{
    // A server database is upgraded by the first desk that connects (the login).
    if (Db::OnServer()) {
        if (meanwhile)
            meanwhile();
        return true;
    }
    // The version is read (and an older database upgraded) in the
    // background. The dialog is made with the first report, on this thread:
    // a database of this version opens without one.
    QObject receiver; // this thread's end of the reports
    std::unique_ptr<QProgressDialog> dialog;
    const UpgradeProgress progress = [&receiver, &dialog](int percent, const QString& stage) {
        // Reports still queued when the upgrade is over go with the receiver.
        QMetaObject::invokeMethod(
            &receiver,
            [&dialog, percent, stage] {
                if (!dialog)
                    dialog.reset(makeDialog());
                dialog->setLabelText(stage);
                dialog->setValue(percent);
            },
            Qt::QueuedConnection);
    };
    QFutureWatcher<UpgradeOutcome> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(BackgroundWorkers(), [progress] {
        return UpgradeDatabase(DatabaseFile(), BackupFolder(), progress);
    }));
    if (meanwhile)
        meanwhile();
    loop.exec();
    dialog.reset();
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
