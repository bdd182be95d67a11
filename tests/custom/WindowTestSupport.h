#pragma once

#include <QWidget>

/// The control named @p name inside @p w; a missing control ends the test
/// program, since every later step would fail for the same reason.
template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("missing control %s", name);
    return c;
}
