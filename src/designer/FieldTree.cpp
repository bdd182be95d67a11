/*
 * Shows the fields a template can print as a two-level tree of data set nodes over field items,
 * and makes the field items the source of double clicks and drags. Each field item keeps its name
 * and picture flag in two custom roles. fieldOf rebuilds a DataFieldInfo from an item, its
 * parent's text and these roles, and both the double-click handler and mimeData go through it.
 */
#include "designer/FieldTree.h"

#include "designer/ObjectFactory.h"

#include <QHeaderView>
#include <QMimeData>

namespace designer {

using report::DataFieldInfo;

namespace {

// Roles on column 0 of a field item; PictureRole holds the bool that fieldOf reads back.
constexpr int FieldRole = Qt::UserRole;
constexpr int PictureRole = Qt::UserRole + 1;

} // namespace

FieldTree::FieldTree(const QList<DataFieldInfo>& fields, QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("tvFields"));
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("字段"), QStringLiteral("说明")});
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setRootIsDecorated(true);
    QHash<QString, QTreeWidgetItem*> sets;
    for (const DataFieldInfo& f : fields) {
        QTreeWidgetItem*& set = sets[f.dataSet];
        if (!set) {
            set = new QTreeWidgetItem(this, {f.dataSet});
            // Data set nodes are enabled only, neither selectable nor draggable, so a drag can
            // start only from a field.
            set->setFlags(Qt::ItemIsEnabled);
            set->setExpanded(true);
        }
        if (f.field.isEmpty()) {
            set->setText(1, f.description);
            continue;
        }
        auto* item = new QTreeWidgetItem(set, {f.field, f.description});
        item->setData(0, FieldRole, f.field);
        item->setData(0, PictureRole, f.picture);
        item->setToolTip(0, QStringLiteral("[%1.\"%2\"]").arg(f.dataSet, f.field));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const DataFieldInfo f = fieldOf(item);
        if (!f.field.isEmpty())
            emit fieldChosen(f);
    });
}

DataFieldInfo FieldTree::fieldOf(const QTreeWidgetItem* item) const
{
    // Top-level items are data sets, so they and a null item give an empty info, which callers
    // take as nothing chosen.
    if (!item || !item->parent())
        return {};
    return {item->parent()->text(0), item->data(0, FieldRole).toString(), item->text(1),
            item->data(0, PictureRole).toBool()};
}

QStringList FieldTree::mimeTypes() const
{
    return {FieldMimeType};
}

QMimeData* FieldTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    // Only the first item counts; for a data set no mime data is made.
    const DataFieldInfo f = fieldOf(items.value(0));
    if (f.field.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    // The payload is three UTF-8 lines: data set, field, and 1 or 0 for picture. For example, d
    // with Total and no picture gives "d\nTotal\n0". The plain-text copy gives text targets the
    // bracket expression.
    data->setData(FieldMimeType,
                  QStringLiteral("%1\n%2\n%3").arg(f.dataSet, f.field, f.picture ? "1" : "0").toUtf8());
    data->setText(QStringLiteral("[%1.\"%2\"]").arg(f.dataSet, f.field));
    return data;
}

} // namespace designer
