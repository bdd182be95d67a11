#pragma once

#include <QList>

#include <functional>

class QMenu;

/// An entry of a pop-up menu whose clicks are told apart by a tag, as the
/// grid windows' menus are; a null name makes a separator.
struct TaggedEntry
{
    const char* name;    ///< object name of the action
    const char* caption; ///< UTF-8
    int tag;
};

/// Adds @p entries to @p menu; a click on one calls @p onClick with its tag
/// (also kept in the action's property "tag").
void AddTaggedEntries(QMenu* menu, const QList<TaggedEntry>& entries,
                      const std::function<void(int)>& onClick);

/// The tags of the entries of the grid windows' pop-up menus.
enum class GridPopupTag
{
    Expand = 1,          ///< "展开节点"
    Collapse = 2,        ///< "收拢节点"
    SaveLayout = 3,      ///< "保存显示格式"
    RestoreLayout = 4,   ///< "恢复显示格式"
    DeleteSelected = 5,  ///< "删除选中收据" (the receipt list)
    DeleteAll = 6,       ///< "删除全部收据" (the receipt list)
    Void = 7,            ///< "作废" (the receipt list)
    Unvoid = 8,          ///< "取消作废" (the receipt list)
    PrintLog = 9,        ///< "打印记录" (the receipt list)
    NumberRegister = 10, ///< "收据号登记" (the receipt list)
};

/// The entries every grid window's pop-up menu starts with: "展开节点",
/// "收拢节点", a separator, "保存显示格式" (mniSaveCxGridStyle) and
/// "恢复显示格式" (mniRestoreCxGridStyle).
QList<TaggedEntry> GridLayoutEntries();
