#pragma once

#include "data/SqlHelpers.h"
#include "grid/GridView.h"

#include <QList>
#include <QString>

/// The grid helpers shared by every window with a data grid.

/// Loads the rows of @p sql (values bound from @p params) from the
/// program's database into @p view (through Db::Current()'s reader of rows,
/// on a worker unless @p mode waits). In the background the view keeps its
/// rows until GridView::bound; a failure is reported as "BindCxGrid" and
/// the view keeps what it showed.
void BindCxGrid(GridView* view, const QString& sql, const SqlParams& params = {},
                BindMode mode = BindMode::Background);

/// The key field's value in the focused record as text; "0" when the view
/// shows no rows.
QString GridKeyValue(const GridView* view);

/// Data/Grid/<view name>.ini.
QString GridLayoutFile(const GridView* view);

/// Writes each view's layout to its file (the folder is made when missing).
/// Stops at the first file that cannot be written: false with the file and
/// the reason in @p error. (Windows call SaveGridLayout, which reports.)
bool WriteGridLayouts(const QList<GridView*>& views, QString* error);

/// Applies each view's layout file as far as it is valid; a missing file
/// leaves the view as designed. The folder is made when missing. A file
/// that cannot be read is passed over: false at the end with the first such
/// file and its reason in @p error. (Windows call RestoreGridLayout.)
bool ReadGridLayouts(const QList<GridView*>& views, QString* error);
