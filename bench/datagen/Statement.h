#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace DataGen {

/// A prepared statement on SQLite's own interface. Qt's SQL layer spends
/// most of a bulk insert on its value wrappers; millions of rows go several
/// times faster this way.
class Statement
{
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_statement != nullptr; }
    QString errorText() const { return m_error; }

    /// Parameters count from 1. A null QString binds as "" (the text
    /// columns are NOT NULL).
    void text(int index, const QString& value);
    void integer(int index, qint64 value);
    void null(int index);
    /// Runs the statement and readies it for the next row.
    bool run();

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    QString m_error;
};

} // namespace DataGen
