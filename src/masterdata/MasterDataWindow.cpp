/*
 * Gives the student and charge item windows their shared pieces: button states that follow the
 * edit mode, the grid's layout menu, a deletion gate that checks the current user's right before
 * asking, and error reporting that stays silent on an empty error.
 */
#include "masterdata/MasterDataWindow.h"

#include "grid/DataGrid.h"
#include "widgets/MessageBoxes.h"
#include "widgets/RightCheck.h"

#include <QMenu>
#include <QPushButton>

void EditButtons::setEditMode(bool on) const
{
    cancel->setEnabled(on);
    edit->setEnabled(on);
    // Delete stays enabled in both modes; only add and the two edit buttons swap.
    remove->setEnabled(true);
    add->setEnabled(!on);
}

QMenu* CreateGridPopupMenu(const QString& name, DataGrid* grid, QWidget* owner)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(name);
    const auto add = [menu](const char* objectName, const char* caption, int tag,
                            const std::function<void()>& action) {
        QAction* item = menu->addAction(QString::fromUtf8(caption));
        item->setObjectName(QString::fromLatin1(objectName));
        item->setProperty("tag", tag);
        // The entry's tag is stored as a property; connecting with the menu as context ends the
        // action when the menu is destroyed.
        QObject::connect(item, &QAction::triggered, menu, action);
    };
    add("mniExpand", "展开节点", 1, [grid] { grid->expandAll(); });
    add("mniCollapse", "收拢节点", 2, [grid] { grid->collapseAll(); });
    menu->addSeparator();
    add("mniSaveCxGridStyle", "保存显示格式", 3, [grid] { SaveGridLayout(grid); });
    add("mniRestoreCxGridStyle", "恢复显示格式", 4, [grid] { RestoreGridLayout(grid); });
    grid->setRowMenu(menu);
    return menu;
}

bool ConfirmDeletion(Right right, bool all)
{
    if (!CheckRight(CurrentUser, right))
        return false;
    return ShowConfirm(all ? ConfirmDeleteAllText() : ConfirmDeleteOneText());
}

void ReportStoreError(const QString& method, const QString& error)
{
    if (!error.isEmpty())
        ShowMethodError(method, error);
}

void ShowModeless(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
