#pragma once

#include <QString>
#include <QWidget>

/// Saves a picture of the window as <name>.png in the folder named by the
/// environment variable TQ_SHOT_DIR, so a developer can look at what a test
/// drove; does nothing when the variable is unset. Returns the file written.
QString SaveScreenshot(QWidget* window, const QString& name);

#include <QObject>

/// The child of @p parent named @p name; stops the test program when there
/// is none, so a renamed control fails loudly instead of crashing later.
template <typename T>
T* Child(const QObject* parent, const char* name)
{
    T* c = parent->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("missing control %s", name);
    return c;
}
