#pragma once

#include <QString>

class QWidget;

/// The text of an edit field or an editable drop-down box as the user sees it.
QString WidgetText(const QWidget* field);

/// Puts @p text into an edit field or an editable drop-down box; the box's
/// list is left as it is, also when the text is not one of its entries.
void SetWidgetText(QWidget* field, const QString& text);
