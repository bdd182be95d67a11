/*
 * Reads and writes the visible text of a line edit or a combo box; any other widget reads as empty
 * and is left unchanged.
 */
#include "widgets/WidgetText.h"

#include <QComboBox>
#include <QLineEdit>

QString WidgetText(const QWidget* field)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(field))
        return edit->text();
    if (const auto* box = qobject_cast<const QComboBox*>(field))
        return box->currentText();
    return QString();
}

void SetWidgetText(QWidget* field, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        edit->setText(text);
    } else if (auto* box = qobject_cast<QComboBox*>(field)) {
        // On a box that is not editable, a text missing from its list makes findText return -1,
        // which clears the selection.
        if (box->isEditable())
            box->setEditText(text);
        else
            box->setCurrentIndex(box->findText(text));
    }
}
