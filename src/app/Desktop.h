#pragma once

#include <QString>

/// Desktop integration of the main window's commands.

/// The machine's first non-loopback IPv4 address as text ("" when none).
QString LocalIpAddress();

/// Writes a launcher "<title> V2018" for the running program into the user's
/// desktop folder (a .desktop file here), replacing one that is there.
/// Reports nothing; returns false when it could not be written.
bool CreateDesktopShortcut();

/// The file CreateDesktopShortcut writes.
QString DesktopShortcutPath();

/// Starts the desktop's calculator without waiting; false when none is found.
bool StartCalculator();
