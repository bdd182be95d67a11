#pragma once

#include <QString>

class QWidget;

/// Saves a picture of the window as <name>.png in the folder named by the
/// environment variable TQ_SHOT_DIR, so a developer can look at what a test
/// drove; does nothing when the variable is unset. Returns the file written.
QString SaveScreenshot(QWidget* window, const QString& name);
