#pragma once

#include "grid/GridStore.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// One text per declared column of a record, in declaration order.
using RecordValues = QStringList;

/// What a kind of master data record is to the program (students, charge
/// items): its table, its columns, how the grid shows them, and when a new
/// record is the same as a stored one. The store below and the record
/// window work from it alone.
struct RecordDeclaration
{
    QString kind;        ///< "Student", "Product": names the operations in error reports
    QString table;       ///< the table, keyed by the integer column Id
    QStringList columns; ///< the stored columns, Id aside, in declaration order
    /// The grid's caption and width of each column, in the same order.
    QList<std::pair<QString, int>> grid;
    QString nameColumn; ///< the column that names a record to the user
    /// Whether a stored record is the same as @p values, the check "增加"
    /// makes; false with @p error when the check could not be made.
    bool (*exists)(const RecordValues& values, bool* exists, QString* error);

    /// The position of @p column in columns (-1 when not declared).
    int indexOf(const QString& column) const { return int(columns.indexOf(column)); }
};

/// The statement that finds a row of @p table equal in each of @p columns
/// to the values bound to their ":column" placeholders (each column compares
/// as its collation says).
QString SameRecordSql(const QString& table, const QStringList& columns);

/// Reads and writes the records of one declaration on this thread's
/// connection. Silent: each call returns false (or nothing) with the
/// database's reason in @p error, left empty when the statement ran but
/// touched no row (the row was gone, the table already empty).
class RecordStore
{
public:
    explicit RecordStore(const RecordDeclaration& record) : m_record(record) {}

    const RecordDeclaration& record() const { return m_record; }

    /// Sets @p exists when a row has @p values in each of @p columns.
    bool Matches(const QStringList& columns, const RecordValues& values, bool* exists,
                 QString* error = nullptr) const;
    /// Inserts @p values as given (nothing trimmed); the database gives the Id.
    bool Insert(const RecordValues& values, QString* error = nullptr) const;
    /// Writes @p values over the row whose Id is @p id.
    bool Update(const QString& id, const RecordValues& values, QString* error = nullptr) const;
    /// The record whose Id is @p id; nothing when there is none or on failure.
    std::optional<RecordValues> Load(const QString& id, QString* error = nullptr) const;
    bool Delete(const QString& id, QString* error = nullptr) const;
    /// Deletes every record; false when the table was empty.
    bool DeleteAll(QString* error = nullptr) const;

    /// The grid of the records: the hidden key Id, then the declared columns.
    QList<GridColumnSpec> GridColumns() const;
    /// The grid's statement: every record, in stored order.
    QString ListSql() const;

private:
    const RecordDeclaration& m_record;
};
