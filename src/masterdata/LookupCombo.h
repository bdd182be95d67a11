#pragma once

#include <QString>

class QComboBox;

/// Fills @p box with the names of the lookup table @p table (one of the
/// eleven lists) in pinyin order, keeping the text the box shows
/// (BindComboBox1: the first name only for a box filled the first time while
/// empty); a failed read is reported ("BindComboBox1") and leaves the box's
/// list as it was.
void FillNameCombo(const QString& table, QComboBox* box);
