#pragma once

#include <QStringList>

class QComboBox;

/// Drop-down box helpers. The rows come from the caller (a store read them):
/// no helper here reaches the database.

/// Replaces the entries of @p box with @p items; returns the number of
/// entries. Every list the program fills into a box goes through here, so a
/// list read again never changes what the user sees in the box:
/// - a box showing a text keeps it: the same entry is selected when it is
///   still listed, otherwise an editable box keeps the text as typed (a
///   pick-only box then selects its first entry);
/// - a box showing nothing selects the first entry the first time it is
///   filled (none for an empty list) and stays empty afterwards, so a form
///   the user cleared stays clear.
int BindComboBox1(QComboBox* box, const QStringList& items);

/// Selects the entry equal to @p text (case-sensitive); when none is equal
/// the first entry; an empty list leaves nothing selected.
void SetComboBoxItemIndex(QComboBox* box, const QString& text);
