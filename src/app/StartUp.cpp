#include "app/StartUp.h"

#include "core/Workers.h"
#include "widgets/MessageBoxes.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QPointer>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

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

StartOutcome StartDatabaseWithProgress(bool choose, bool create)
{
    StartOutcome out;
    QString reason;
    if (choose && !ChooseDatabase(&reason)) {
        g_started = false;
        out.error = reason;
        return out;
    }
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
    QFutureWatcher<StartOutcome> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(
        QtConcurrent::run(BackgroundWorkers(), [progress, create] { return OpenDatabase(create, progress); }));
    loop.exec();
    delete dialog;
    out = watcher.result();
    g_started = out.result == StartOutcome::Ready;
    return out;
}

bool StartProgramDatabase()
{
    const StartOutcome start = StartDatabaseWithProgress(true, true);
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
