#include "widgets/ProgramIcon.h"

#include <QApplication>

// The pictures are compiled into the static UI library; its resource has to
// be registered by name before first use.
static void registerIcons()
{
    static const bool once = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(once);
}

QIcon ProgramIcon()
{
    registerIcons();
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/tallyquill-%1.png").arg(size), QSize(size, size));
    return icon;
}

void InstallProgramIcon()
{
    QApplication::setWindowIcon(ProgramIcon());
}

QPixmap ProgramBanner()
{
    registerIcons();
    // The picture of twice the size only for screens that dense: reading a
    // picture costs by its pixels, and this one is read on the way to the
    // first window.
    if (qApp->devicePixelRatio() > 1.0) {
        QPixmap dense(QStringLiteral(":/icons/login-banner@2x.png"));
        dense.setDevicePixelRatio(2.0);
        return dense;
    }
    return QPixmap(QStringLiteral(":/icons/login-banner.png"));
}
