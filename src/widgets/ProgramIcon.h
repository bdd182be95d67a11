#pragma once

#include <QIcon>

/// The program's icon (a receipt with a brush-pen tick) in all its sizes.
QIcon ProgramIcon();

/// Makes it the icon of every window of the application.
void InstallProgramIcon();
