/*
 * Lays out QTableWidget grids from a list of columns and reads and writes their cells as plain
 * text, making a cell's item on its first write.
 */
#include "widgets/StringGrid.h"

#include <QHeaderView>
#include <QTableWidget>

void SetupStringGrid(QTableWidget* grid, const QList<StringGridColumn>& columns)
{
    grid->setColumnCount(static_cast<int>(columns.size()));
    QStringList headings;
    for (const StringGridColumn& c : columns)
        headings << c.heading;
    grid->setHorizontalHeaderLabels(headings);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setStretchLastSection(false);
    for (int i = 0; i < columns.size(); ++i) {
        // Any negative width hides the column; a width of zero or more is set as its width in
        // pixels.
        if (columns.at(i).width < 0)
            grid->setColumnHidden(i, true);
        else
            grid->setColumnWidth(i, columns.at(i).width);
    }
}

void SetGridCell(QTableWidget* grid, int row, int column, const QString& text, bool editable)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(text);
    // Every written cell is enabled and selectable, and only editable adds ItemIsEditable, so
    // writing again with false also takes editing away.
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    item->setFlags(editable ? flags | Qt::ItemIsEditable : flags);
}

QString GridCell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}
