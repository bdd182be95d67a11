#pragma once

#include "data/Roles.h"

#include <QString>

class DataGrid;
class QMenu;
class QPushButton;
class QWidget;

/// What the student and charge item windows share: their two modes, the
/// grid's pop-up menu and the way a deletion is asked for.

/// The buttons that follow the mode. In edit mode (a row was double-clicked)
/// "取消修改", "修改" and "删除" are enabled and "增加" is not; in normal
/// mode "取消修改" and "修改" are disabled, "删除" and "增加" enabled.
struct EditButtons
{
    QPushButton* cancel = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* add = nullptr;
    void setEditMode(bool on) const;
};

/// The grid's pop-up menu named @p name: "展开节点" (tag 1), "收拢节点"
/// (2), a separator, "保存显示格式" (3, mniSaveCxGridStyle) and "恢复显示
/// 格式" (4, mniRestoreCxGridStyle), acting on @p grid.
QMenu* CreateGridPopupMenu(const QString& name, DataGrid* grid, QWidget* owner);

/// The role check, then the question; true when the deletion may go ahead.
/// @p all asks the question for deleting every row.
bool ConfirmDeletion(Right right, bool all);

/// Shows a modeless window and brings it to the front.
void ShowModeless(QWidget* window);

/// Reports a database error of @p method when there is one (an empty
/// @p error means the statement touched no row: the caller's failure text
/// says so).
void ReportStoreError(const QString& method, const QString& error);
