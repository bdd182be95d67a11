/*
 * Fills pop-up menus from tables of tagged entries, and each click hands its entry's tag to one
 * shared callback.
 */
#include "widgets/TaggedMenu.h"

#include <QMenu>

void AddTaggedEntries(QMenu* menu, const QList<TaggedEntry>& entries, const std::function<void(int)>& onClick)
{
    for (const TaggedEntry& e : entries) {
        // A null name marks a separator, and that entry's caption and tag are ignored.
        if (!e.name) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(e.caption));
        action->setObjectName(QString::fromLatin1(e.name));
        action->setProperty("tag", e.tag);
        const int tag = e.tag;
        // The tag and callback are copied into the lambda, so the entry list need not outlive the
        // menu, and the menu as context ends the connection when it is destroyed.
        QObject::connect(action, &QAction::triggered, menu, [onClick, tag] { onClick(tag); });
    }
}

QList<TaggedEntry> GridLayoutEntries()
{
    return {{"mniExpand", "展开节点", int(GridPopupTag::Expand)},
            {"mniCollapse", "收拢节点", int(GridPopupTag::Collapse)},
            {nullptr, nullptr, 0},
            {"mniSaveCxGridStyle", "保存显示格式", int(GridPopupTag::SaveLayout)},
            {"mniRestoreCxGridStyle", "恢复显示格式", int(GridPopupTag::RestoreLayout)}};
}
