#include "app/StartUp.h"

#include "core/Workers.h"
#include "widgets/MessageBoxes.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {

bool g_started = false;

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

StartOutcome StartDatabaseWithProgress(bool choose, bool create, const std::function<void()>& meanwhile)
{
    StartOutcome out;
    QString reason;
    if (choose && !ChooseDatabase(&reason)) {
        g_started = false;
        out.error = reason;
        if (meanwhile)
            meanwhile();
        return out;
    }
    // The database is opened (and an older one upgraded) in the background.
    // The dialog is made with the first report, on this thread: a database
    // of this version opens without one.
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
    QFutureWatcher<StartOutcome> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(
        QtConcurrent::run(BackgroundWorkers(), [progress, create] { return OpenDatabase(create, progress); }));
    if (meanwhile)
        meanwhile();
    if (!watcher.isFinished())
        loop.exec();
    dialog.reset();
    out = watcher.result();
    g_started = out.result == StartOutcome::Ready;
    return out;
}

bool StartProgramDatabase(const std::function<void()>& meanwhile)
{
    const StartOutcome start = StartDatabaseWithProgress(true, true, meanwhile);
    if (start.result != StartOutcome::Stop)
        return true;
    ShowError(start.error + QStringLiteral("\n\n程序将退出。"));
    return false;
}

StartOutcome RestartDatabase(bool choose)
{
    return StartDatabaseWithProgress(choose, true);
}

bool DatabaseStarted()
{
    return g_started;
}
