/*
 * Opens a target with the desktop's default program, unless a test has installed an opener, which
 * then receives the target instead.
 */
#include "core/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
void (*g_opener)(const QString&) = nullptr;
}

void SetShellOpener(void (*opener)(const QString& target))
{
    g_opener = opener;
}

void OpenWithShell(const QString& target)
{
    if (g_opener) {
        g_opener(target);
        return;
    }
    // An existing path becomes an absolute local-file URL; any other text is read as a typed
    // address, and an invalid result opens nothing.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath())
                                               : QUrl::fromUserInput(target);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}
