#pragma once

#include <QStringList>

class QComboBox;

/// Drop-down box helpers. The rows come from the caller (a store read them):
/// no helper here reaches the database.

/// Replaces the entries of @p box with @p items and selects the first (none
/// when empty); returns the number of entries.
int BindComboBox1(QComboBox* box, const QStringList& items);

/// Selects the entry equal to @p text (case-sensitive); when none is equal
/// the first entry; an empty list leaves nothing selected.
void SetComboBoxItemIndex(QComboBox* box, const QString& text);
