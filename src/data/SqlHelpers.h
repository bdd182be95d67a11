#pragma once

#include <QByteArray>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

/// The free functions through which the program reaches its database.
///
/// Every value is a bound parameter: statements carry '?' (or ':name')
/// placeholders and the values travel beside them, so no text typed anywhere
/// can change what a statement does. Each function catches the database's
/// errors, reports them with ShowMethodError naming itself, and returns a
/// neutral result: a failed query reads as no rows.

using SqlParams = QVariantList;

/// A description of the database in use ("SQLite;Data Source=<file>").
QString GetConnectionString();

/// True when the database file exists and is a readable SQLite database,
/// decided within @p timeoutSeconds (a locked file waits that long). Shows
/// nothing and never creates the file.
bool TestConnection(int timeoutSeconds);

/// Runs a query on this thread's connection. On failure reports
/// "GetQuery" and returns a query that yields no rows.
QSqlQuery GetQuery(const QString& sql, const SqlParams& params = {});

/// The first column of every row, in row order.
QStringList QueryToStrings(const QString& sql, const SqlParams& params = {});

/// True when the query returned at least one row.
bool SqlHasRows(const QString& sql, const SqlParams& params = {});

/// True when a row of @p table has @p value in @p column; with @p ignoreCase
/// letter case does not count. Table and column must be plain identifiers.
bool RecordExists(const QString& table, const QString& column, const QString& value, bool ignoreCase);
bool RecordExistsNoCase(const QString& table, const QString& column, const QString& value);
/// RecordExists on column "Name", without letter case.
bool NameExists(const QString& table, const QString& value);

/// Runs an insert, update or delete; true when at least one row was affected.
/// Reports "ExecSql" on failure.
bool ExecSql(const QString& sql, const SqlParams& params = {});
/// The same as ExecSql, named after what the caller does.
bool ExecInsert(const QString& sql, const SqlParams& params = {});
bool ExecUpdate(const QString& sql, const SqlParams& params = {});
bool ExecDelete(const QString& sql, const SqlParams& params = {});

/// ExecSql with named parameters, one of which (@p blobName, written
/// ":Logo" in the SQL) receives @p blob as binary data; a null @p blob stores
/// null.
bool ExecSqlWithBlob(const QString& sql, const QString& blobName, const QByteArray* blob,
                     const QVariantMap& named = {});

/// Prepares and runs @p sql on @p query with positional @p params; returns
/// false with the driver's error in @p error. For stores that report on
/// their own (inside transactions, worker threads).
bool RunStatement(QSqlQuery& query, const QString& sql, const SqlParams& params, QString* error);

/// Texts are bound as texts: a null QString (an empty field of a record)
/// becomes "" rather than SQL null. Other values pass unchanged.
QVariant BindableValue(const QVariant& value);

/// A column's text as the program shows it: null reads as "", whole numbers
/// without decimals, other numbers as the shortest exact text.
QString FieldText(const QVariant& value);
