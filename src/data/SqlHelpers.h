#pragma once

#include "data/Database.h"

#include <QByteArray>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

/// The free functions through which the program reaches its database.
///
/// Every value is a bound parameter: statements carry '?' (or ':name')
/// placeholders and the values travel beside them, so no text typed anywhere
/// can change what a statement does. The helpers are silent: they catch the
/// database's errors and return a neutral result (a failed query reads as no
/// rows), with the driver's message in @p error when the caller asks for it.
/// The window that called reports it.

using SqlParams = QVariantList;

/// True when the program's database answers within @p timeoutSeconds: the
/// file exists and is a readable SQLite database (a locked file waits that
/// long), or the server accepts the login. Never creates the file. The
/// reason of a failure (the server's own words) goes to @p reason.
bool TestConnection(int timeoutSeconds, QString* reason = nullptr);

/// True when the server at @p address accepts its login within its time-out;
/// false with the server's reason.
bool TestServerConnection(const Db::ServerAddress& address, QString* reason);

/// Runs a query on this thread's connection. On failure returns a query
/// that yields no rows, with the reason in @p error.
QSqlQuery GetQuery(const QString& sql, const SqlParams& params = {}, QString* error = nullptr);

/// The first column of every row, in row order.
QStringList QueryToStrings(const QString& sql, const SqlParams& params = {}, QString* error = nullptr);

/// True when the query returned at least one row.
bool SqlHasRows(const QString& sql, const SqlParams& params = {}, QString* error = nullptr);

/// True when a row of @p table has @p value in @p column; with @p ignoreCase
/// letter case does not count. Table and column must be plain identifiers
/// (anything else is refused with a reason in @p error). False with a
/// reason in @p error when the question could not be asked.
bool RecordExists(const QString& table, const QString& column, const QString& value, bool ignoreCase,
                  QString* error = nullptr);
bool RecordExistsNoCase(const QString& table, const QString& column, const QString& value,
                        QString* error = nullptr);
/// RecordExists on column "Name", without letter case.
bool NameExists(const QString& table, const QString& value, QString* error = nullptr);

/// Runs an insert, update or delete; true when at least one row was
/// affected. False with an empty @p error when the statement ran and touched
/// no row; with the driver's message when it could not run.
bool ExecSql(const QString& sql, const SqlParams& params = {}, QString* error = nullptr);

/// ExecSql with named parameters, one of which (@p blobName, written
/// ":Logo" in the SQL) receives @p blob as binary data; a null @p blob stores
/// null.
bool ExecSqlWithBlob(const QString& sql, const QString& blobName, const QByteArray* blob,
                     const QVariantMap& named = {}, QString* error = nullptr);

/// Prepares and runs @p sql on @p query with positional @p params (without
/// any, runs it as it stands); returns false with the driver's error in
/// @p error. For stores that report on
/// their own (inside transactions, worker threads).
bool RunStatement(QSqlQuery& query, const QString& sql, const SqlParams& params, QString* error);

/// Texts are bound as texts: a null QString (an empty field of a record)
/// becomes "" rather than SQL null. Other values pass unchanged.
QVariant BindableValue(const QVariant& value);

/// A column's text as the program shows it: null reads as "", whole numbers
/// without decimals, other numbers as the shortest exact text.
QString FieldText(const QVariant& value);
