#pragma once

#include <QPointer>
#include <QWidget>

/// Windows opened from a menu are made on first use, owned by the window
/// that opened them, and kept: later uses show the same window with the
/// state it kept. @p slot holds the one instance of the run.
template <class Window> Window* ShowKeptWindow(QPointer<Window>& slot, QWidget* owner)
{
    if (!slot)
        slot = new Window(owner);
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}
