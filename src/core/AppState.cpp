/*
 * Keeps the quick-pick flag in one file-local boolean, on until set.
 */
#include "core/AppState.h"

namespace {
bool g_quickPick = true;
}

bool QuickPickFlag()
{
    return g_quickPick;
}

void SetQuickPickFlag(bool on)
{
    g_quickPick = on;
}
