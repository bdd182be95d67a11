/*
 * Grants a right, or refuses it and shows the right's refusal text, when it has one, as an
 * information box.
 */
#include "widgets/RightCheck.h"

#include "widgets/MessageBoxes.h"

bool CheckRight(const TUser& user, Right right)
{
    if (HasRight(user, right))
        return true;
    const QString text = RefusalText(right);
    if (!text.isEmpty())
        ShowInfo(text);
    return false;
}
