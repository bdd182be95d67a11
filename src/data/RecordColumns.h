#pragma once

#include "data/Records.h"

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

/// Each table's columns are declared once, as the record field that carries
/// them; statements and the mapping between rows and records are built from
/// that declaration and bind by name, so a column can never land in another
/// column's place.

template <class Record>
struct RecordColumn
{
    QString name;               ///< the column, exactly as in the table
    QString Record::*field;     ///< the record field that carries it
};

template <class Record>
using RecordColumns = QList<RecordColumn<Record>>;

/// The columns of a record type that a table stores, without its key.
const RecordColumns<TStudent>& StudentColumns();
const RecordColumns<TProduct>& ProductColumns();
const RecordColumns<TUser>& UserColumns();
const RecordColumns<TBaseData>& BaseDataColumns();
/// The header columns a receipt stores of its own (the student columns of
/// tb_ReceiptMain are StudentColumns()).
const RecordColumns<TReceiptMain>& ReceiptMainColumns();
const RecordColumns<TReceiptDetail>& ReceiptDetailColumns();

/// The columns of @p columns named in @p names, in the order of @p names
/// (a name not declared is left out).
template <class Record>
RecordColumns<Record> ColumnsNamed(const RecordColumns<Record>& columns, const QStringList& names)
{
    RecordColumns<Record> out;
    for (const QString& name : names) {
        for (const auto& c : columns) {
            if (c.name == name)
                out << c;
        }
    }
    return out;
}

namespace RecordSql {

/// The column names, in declaration order.
template <class Record>
QStringList Names(const RecordColumns<Record>& columns)
{
    QStringList out;
    for (const auto& c : columns)
        out << c.name;
    return out;
}

/// "col1, col2, …" with the reserved name index quoted.
QString ColumnList(const QStringList& names);
/// "insert into table (a, b) values (:a, :b)".
QString Insert(const QString& table, const QStringList& names);
/// "update table set a = :a, b = :b where key = :key".
QString Update(const QString& table, const QStringList& names, const QString& key);
/// "insert into table (a, b) values (?, ?), (?, ?) …", a group of '?' for
/// each of @p rows rows: the values are bound in order, row after row.
QString InsertInOrder(const QString& table, const QStringList& names, int rows = 1);
/// "update table set a = ?, b = ? where key = ?": the values in order, the
/// key's last.
QString UpdateInOrder(const QString& table, const QStringList& names, const QString& key);
/// "select a, b from table".
QString Select(const QString& table, const QStringList& names);
/// The placeholder that carries a column: ":" + name.
QString Placeholder(const QString& name);

/// Binds every declared field of @p record to its ":column" placeholder.
template <class Record>
void Bind(QSqlQuery& query, const RecordColumns<Record>& columns, const Record& record)
{
    for (const auto& c : columns) {
        // An empty field is stored as "" (the columns are not null), never as SQL null.
        const QString& value = record.*(c.field);
        query.bindValue(Placeholder(c.name), value.isNull() ? QStringLiteral("") : value);
    }
}

/// The declared fields of @p record as texts, in declaration order.
template <class Record> QStringList Values(const RecordColumns<Record>& columns, const Record& record)
{
    QStringList out;
    out.reserve(columns.size());
    for (const auto& c : columns)
        out << record.*(c.field);
    return out;
}

/// A record whose declared fields are @p values, in declaration order
/// (missing ones stay empty).
template <class Record> Record FromValues(const RecordColumns<Record>& columns, const QStringList& values)
{
    Record record{};
    for (int i = 0; i < columns.size(); ++i)
        record.*(columns.at(i).field) = values.value(i);
    return record;
}

/// Fills the declared fields from the current row of @p query by column
/// name; columns the query did not select leave their fields untouched.
QString FieldTextAt(const QSqlQuery& query, int index);
template <class Record>
void Read(const QSqlQuery& query, const RecordColumns<Record>& columns, Record* record)
{
    const QSqlRecord row = query.record();
    for (const auto& c : columns) {
        const int i = row.indexOf(c.name);
        if (i >= 0)
            record->*(c.field) = FieldTextAt(query, i);
    }
}

} // namespace RecordSql
