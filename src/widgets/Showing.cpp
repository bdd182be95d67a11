/*
 * The dynamic property "tqShown" marks the window, so only the first call for it returns true.
 */
#include "widgets/Showing.h"

#include <QVariant>
#include <QWidget>

bool TakeFirstShowing(QWidget* window)
{
    if (!window || window->property("tqShown").toBool())
        return false;
    window->setProperty("tqShown", true);
    return true;
}
