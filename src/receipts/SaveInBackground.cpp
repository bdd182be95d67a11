#include "receipts/SaveInBackground.h"

#include "core/Workers.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

SaveOutcome SaveInBackground(const std::function<SaveOutcome(const Db::WritePatience& patience)>& save,
                             const std::function<void(int waitedMs)>& waiting)
{
    QEventLoop loop;
    Db::WritePatience patience;
    // Told on the worker, shown here; a report still queued when the save
    // has ended goes with the loop.
    patience.waiting = [&loop, waiting](int waitedMs) {
        QMetaObject::invokeMethod(
            &loop, [waiting, waitedMs] { waiting(waitedMs); }, Qt::QueuedConnection);
    };
    QFutureWatcher<SaveOutcome> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(BackgroundWorkers(), [save, patience] { return save(patience); }));
    loop.exec();
    return watcher.result();
}
