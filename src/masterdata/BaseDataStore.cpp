/*
 * Reads and writes one lookup table of ID and Name rows. The constructor accepts only a name from
 * Schema::LookupTables, and every public call starts with checkTable, so an unknown table fails
 * before any SQL. Reads run through RunStatement. Writes go through execute, which prepares the
 * statement, binds the row's columns and an optional numeric ID, and returns whether any row
 * changed. The error pointer may be null throughout.
 */
#include "masterdata/BaseDataStore.h"

#include "data/Database.h"
#include "data/RecordColumns.h"
#include "data/Schema.h"
#include "data/SqlDialect.h"
#include "data/SqlHelpers.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The key column; its name also forms the ID placeholder in Update and Delete.
const QString kBaseDataKey = QStringLiteral("ID");

void setError(QString* error, const QString& text)
{
    // Callers that need no text pass a null pointer.
    if (error)
        *error = text;
}

} // namespace

BaseDataStore::BaseDataStore(const QString& table)
{
    // The name used is the fixed list's own text, never the caller's.
    for (const QString& known : Schema::LookupTables()) {
        // On no match m_table stays empty, which makes isValid false.
        if (known == table)
            m_table = known;
    }
}

bool BaseDataStore::checkTable(QString* error) const
{
    if (isValid())
        return true;
    setError(error, QStringLiteral("不是基础资料表"));
    return false;
}

bool BaseDataStore::checkName(const QString& name, QString* error) const
{
    // Blank or all-space names are refused. The length limit counts the untrimmed text, so 256
    // characters are refused even if some are spaces.
    if (name.trimmed().isEmpty()) {
        setError(error, QStringLiteral("名称为空"));
        return false;
    }
    if (name.size() > kMaxNameLength) {
        setError(error, QStringLiteral("名称超过%1个字符").arg(kMaxNameLength));
        return false;
    }
    return true;
}

std::optional<QList<TBaseData>> BaseDataStore::Load(QString* error) const
{
    if (!checkTable(error))
        return std::nullopt;
    QSqlQuery query(Db::Connection());
    query.setForwardOnly(true);
    // Column 0 is the ID, followed by the BaseDataColumns names that RecordSql::Read fills into
    // the row.
    const QString sql =
        RecordSql::Select(m_table, QStringList{kBaseDataKey} + RecordSql::Names(BaseDataColumns())) +
        QStringLiteral(" order by ") + SqlDialect::PinyinOrder(QStringLiteral("Name"));
    if (!RunStatement(query, sql, {}, error))
        return std::nullopt;
    QList<TBaseData> rows;
    while (query.next()) {
        TBaseData row;
        row.Id = FieldText(query.value(0));
        RecordSql::Read(query, BaseDataColumns(), &row);
        rows.append(row);
    }
    return rows;
}

std::optional<QStringList> BaseDataStore::NamesInEntryOrder(QString* error) const
{
    if (!checkTable(error))
        return std::nullopt;
    QSqlQuery query(Db::Connection());
    query.setForwardOnly(true);
    // Ordered by ID rather than by pinyin.
    if (!RunStatement(query, QStringLiteral(" select Name from %1 order by ID").arg(m_table), {}, error))
        return std::nullopt;
    QStringList names;
    while (query.next())
        names << FieldText(query.value(0));
    return names;
}

std::optional<bool> BaseDataStore::NameExists(const QString& name, QString* error) const
{
    if (!checkTable(error))
        return std::nullopt;
    QString reason;
    const bool found = ::NameExists(m_table, name, &reason);
    // Any reason text counts as failure, whatever the found flag says.
    if (!reason.isEmpty()) {
        setError(error, reason);
        return std::nullopt;
    }
    return found;
}

bool BaseDataStore::execute(const QString& sql, const TBaseData* row, const QString& id, QString* error) const
{
    QSqlDatabase db = Db::Connection();
    if (!db.isOpen()) {
        // Falls back to a fixed text when the driver gives no error text.
        setError(error,
                 db.lastError().text().isEmpty() ? QStringLiteral("数据库未打开") : db.lastError().text());
        return false;
    }
    QSqlQuery query(db);
    if (!query.prepare(sql)) {
        setError(error, query.lastError().text());
        return false;
    }
    // Name columns are bound only for Insert and Update, which pass a row.
    if (row)
        RecordSql::Bind(query, BaseDataColumns(), *row);
    // A null id binds no key. An empty or non-numeric id is refused before the statement runs; for
    // example "abc" fails, and only its first 40 characters go into the message.
    if (!id.isNull()) {
        bool ok = false;
        const qlonglong key = id.trimmed().toLongLong(&ok);
        if (!ok) {
            setError(error, QStringLiteral("无效的记录编号: ") + id.left(40));
            return false;
        }
        query.bindValue(RecordSql::Placeholder(kBaseDataKey), key);
    }
    if (!query.exec()) {
        setError(error, query.lastError().text());
        return false;
    }
    // Success clears any stale text, so false with an empty error means no row was touched.
    setError(error, QString());
    return query.numRowsAffected() > 0;
}

bool BaseDataStore::Insert(const TBaseData& row, QString* error) const
{
    if (!checkTable(error) || !checkName(row.Name, error))
        return false;
    // A null id: no key is bound, and the row's Id is ignored.
    return execute(RecordSql::Insert(m_table, RecordSql::Names(BaseDataColumns())), &row, QString(), error);
}

bool BaseDataStore::Update(const TBaseData& row, QString* error) const
{
    if (!checkTable(error) || !checkName(row.Name, error))
        return false;
    return execute(RecordSql::Update(m_table, RecordSql::Names(BaseDataColumns()), kBaseDataKey), &row,
                   row.Id.isNull() ? QStringLiteral("") : row.Id, error);
}

bool BaseDataStore::Delete(const QString& id, QString* error) const
{
    if (!checkTable(error))
        return false;
    return execute(QStringLiteral("delete from %1 where %2 = %3")
                       .arg(m_table, kBaseDataKey, RecordSql::Placeholder(kBaseDataKey)),
                   nullptr, id.isNull() ? QStringLiteral("") : id, error);
}

bool BaseDataStore::DeleteAll(QString* error) const
{
    if (!checkTable(error))
        return false;
    // No key and no row, so every row of the table is deleted. An already empty table returns
    // false with no error.
    return execute(QStringLiteral("delete from %1").arg(m_table), nullptr, QString(), error);
}
