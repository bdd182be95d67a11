#pragma once

#include <QIcon>
#include <QPixmap>

/// The program's icon (a receipt with a brush-pen tick) in all its sizes.
QIcon ProgramIcon();

/// Makes it the icon of every window of the application.
void InstallProgramIcon();

/// The picture at the top of the login window: the program's name and
/// "收据管理系统" on a blue band, 400 × 179 (800 × 358 pixels on a screen
/// of twice the density).
QPixmap ProgramBanner();
