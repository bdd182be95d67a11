#pragma once

#include "report/DataFields.h"

#include <QTreeWidget>

namespace designer {

/// The data a template can print: every field of each data set with its
/// description. A field dragged onto a band becomes a text bound to it (a
/// picture for the settings' pictures); a double click asks to insert it.
class FieldTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit FieldTree(const QList<report::DataFieldInfo>& fields, QWidget* parent = nullptr);

    /// The field of an item: its data set and name; empty for a data set.
    report::DataFieldInfo fieldOf(const QTreeWidgetItem* item) const;

signals:
    void fieldChosen(const report::DataFieldInfo& field);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
};

} // namespace designer
