/*
 * Refills drop-down boxes and selects their entries. Each box is marked with a dynamic property,
 * so its first filling behaves differently from later ones.
 */
#include "widgets/ComboHelpers.h"

#include <QComboBox>

namespace {

/// Set on a box once it was filled: a later filling is a refill.
const char* const kFilledProperty = "tqFilled";

} // namespace

int BindComboBox1(QComboBox* box, const QStringList& items)
{
    if (!box)
        return 0;
    const QString shown = box->currentText();
    const bool firstFilling = !box->property(kFilledProperty).toBool();
    box->setProperty(kFilledProperty, true);
    box->clear();
    box->addItems(items);
    if (shown.isEmpty()) {
        // Example: a cleared editable box that is refilled stays at -1, while its first filling,
        // or any pick-only box, selects entry 0.
        box->setCurrentIndex(firstFilling || !box->isEditable() ? (items.isEmpty() ? -1 : 0) : -1);
        return static_cast<int>(items.size());
    }
    // Example: a box showing "B" that is refilled with A and B selects index 1.
    const int index = box->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        box->setCurrentIndex(index);
    } else if (box->isEditable()) {
        box->setCurrentIndex(-1);
        box->setEditText(shown);
    } else {
        box->setCurrentIndex(items.isEmpty() ? -1 : 0);
    }
    return static_cast<int>(items.size());
}

void SetComboBoxItemIndex(QComboBox* box, const QString& text)
{
    if (!box)
        return;
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
    else
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}
