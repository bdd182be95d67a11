#include "WidgetTestSupport.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

QString SaveScreenshot(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("TQ_SHOT_DIR");
    if (dir.isEmpty() || !window)
        return QString();
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    return window->grab().save(path) ? path : QString();
}
