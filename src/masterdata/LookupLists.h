#pragma once

class QWidget;
class TfrmBaseData;

/// Shows the window of lookup list @p index (0 to 10, the order of
/// Schema::LookupTables() and of the "基础资料" menu: schools … remarks).
/// Each window is created once, on first use, with @p owner as parent, and
/// shown again (modeless) on every later call. Returns nullptr for an index
/// outside the eleven.
TfrmBaseData* ShowLookupList(int index, QWidget* owner);
