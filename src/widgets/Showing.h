#pragma once

class QWidget;

/// True the first time it is asked for a window, false ever after: pages
/// that live for the whole run set themselves up on their first showing
/// only, so switching tabs keeps what the user has typed and arranged.
bool TakeFirstShowing(QWidget* window);
