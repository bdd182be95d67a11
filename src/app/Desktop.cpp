#include "app/Desktop.h"

#include "core/AppInfo.h"
#include "data/ProgramFolder.h"
#include "widgets/ProgramIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

QString LocalIpAddress()
{
    // Read from the system directly: Qt's network module, which would do the
    // same, would be loaded (with the dozen libraries it brings) on every
    // start for this one line of the status bar.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return QString();
    QString address;
    for (const ifaddrs* it = list; it && address.isEmpty(); it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET)
            continue;
        const in_addr ip = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr;
        if ((ntohl(ip.s_addr) >> 24) == 127) // loopback, 127.0.0.0/8
            continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &ip, text, sizeof text))
            address = QString::fromLatin1(text);
    }
    freeifaddrs(list);
    return address;
}

QString DesktopShortcutPath()
{
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        desktop = QDir::homePath() + QStringLiteral("/Desktop");
    return desktop + QLatin1Char('/') + ProgramTitle() + QLatin1Char(' ') + VersionText().left(5) +
           QStringLiteral(".desktop");
}

namespace {
// Values of a .desktop file: Exec needs its argument quoted with '"', '`',
// '$' and '\' escaped; other keys take the text as it is.
QString quotedExec(const QString& path)
{
    QString escaped = path;
    for (const QChar c : {QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$')})
        escaped.replace(c, QStringLiteral("\\") + c);
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}
} // namespace

bool CreateDesktopShortcut()
{
    const QString path = DesktopShortcutPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString executable = QCoreApplication::applicationFilePath();
    // The launcher shows the program's own icon, kept as a file in the data
    // folder (launchers read icons from files or the icon theme).
    const QString icon = DataPath(QStringLiteral("tallyquill.png"));
    if (!QFileInfo::exists(icon))
        ProgramIcon().pixmap(256, 256).save(icon);
    const QString text =
        QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\nName=%1 %2\n"
                       "Comment=%1\nExec=%3\nPath=%4\nIcon=%5\n"
                       "Terminal=false\n")
            .arg(ProgramTitle(), VersionText().left(5), quotedExec(executable), ProgramFolder(), icon);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    if (!file.commit())
        return false;
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
    return true;
}

bool StartCalculator()
{
#ifdef Q_OS_WIN
    const QStringList candidates = {QStringLiteral("calc.exe")};
#else
    const QStringList candidates = {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                    QStringLiteral("mate-calc"),        QStringLiteral("galculator"),
                                    QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc")};
#endif
    for (const QString& name : candidates) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty())
            return QProcess::startDetached(program, {});
    }
    return false;
}
