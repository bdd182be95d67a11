#include "grid/GridHelpers.h"

#include "data/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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
    if (view)
        view->bind(sql, params, mode);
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
            if (allRead && error)
                *error = file.fileName() + QStringLiteral("\r\n") + file.errorString();
            allRead = false;
            continue;
        }
        if (file.size() > kMaxLayoutBytes)
            continue;
        view->applyLayoutText(QString::fromUtf8(file.readAll()));
    }
    return allRead;
}
