#pragma once

#include <QString>
#include <QStringList>

/// A grid view whose column captions the interface texts may replace.
class TranslatableColumns
{
public:
    virtual ~TranslatableColumns() = default;
    virtual int translatableColumnCount() const = 0;
    virtual QString columnCaption(int column) const = 0;
    virtual void setColumnCaption(int column, const QString& caption) = 0;

    /// The captions the last pass of the interface texts started from and
    /// the ones it gave; kept by that pass so that a later one starts from
    /// the same captions.
    QStringList translationOriginals;
    QStringList translationApplied;
};
