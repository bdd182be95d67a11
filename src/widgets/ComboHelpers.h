#pragma once

#include "data/SqlHelpers.h"

#include <QString>

class QComboBox;

/// Drop-down box helpers (interface side of the database helpers).

/// Fills @p box with @p column of every row of @p sql and selects the first
/// entry; returns the number of rows. On failure reports "BindComboBox1"
/// and leaves the box's list as it was.
int BindComboBox1(QComboBox* box, const QString& sql, const QString& column, const SqlParams& params = {});

/// The entries of @p column of @p table in ascending (pinyin) order.
void FillComboFromTable(const QString& table, const QString& column, QComboBox* box);
/// FillComboFromTable with column "Name".
void FillNameCombo(const QString& table, QComboBox* box);

/// Selects the entry equal to @p text (case-sensitive); when none is equal
/// the first entry; an empty list leaves nothing selected.
void SetComboBoxItemIndex(QComboBox* box, const QString& text);

/// Lists the files of @p folder whose last four characters equal
/// @p extension (case-sensitive; empty: every file), with that ending
/// removed when @p strip is set. A missing folder leaves the box empty.
void ListFilesToCombo(const QString& folder, QComboBox* box, bool strip, const QString& extension);
