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
void AddTaggedEntries(QMenu* menu, const QList<TaggedEntry>& entries, const std::function<void(int)>& onClick);
