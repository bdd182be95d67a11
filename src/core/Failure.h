#pragma once

#include <QString>

/// Says why in @p error (when asked for) and answers false: the last step
/// of a function that reports failure as false with a reason.
inline bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}
