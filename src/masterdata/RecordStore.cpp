/*
 * Turns a RecordDeclaration into prepared SQL on the Db connection. Each public call first routes
 * its error pointer through sink, then prepares, binds by placeholder and runs its statement
 * through run. Writes go through write, which counts a statement that changed no row as a failure
 * with an empty error. Values are bound by declared position, and Load reads them back in that
 * order.
 */
#include "masterdata/RecordStore.h"

#include "data/Database.h"
#include "data/RecordColumns.h"
#include "data/SqlHelpers.h"

#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace {

const QString kKey = QStringLiteral("Id");

// Redirects a null error pointer to the caller's local and clears the text, so helpers can always
// write it and an empty result still means no database error.
QString& sink(QString*& error, QString& ignored)
{
    if (!error)
        error = &ignored;
    error->clear();
    return *error;
}

/// Prepares @p sql, lets @p bind fill its placeholders and runs it.
bool run(QSqlQuery& query, const QString& sql, const std::function<void(QSqlQuery&)>& bind, QString* error)
{
    if (!query.prepare(sql)) {
        *error = query.lastError().text();
        return false;
    }
    bind(query);
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

/// Runs a write; false (with an empty error) when it touched no row.
bool write(const QString& sql, const std::function<void(QSqlQuery&)>& bind, QString* error)
{
    QSqlQuery query(Db::Connection());
    // Zero affected rows makes the write false while the error stays empty, as when deleting an Id
    // that is already gone.
    return run(query, sql, bind, error) && query.numRowsAffected() > 0;
}

QString keyCondition()
{
    return QStringLiteral(" where ") + kKey + QStringLiteral(" = ") + RecordSql::Placeholder(kKey);
}

void bindKey(QSqlQuery& query, const QString& id)
{
    query.bindValue(RecordSql::Placeholder(kKey), BindableValue(id));
}

void bindValues(QSqlQuery& query, const QStringList& columns, const RecordValues& values)
{
    for (int i = 0; i < columns.size(); ++i)
        query.bindValue(RecordSql::Placeholder(columns.at(i)), BindableValue(values.value(i)));
}

} // namespace

QString SameRecordSql(const QString& table, const QStringList& columns)
{
    QStringList terms;
    for (const QString& column : columns)
        terms << column + QStringLiteral(" = ") + RecordSql::Placeholder(column);
    // Columns Name and Code give select 1 from the table where Name = (its placeholder) and Code =
    // (its placeholder) limit 1; a single row answers the question.
    return QStringLiteral("select 1 from %1 where %2 limit 1")
        .arg(table, terms.join(QStringLiteral(" and ")));
}

bool RecordStore::Matches(const QStringList& columns, const RecordValues& values, bool* exists,
                          QString* error) const
{
    QString ignored;
    sink(error, ignored);
    QSqlQuery query(Db::Connection());
    query.setForwardOnly(true);
    const bool ran = run(
        query, SameRecordSql(m_record.table, columns),
        [&](QSqlQuery& q) {
            for (const QString& column : columns)
                q.bindValue(RecordSql::Placeholder(column),
                            BindableValue(values.value(m_record.indexOf(column))));
        },
        error);
    if (ran)
        *exists = query.next();
    return ran;
}

bool RecordStore::Insert(const RecordValues& values, QString* error) const
{
    QString ignored;
    sink(error, ignored);
    return write(
        RecordSql::Insert(m_record.table, m_record.columns),
        [&](QSqlQuery& q) { bindValues(q, m_record.columns, values); }, error);
}

bool RecordStore::Update(const QString& id, const RecordValues& values, QString* error) const
{
    QString ignored;
    sink(error, ignored);
    return write(
        RecordSql::Update(m_record.table, m_record.columns, kKey),
        [&](QSqlQuery& q) {
            bindValues(q, m_record.columns, values);
            bindKey(q, id);
        },
        error);
}

std::optional<RecordValues> RecordStore::Load(const QString& id, QString* error) const
{
    QString ignored;
    sink(error, ignored);
    QSqlQuery query(Db::Connection());
    query.setForwardOnly(true);
    const QString sql = RecordSql::Select(m_record.table, m_record.columns) + keyCondition();
    // A statement that ran but found no row also returns nothing, with the error left empty.
    if (!run(
            query, sql, [&](QSqlQuery& q) { bindKey(q, id); }, error) ||
        !query.next())
        return std::nullopt;
    RecordValues values;
    for (int i = 0; i < m_record.columns.size(); ++i)
        values << RecordSql::FieldTextAt(query, i);
    return values;
}

bool RecordStore::Delete(const QString& id, QString* error) const
{
    QString ignored;
    sink(error, ignored);
    return write(
        QStringLiteral("delete from ") + m_record.table + keyCondition(),
        [&](QSqlQuery& q) { bindKey(q, id); }, error);
}

bool RecordStore::DeleteAll(QString* error) const
{
    QString ignored;
    sink(error, ignored);
    return write(
        QStringLiteral("delete from ") + m_record.table, [](QSqlQuery&) {}, error);
}

QList<GridColumnSpec> RecordStore::GridColumns() const
{
    QList<GridColumnSpec> out;
    GridColumnSpec key;
    key.field = kKey;
    key.caption = kKey;
    // Id leads as a hidden column, so the grid holds its key without showing it.
    key.visible = false;
    out.append(key);
    for (int i = 0; i < m_record.columns.size(); ++i) {
        GridColumnSpec column;
        column.field = m_record.columns.at(i);
        // grid.value(i) gives an empty caption and width 0 for a column the grid list does not
        // cover.
        column.caption = m_record.grid.value(i).first;
        column.width = m_record.grid.value(i).second;
        out.append(column);
    }
    return out;
}

QString RecordStore::ListSql() const
{
    // Id is selected first, matching the order of GridColumns.
    return RecordSql::Select(m_record.table, QStringList{kKey} + m_record.columns);
}
