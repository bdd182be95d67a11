#pragma once

#include "core/TranslatableColumns.h"

#include <QList>
#include <QString>

class QWidget;

/// Replaces the window's fixed texts by the user's own from tb_Translate, row
/// by row in key order: the window caption, labels (also form-layout
/// captions), group boxes, buttons of every kind (push, tool and radio
/// buttons, check boxes), tab titles, menu entries of the menu bar and
/// pop-up menus, heading cells of string grids (QTableWidget), and the
/// column captions of the grid views passed. Whole texts compare exactly;
/// replacements are cumulative (A→B then B→C gives C). The status bar
/// shows the program's state, not fixed texts, and keeps its texts.
void ApplyTranslation(QWidget* window, const QList<TranslatableColumns*>& views = {});

/// Marks a page embedded in another window (the editor and list tabs) as
/// applying its own texts, so the host window's pass leaves its controls
/// alone and every text goes through the table once. Other top-level
/// windows owned by the host are always left to their own pass.
void MarkTranslationScope(QWidget* page);
