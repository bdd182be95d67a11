#pragma once

#include <QString>

namespace report {

/// A field a template can print, as a designer lists it: the data set it
/// belongs to, its name and what it holds. An entry without a field name
/// describes the data set itself.
struct DataFieldInfo
{
    QString dataSet;
    QString field;
    QString description;
    bool picture = false; ///< holds an image file (a picture object shows it)
};

} // namespace report
