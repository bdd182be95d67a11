#pragma once

#include <QPointer>
#include <QWidget>

/// Windows opened from a menu are made on first use, owned by the window
/// that opened them, and kept: later uses show the same window with the
/// state it kept.

/// The window kept in @p slot, created as a window of @p owner when missing.
template <class Window> Window* KeptWindow(QPointer<Window>& slot, QWidget* owner)
{
    if (!slot)
        slot = new Window(owner);
    return slot;
}

/// KeptWindow(), shown modeless and brought to the front.
template <class Window> Window* ShowKeptWindow(QPointer<Window>& slot, QWidget* owner)
{
    Window* window = KeptWindow(slot, owner);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
