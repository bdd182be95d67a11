/*
 * A table model for a loaded worksheet. It keeps the heading, the rows below it and one problem
 * text per row. setSheet resets everything and checks every row. setData writes one cell and
 * re-checks only its row. data paints rows with a problem red and gives the reason as the tip.
 * Column 0 holds the spreadsheet row number, so the sheet's cell columns are shifted right by one.
 */
#include "masterdata/ImportSheetModel.h"

#include <QColor>

#include <algorithm>

void ImportSheetModel::setSheet(QList<QStringList> rows)
{
    beginResetModel();
    m_loaded = true;
    // With no rows, both the heading and the row list are empty.
    m_heading = rows.isEmpty() ? QStringList() : rows.takeFirst();
    m_rows = std::move(rows);
    // The width is the longest row, the heading included, so ragged rows show every cell.
    m_width = int(m_heading.size());
    for (const QStringList& row : std::as_const(m_rows))
        m_width = std::max(m_width, int(row.size()));
    // One problem text per row, kept in step with m_rows by index.
    m_problems = QStringList(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r)
        checkRow(r);
    endResetModel();
}

void ImportSheetModel::checkRow(int row)
{
    // Without a row check the problems stay empty, so no row shows red.
    if (m_check && row >= 0 && row < m_problems.size())
        m_problems[row] = m_check(m_rows.at(row));
}

int ImportSheetModel::problemCount() const
{
    return int(std::count_if(m_problems.cbegin(), m_problems.cend(),
                             [](const QString& problem) { return !problem.isEmpty(); }));
}

QList<QStringList> ImportSheetModel::importRows(bool withHeading, int* firstRow) const
{
    *firstRow = withHeading && m_loaded ? 1 : 2;
    if (!withHeading || !m_loaded)
        return m_rows;
    QList<QStringList> out;
    out.reserve(m_rows.size() + 1);
    out << m_heading;
    out << m_rows;
    return out;
}

int ImportSheetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImportSheetModel::columnCount(const QModelIndex& parent) const
{
    // The extra column is the row-number column.
    return parent.isValid() ? 0 : m_width + 1;
}

QString ImportSheetModel::cell(const QStringList& row, int column) const
{
    // Model column 1 reads row[0]. Columns past the row's end read as a null string.
    return column >= 1 && column <= row.size() ? row.at(column - 1) : QString();
}

QVariant ImportSheetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QString problem = m_problems.value(index.row());
    if (role == Qt::BackgroundRole)
        return problem.isEmpty() ? QVariant() : QVariant(QColor(255, 214, 214));
    if (role == Qt::ToolTipRole)
        return problem.isEmpty() ? QVariant() : QVariant(QStringLiteral("不会导入：") + problem);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (index.column() == 0)
        return index.row() + 2; // the spreadsheet's number: the heading is row 1
    return cell(m_rows.at(index.row()), index.column());
}

bool ImportSheetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() == 0 || role != Qt::EditRole)
        return false;
    QStringList& row = m_rows[index.row()];
    // A short row is padded so the edited column exists. For example, editing column 5 of a 2-cell
    // row pads it to 5 cells.
    while (row.size() < index.column())
        row << QString();
    row[index.column() - 1] = value.toString();
    const QString before = m_problems.value(index.row());
    checkRow(index.row());
    // When the problem changed, the whole row is refreshed for its colour and tip. Otherwise only
    // the edited cell is refreshed.
    if (m_problems.value(index.row()) != before)
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), m_width),
                         {Qt::DisplayRole, Qt::EditRole, Qt::BackgroundRole, Qt::ToolTipRole});
    else
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags ImportSheetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.column() == 0 ? base : base | Qt::ItemIsEditable;
}

QVariant ImportSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section + 2;
    if (section == 0)
        return m_loaded ? QVariant(QStringLiteral("行号")) : QVariant();
    return cell(m_heading, section);
}
