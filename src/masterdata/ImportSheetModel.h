#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

/// The rows of a loaded worksheet as the import windows show them (the grid
/// `sg`): the sheet's first row is the heading, the others are numbered in
/// column 0 ("行号") and follow in columns 1, 2, ...; every cell can be
/// corrected before importing.
class ImportSheetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    /// Replaces what is shown by @p rows (the first one becomes the heading).
    void setSheet(QList<QStringList> rows);
    bool isLoaded() const { return m_loaded; }
    /// The rows below the heading.
    int total() const { return int(m_rows.size()); }
    /// The sheet's first row, shown as the heading.
    const QStringList& heading() const { return m_heading; }

    /// The rows to import, cells of columns 1, 2, ...: those below the
    /// heading, with @p withHeading the heading first. @p firstRow receives
    /// the number of the first (0 for the heading).
    QList<QStringList> importRows(bool withHeading, int* firstRow) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString cell(const QStringList& row, int column) const;

    QStringList m_heading;
    QList<QStringList> m_rows;
    int m_width = 0;
    bool m_loaded = false;
};
