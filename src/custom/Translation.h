#pragma once

#include <QList>
#include <QString>

class QWidget;

/// A grid view whose column captions the interface texts may replace.
class TranslatableColumns
{
public:
    virtual ~TranslatableColumns() = default;
    virtual int translatableColumnCount() const = 0;
    virtual QString columnCaption(int column) const = 0;
    virtual void setColumnCaption(int column, const QString& caption) = 0;
};

/// Replaces the window's fixed texts by the user's own from tb_Translate, row
/// by row in key order: the window caption, labels (also form-layout
/// captions), group boxes, radio buttons, check boxes, menu entries of the
/// menu bar and pop-up menus, heading cells of string grids (QTableWidget),
/// and the column captions of the grid views passed. Whole texts compare
/// exactly; replacements are cumulative (A→B then B→C gives C). Push
/// buttons, tabs and the status bar keep their texts.
void ApplyTranslation(QWidget* window, const QList<TranslatableColumns*>& views = {});
