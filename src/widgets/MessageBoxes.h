#pragma once

/// Installs the presenters that show the program's message boxes and file
/// dialogs as real windows.
void InstallWidgetPresenters();
