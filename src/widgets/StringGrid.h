#pragma once

#include <QList>
#include <QString>

class QTableWidget;

/// String grids (QTableWidget) laid out as the program's windows list
/// their rows: one heading row, fixed columns, a hidden key column.

struct StringGridColumn
{
    QString heading;
    int width; ///< pixels; a negative width hides the column
};

/// Writes the headings and widths and hides the row numbers; columns stay
/// resizable by the user.
void SetupStringGrid(QTableWidget* grid, const QList<StringGridColumn>& columns);

/// Puts @p text into a cell, making the cell item when missing; @p editable
/// decides whether the user may edit it.
void SetGridCell(QTableWidget* grid, int row, int column, const QString& text, bool editable = false);

/// The text of a cell; "" for a cell without an item.
QString GridCell(const QTableWidget* grid, int row, int column);
