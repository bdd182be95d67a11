#include "widgets/ComboHelpers.h"

#include <QComboBox>

int BindComboBox1(QComboBox* box, const QStringList& items)
{
    if (!box)
        return 0;
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(items.isEmpty() ? -1 : 0);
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
