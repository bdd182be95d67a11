/*
 * Loads the named lookup table through BaseDataStore and collects each row's Name in load order
 * for BindComboBox1. A failed read is reported and returns before the box is touched.
 */
#include "masterdata/LookupCombo.h"

#include "masterdata/BaseDataStore.h"
#include "widgets/ComboHelpers.h"
#include "widgets/MessageBoxes.h"

void FillNameCombo(const QString& table, QComboBox* box)
{
    QString error;
    const std::optional<QList<TBaseData>> rows = BaseDataStore(table).Load(&error);
    if (!rows) {
        ShowMethodError(QStringLiteral("BindComboBox1"), error);
        return;
    }
    QStringList names;
    names.reserve(rows->size());
    for (const TBaseData& row : *rows)
        names << row.Name;
    BindComboBox1(box, names);
}
