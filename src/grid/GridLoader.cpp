#include "grid/GridLoader.h"

#include "data/Database.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>

namespace {

sqlite3* nativeHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

bool bindParams(sqlite3_stmt* stmt, const SqlParams& params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
                   v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Bool) {
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        } else {
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// Numbers in a text column read as the rest of the program shows them:
// whole numbers without decimals, others as the shortest exact text.
void appendTextCell(GridColumnData& column, sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_NULL:
        column.appendNull();
        return;
    case SQLITE_INTEGER: {
        const QByteArray text = QByteArray::number(sqlite3_column_int64(stmt, i));
        column.appendText(text.constData(), int(text.size()));
        return;
    }
    case SQLITE_FLOAT: {
        char buffer[40];
        const int n = std::snprintf(buffer, sizeof buffer, "%.15g", sqlite3_column_double(stmt, i));
        column.appendText(buffer, n);
        return;
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        column.appendText(text, sqlite3_column_bytes(stmt, i));
        return;
    }
    }
}

void appendCell(GridColumnData& column, sqlite3_stmt* stmt, int i)
{
    if (i < 0) {
        column.appendNull();
        return;
    }
    const int type = sqlite3_column_type(stmt, i);
    if (column.kind() == GridDataKind::Text) {
        appendTextCell(column, stmt, i);
        return;
    }
    if (type == SQLITE_NULL) {
        column.appendNull();
        return;
    }
    const bool isText = type == SQLITE_TEXT || type == SQLITE_BLOB;
    const QByteArrayView text =
        isText ? QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                sqlite3_column_bytes(stmt, i))
               : QByteArrayView();
    switch (column.kind()) {
    case GridDataKind::Money: {
        std::optional<qint64> fen;
        if (type == SQLITE_INTEGER)
            fen = sqlite3_column_int64(stmt, i) * 100;
        else if (type == SQLITE_FLOAT)
            fen = FenFromDouble(sqlite3_column_double(stmt, i));
        else
            fen = ParseFen(text);
        fen ? column.appendInteger(*fen) : column.appendNull();
        return;
    }
    case GridDataKind::Integer: {
        bool ok = true;
        const qint64 v = type == SQLITE_FLOAT ? qint64(std::llround(sqlite3_column_double(stmt, i)))
                         : isText             ? text.trimmed().toLongLong(&ok)
                                              : sqlite3_column_int64(stmt, i);
        ok ? column.appendInteger(v) : column.appendNull();
        return;
    }
    default: {
        bool ok = true;
        const double v = isText ? text.trimmed().toDouble(&ok) : sqlite3_column_double(stmt, i);
        ok ? column.appendNumber(v) : column.appendNull();
        return;
    }
    }
}

QString stepAll(sqlite3* db, sqlite3_stmt* stmt, GridStore& store, const std::atomic<bool>* cancel)
{
    const int resultColumns = sqlite3_column_count(stmt);
    std::vector<int> source(size_t(store.columnCount()), -1);
    for (int c = 0; c < store.columnCount(); ++c) {
        for (int i = 0; i < resultColumns; ++i) {
            if (store.field(c).compare(QString::fromUtf8(sqlite3_column_name(stmt, i)),
                                       Qt::CaseInsensitive) == 0) {
                source[size_t(c)] = i;
                break;
            }
        }
    }
    int rc = SQLITE_ROW;
    for (int row = 0; (rc = sqlite3_step(stmt)) == SQLITE_ROW; ++row) {
        if (cancel && (row & 4095) == 0 && cancel->load())
            return QStringLiteral("cancelled");
        for (int c = 0; c < store.columnCount(); ++c)
            appendCell(store.column(c), stmt, source[size_t(c)]);
        store.rowAppended();
    }
    return rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

// The rows are read through SQLite's own interface: a million rows pass
// through QSqlQuery's QVariants in seconds, through the C interface in a
// fraction of that. Values are still bound parameters.
GridLoadResult LoadGridRows(const QString& databaseFile, const QString& sql, const SqlParams& params,
                            const QList<GridColumnSpec>& columns, const QList<int>& rankColumns,
                            const std::atomic<bool>* cancel)
{
    GridLoadResult result;
    Db::ScopedConnection::Options options;
    options.readOnly = true;
    Db::ScopedConnection connection(databaseFile, options);
    if (!connection.isOpen()) {
        result.error = connection.errorText();
        return result;
    }
    sqlite3* db = nativeHandle(connection.database());
    if (!db) {
        result.error = QStringLiteral("不是 SQLite 数据库连接");
        return result;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
        result.error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        return result;
    }
    auto store = std::make_shared<GridStore>(columns);
    QString error;
    if (!bindParams(stmt, params))
        error = QString::fromUtf8(sqlite3_errmsg(db));
    else
        error = stepAll(db, stmt, *store, cancel);
    sqlite3_finalize(stmt);
    if (!error.isEmpty()) {
        result.error = error;
        return result;
    }
    store->finish();
    for (int column : rankColumns) {
        if (column >= 0 && column < store->columnCount())
            store->column(column).ranks();
    }
    result.store = std::move(store);
    return result;
}
