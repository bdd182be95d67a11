#pragma once

#include <QString>

/// Removes leading and trailing blanks and control characters (every
/// character up to U+0020), as the program trims what users type.
QString TrimBlanks(const QString& text);
