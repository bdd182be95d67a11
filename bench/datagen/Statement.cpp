/*
 * Wraps one prepared SQLite statement so the generator can bind values and run it repeatedly. The
 * constructor prepares the SQL, text, integer and null bind parameters by 1-based index, and run
 * executes and resets it. A failed prepare or run leaves SQLite's message behind for the caller.
 */
#include "Statement.h"

#include <QSqlDatabase>
#include <QVariant>

#include <sqlite3.h>

namespace DataGen {

Statement::Statement(sqlite3* db, const QString& sql) : m_db(db)
{
    // QString holds UTF-16, so the length passed is the character count times 2 bytes.
    if (sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * 2), &m_statement, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(db));
        m_statement = nullptr;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

void Statement::text(int index, const QString& value)
{
    // The file stores UTF-8: converting here is cheaper than SQLite's own
    // conversion of UTF-16.
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed when
    // this method returns.
    sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::integer(int index, qint64 value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

void Statement::null(int index)
{
    sqlite3_bind_null(m_statement, index);
}

bool Statement::run()
{
    const int result = sqlite3_step(m_statement);
    // The reset makes the statement ready to run again. Bindings survive a reset, so callers
    // rebind only what changes.
    sqlite3_reset(m_statement);
    if (result == SQLITE_DONE)
        return true;
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

} // namespace DataGen
