#pragma once

#include <QString>

/// A grid view whose column captions the interface texts may replace.
class TranslatableColumns
{
public:
    virtual ~TranslatableColumns() = default;
    virtual int translatableColumnCount() const = 0;
    virtual QString columnCaption(int column) const = 0;
    virtual void setColumnCaption(int column, const QString& caption) = 0;
};
