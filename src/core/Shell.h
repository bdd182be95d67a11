#pragma once

#include <QString>

/// Opens a file, a folder or a web address with the desktop's default
/// program. Reports nothing when that fails.
void OpenWithShell(const QString& target);

/// A seam for tests: while set, OpenWithShell hands its target here instead
/// of starting a program.
void SetShellOpener(void (*opener)(const QString& target));
