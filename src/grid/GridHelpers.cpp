/*
 * Connects grid views to the database and to their layout files. BindCxGrid opens a bind ticket on
 * the view, loads the rows either on the calling thread or on the background workers, and hands
 * the result back with the same ticket. The layout functions save and restore each view's layout
 * text under the program's data folder.
 */
#include "grid/GridHelpers.h"

#include "core/Workers.h"
#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "grid/GridLoader.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A layout file is a few kilobytes; anything far larger is not one of ours.
constexpr qint64 kMaxLayoutBytes = 1024 * 1024;

QString layoutFolder()
{
    const QString folder = DataPath(QStringLiteral("Grid"));
    QDir().mkpath(folder); // a failure shows when the file is written
    return folder;
}

} // namespace

void BindCxGrid(GridView* view, const QString& sql, const SqlParams& params, BindMode mode)
{
    if (!view)
        return;
    const GridLoadPlan plan = view->loadPlan();
    const Db::DatabasePtr database = Db::Current();
    // Waiting mode loads on the calling thread and finishes the bind at once, without a cancel
    // flag.
    if (mode == BindMode::Wait) {
        const quint64 ticket = view->beginBind();
        view->finishBind(LoadGridRows(*database, sql, params, plan), ticket);
        return;
    }
    // The cancel flag is shared by the view's bind and the worker's loader.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    const quint64 ticket = view->beginBind(cancel);
    auto* watcher = new QFutureWatcher<GridLoadResult>(view);
    // The watcher is a child of the view and its slot runs in the view's context, so finishBind
    // runs on the view's thread. The ticket passed back identifies which bind this result belongs
    // to.
    QObject::connect(watcher, &QFutureWatcherBase::finished, view, [view, watcher, ticket] {
        watcher->deleteLater();
        view->finishBind(watcher->result(), ticket);
    });
    // The lambda captures the database pointer, query, params, plan and flag by value, so the
    // worker does not touch the caller's locals.
    watcher->setFuture(QtConcurrent::run(BackgroundWorkers(), [database, sql, params, plan, cancel] {
        return LoadGridRows(*database, sql, params, plan, cancel.get());
    }));
}

QString GridKeyValue(const GridView* view)
{
    return view ? view->focusedKey() : QStringLiteral("0");
}

QString GridLayoutFile(const GridView* view)
{
    return DataPath(QStringLiteral("Grid/") + view->objectName() + QStringLiteral(".ini"));
}

bool WriteGridLayouts(const QList<GridView*>& views, QString* error)
{
    layoutFolder();
    for (GridView* view : views) {
        if (!view)
            continue;
        // QSaveFile writes to a temporary file and replaces the layout file only on commit, so a
        // failed write keeps the old file.
        QSaveFile file(GridLayoutFile(view));
        if (!file.open(QIODevice::WriteOnly) || file.write(view->layoutText().toUtf8()) < 0 ||
            !file.commit()) {
            if (error)
                *error = file.fileName() + QStringLiteral("\r\n") + file.errorString();
            return false;
        }
    }
    return true;
}

bool ReadGridLayouts(const QList<GridView*>& views, QString* error)
{
    layoutFolder();
    bool allRead = true;
    for (GridView* view : views) {
        if (!view)
            continue;
        QFile file(GridLayoutFile(view));
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly)) {
            // Only the first unreadable file's name and reason are kept in error.
            if (allRead && error)
                *error = file.fileName() + QStringLiteral("\r\n") + file.errorString();
            allRead = false;
            continue;
        }
        // A file over 1 MiB is skipped unread and does not count as a failure.
        if (file.size() > kMaxLayoutBytes)
            continue;
        view->applyLayoutText(QString::fromUtf8(file.readAll()));
    }
    return allRead;
}
