#pragma once

#include <QString>
#include <QWidget>

/// Saves a picture of the window as <name>.png in the folder named by the
/// environment variable TQ_SHOT_DIR, so a developer can look at what a test
/// drove; does nothing when the variable is unset. Returns the file written.
QString SaveScreenshot(QWidget* window, const QString& name);

/// The control named @p name in @p window; ends the test program when it is
/// missing, since every check after that would be meaningless.
template <typename T> T* Child(const QWidget* window, const char* name)
{
    T* control = window->findChild<T*>(QLatin1String(name));
    if (!control)
        qFatal("missing control %s", name);
    return control;
}
