#pragma once

/// Whether the receipt editor shows the quick-pick list of charge items. Set
/// from the setting ShowSgProduct when the main window is made; the charge
/// item window changes it.
bool QuickPickFlag();
void SetQuickPickFlag(bool on);
