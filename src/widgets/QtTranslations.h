#pragma once

/// Qt's own texts (the buttons of message boxes, the labels of file dialogs,
/// the context menus of edits) in Simplified Chinese, like the program's.
/// Loads Qt's zh_CN catalogues (Debian: qt6-translations-l10n) into the
/// application; false when they are not installed, and Qt speaks English.
bool InstallQtTranslations();
