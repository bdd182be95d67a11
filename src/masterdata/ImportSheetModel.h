#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <functional>

/// The rows of a loaded worksheet as the import windows show them (the grid
/// `sg`): the sheet's first row is the heading, the others follow in columns
/// 1, 2, ... with their row number in the spreadsheet in column 0 ("行号",
/// from 2: the heading is row 1); every cell can be corrected before
/// importing. Rows the import would refuse (the row check says why) show red,
/// with the reason as their tip, and follow every correction.
class ImportSheetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    /// Says why a row would be refused ("" when it would not).
    using RowCheck = std::function<QString(const QStringList& row)>;
    void setRowCheck(RowCheck check) { m_check = std::move(check); }

    /// Replaces what is shown by @p rows (the first one becomes the heading).
    void setSheet(QList<QStringList> rows);
    bool isLoaded() const { return m_loaded; }
    /// The rows below the heading.
    int total() const { return int(m_rows.size()); }
    /// The rows below the heading that the row check finds at fault.
    int problemCount() const;
    /// The sheet's first row, shown as the heading.
    const QStringList& heading() const { return m_heading; }

    /// The rows to import, cells of columns 1, 2, ...: those below the
    /// heading, with @p withHeading the heading first. @p firstRow receives
    /// the spreadsheet's number of the first (1 for the heading).
    QList<QStringList> importRows(bool withHeading, int* firstRow) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString cell(const QStringList& row, int column) const;
    void checkRow(int row);

    QStringList m_heading;
    QList<QStringList> m_rows;
    QStringList m_problems; ///< per row below the heading: why it would be refused
    RowCheck m_check;
    int m_width = 0;
    bool m_loaded = false;
};
