#include "data/TextRows.h"

#include "data/Database.h"
#include "data/ServerQuery.h"

#include <libpq-fe.h>

#include <QSqlDriver>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

int BindSqliteValue(sqlite3_stmt* statement, int index, const QVariant& raw)
{
    const QVariant value = BindableValue(raw);
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    default: {
        const QString text = value.toString();
        return sqlite3_bind_text16(statement, index, text.utf16(), static_cast<int>(text.size() * 2),
                                   SQLITE_TRANSIENT);
    }
    }
}

namespace {

/// Finalizes the statement on every way out.
struct Statement
{
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

/// Hashes and compares UTF-8 keys without copying them for a lookup.
struct TextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

/// One string per distinct UTF-8 text of a column.
using SharedTexts = std::unordered_map<std::string, QString, TextHash, std::equal_to<>>;

/// The text of one column of the current row; @p shared, when given, keeps
/// one string per distinct text.
QString columnText(sqlite3_stmt* statement, int column, SharedTexts* shared)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int bytes = sqlite3_column_bytes(statement, column);
    if (!text || bytes <= 0)
        return QString();
    if (!shared)
        return QString::fromUtf8(text, bytes);
    const std::string_view key(text, static_cast<size_t>(bytes));
    const auto found = shared->find(key);
    if (found != shared->end())
        return found->second;
    return shared->emplace(std::string(key), QString::fromUtf8(text, bytes)).first->second;
}

/// One string per distinct text of a column, for a server's result.
using SharedServerTexts = std::unordered_map<std::string_view, QString>;

bool readServerRows(pg_conn* server, const QString& sql, const SqlParams& params, int columns,
                    const std::function<void(const QString* values)>& row, QString* error,
                    quint64 repeatingColumns)
{
    const ServerResult result(server, sql, params);
    if (!result.ok()) {
        *error = result.errorText();
        return false;
    }
    const int available = qMin(columns, result.columns());
    std::vector<bool> numeric(size_t(columns), false);
    for (int i = 0; i < available; ++i)
        numeric[size_t(i)] = result.isNumeric(i);
    QVarLengthArray<QString, 16> values(columns);
    std::vector<SharedServerTexts> shared(static_cast<size_t>(columns));
    const int rows = result.rows();
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < available; ++i) {
            const char* text = PQgetvalue(result.get(), r, i);
            const int size = PQgetlength(result.get(), r, i);
            if (size <= 0 || PQgetisnull(result.get(), r, i)) {
                values[i] = QString();
            } else if (numeric[size_t(i)]) {
                values[i] = NumberText(text, size);
            } else if (i < 64 && (repeatingColumns >> i) & 1) {
                // The result keeps its texts until it goes: they are the keys.
                const std::string_view key(text, size_t(size));
                auto found = shared[size_t(i)].find(key);
                if (found == shared[size_t(i)].end())
                    found = shared[size_t(i)].emplace(key, QString::fromUtf8(text, size)).first;
                values[i] = found->second;
            } else {
                values[i] = QString::fromUtf8(text, size);
            }
        }
        row(values.constData());
    }
    return true;
}

} // namespace

bool ReadTextRows(const QSqlDatabase& connection, const QString& sql, const SqlParams& params, int columns,
                  const std::function<void(const QString* values)>& row, QString* error,
                  quint64 repeatingColumns)
{
    if (pg_conn* server = Db::ServerHandle(connection))
        return readServerRows(server, sql, params, columns, row, error, repeatingColumns);
    sqlite3* db = Db::NativeHandle(connection);
    if (!db) {
        *error = QStringLiteral("无法打开数据库");
        return false;
    }
    Statement statement;
    int rc =
        sqlite3_prepare16_v2(db, sql.utf16(), static_cast<int>(sql.size() * 2), &statement.handle, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < params.size(); ++i)
        rc = BindSqliteValue(statement.handle, i + 1, params[i]);
    if (rc != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    QVarLengthArray<QString, 16> values(columns);
    std::vector<SharedTexts> shared(static_cast<size_t>(columns));
    while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            const bool repeating = i < 64 && (repeatingColumns >> i) & 1;
            values[i] = columnText(statement.handle, i, repeating ? &shared[i] : nullptr);
        }
        row(values.constData());
    }
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    return true;
}
