#pragma once

#include <QString>

/// The program's title, used by the windows' captions and the desktop shortcut.
inline QString ProgramTitle()
{
    return QStringLiteral("Tallyquill");
}

/// The version text shown in the login caption; the shortcut uses its first
/// five characters ("V2018").
inline QString VersionText()
{
    return QStringLiteral("V2018.2");
}
