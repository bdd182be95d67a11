/*
 * Moves a local SQLite file's tb_ tables into a server database in one transaction. UploadFile
 * checks the file and its schema version and opens the file read-only. It then connects to the
 * server, lifts the statement time-out and starts the transaction before handing both connections
 * to Upload. Upload::run prepares and locks the server, refuses one holding receipts or log rows,
 * and clears its preset rows. It then counts the rows to copy, streams each table with COPY in
 * text format, and resets the id sequences. The transaction is committed only when every step
 * succeeds.
 */
#include "data/ServerUpload.h"

#include "data/DatabaseCopy.h"
#include "data/Schema.h"
#include "data/ServerDatabase.h"
#include "data/ServerQuery.h"
#include "data/SqlHelpers.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <libpq-fe.h>

namespace {

// Rows go to the server in blocks of about this many bytes.
constexpr qsizetype kChunkBytes = 256 * 1024;
// Progress is reported after every 2000 rows copied, as well as after counting and at the end of
// each table.
constexpr qint64 kProgressRows = 2000;

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

/// A server column: its name and what an empty text becomes there.
struct ServerColumn
{
    QString name;
    // An empty text in a numeric column becomes null, or 0 when the column is not nullable.
    bool numeric = false;
    bool nullable = true;
    // A bytea column gets its value as hex instead of as text.
    bool bytes = false;
};

/// The columns of @p table on the server, by their names in lower case.
bool serverColumns(QSqlDatabase db, const QString& table, QHash<QString, ServerColumn>* out, QString* error)
{
    QSqlQuery q(db);
    // The table name is lower-cased because information_schema lists unquoted names in lower case.
    // A table the server lacks gives an empty hash, not a failure.
    if (!RunStatement(
            q,
            QStringLiteral("select column_name, data_type, is_nullable from information_schema.columns "
                           "where table_schema = current_schema() and table_name = ?"),
            {table.toLower()}, error))
        return false;
    while (q.next()) {
        ServerColumn c;
        c.name = q.value(0).toString();
        c.numeric = q.value(1).toString() == QLatin1String("numeric");
        c.bytes = q.value(1).toString() == QLatin1String("bytea");
        c.nullable = q.value(2).toString() == QLatin1String("YES");
        out->insert(c.name.toLower(), c);
    }
    return true;
}

/// One value in COPY's text format.
void appendValue(QByteArray& line, const QVariant& value, const ServerColumn& column)
{
    if (value.isNull()) {
        line += "\\N";
        return;
    }
    if (column.bytes) {
        // The doubled backslash is unescaped by COPY, so the server reads bytea hex input.
        // Example: bytes 01 AB go as \\x01ab.
        line += "\\\\x" + value.toByteArray().toHex();
        return;
    }
    QString text = FieldText(value);
    if (column.numeric && text.trimmed().isEmpty()) {
        // SQLite lets a NUMERIC column hold "", which a server refuses.
        line += column.nullable ? QByteArrayLiteral("\\N") : QByteArrayLiteral("0");
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // Backslash, tab, newline and carriage return separate fields and rows in COPY's text format,
    // so each is escaped. Example: a<tab>b goes as a\tb.
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

class Upload
{
public:
    Upload(QSqlDatabase local, const Db::ServerDatabase& database, QSqlDatabase server,
           const UploadProgress& progress)
        : m_local(std::move(local)), m_database(database), m_server(std::move(server)), m_progress(progress)
    {
    }

    bool run(QString* error)
    {
        // The steps must run in this order: prepareServer fills m_tables and m_columns for the
        // later steps, and countRows sets m_total before any copying reports progress.
        return prepareServer(error) && countRows(error) && copyTables(error) && restartKeys(error);
    }

private:
    /// The server's tables exist, it holds no receipt, no desk writes
    /// meanwhile, and its preset rows are gone.
    bool prepareServer(QString* error)
    {
        int version = 0;
        if (!m_database.prepare(m_server, &version, error))
            return false;
        // A server whose tables are another version could not take these rows column for column.
        if (version != Schema::kVersion)
            return fail(error, QStringLiteral("服务器上的数据库版本为 %1，本程序的为 %2")
                                   .arg(version)
                                   .arg(Schema::kVersion));
        QSqlQuery q(m_server);
        // Desks that save meanwhile wait; a server prepares no LOCK statement.
        if (!q.exec(QStringLiteral("lock table tb_ReceiptMain in exclusive mode")))
            return fail(error, q.lastError().text());
        // Because of the lock taken above, no desk can add a receipt between this count and the
        // commit.
        if (!RunStatement(q, QStringLiteral("select count(*) from tb_ReceiptMain"), {}, error) || !q.next())
            return false;
        if (q.value(0).toLongLong() > 0)
            return fail(error, QStringLiteral("服务器上的数据库已有 %1 张收据，不能再上传本地数据。\n"
                                              "上传只用于还没有收据的数据库。")
                                   .arg(q.value(0).toLongLong()));
        // Each finish() releases the query's result before the query is reused.
        q.finish();
        // The log of deletions, voids and prints is kept for good: what a
        // server holds of it is neither replaced nor mixed with this desk's.
        if (!RunStatement(q, QStringLiteral("select count(*) from tb_ReceiptLog"), {}, error) || !q.next())
            return false;
        if (q.value(0).toLongLong() > 0)
            return fail(error, QStringLiteral("服务器上的数据库没有收据，但保存着 %1 条收据操作日志（删除、作废、"
                                              "打印的记录）。\n日志不能删除，也不能与本机的日志混在一起，"
                                              "所以不能上传到这个数据库。\n请在服务器上新建一个空的数据库，"
                                              "在【远程连接】中填写它的名字后再上传。")
                                   .arg(q.value(0).toLongLong()));
        q.finish();
        QSqlQuery tables(m_local);
        // The underscore is escaped so that LIKE matches it literally rather than as any
        // character.
        if (!RunStatement(
                tables,
                QStringLiteral("select name from sqlite_master where type = 'table' and name like 'tb\\_%' "
                               "escape '\\' order by name"),
                {}, error))
            return false;
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            QHash<QString, ServerColumn> columns;
            if (!serverColumns(m_server, table, &columns, error))
                return false;
            if (columns.isEmpty() || table.compare(QLatin1String("tb_Meta"), Qt::CaseInsensitive) == 0)
                continue; // a table of the file the server does not keep
            m_tables << table;
            m_columns.insert(table, columns);
            // The deletion runs inside the transaction, so the preset rows come back if the upload
            // fails.
            if (!RunStatement(q, QStringLiteral("delete from ") + table, {}, error))
                return false;
        }
        return true;
    }

    bool countRows(QString* error)
    {
        QSqlQuery q(m_local);
        for (const QString& table : std::as_const(m_tables)) {
            if (!RunStatement(q, QStringLiteral("select count(*) from ") + table, {}, error) || !q.next())
                return false;
            m_total += q.value(0).toLongLong();
        }
        report();
        return true;
    }

    bool copyTables(QString* error)
    {
        for (const QString& table : std::as_const(m_tables)) {
            if (!copyTable(table, error))
                return false;
        }
        return true;
    }

    bool copyTable(const QString& table, QString* error)
    {
        QSqlQuery rows(m_local);
        // Forward-only reading keeps QtSql from caching every row of a large table.
        rows.setForwardOnly(true);
        if (!RunStatement(rows, QStringLiteral("select * from ") + table, {}, error))
            return false;
        const QSqlRecord record = rows.record();
        const QHash<QString, ServerColumn>& known = m_columns.value(table);
        QList<int> sources;
        QList<ServerColumn> targets;
        QStringList names;
        // Local columns are matched to server columns by lower-case name. Columns the server lacks
        // are dropped, and server columns missing from the file get their defaults under COPY's
        // column list.
        for (int i = 0; i < record.count(); ++i) {
            const auto found = known.constFind(record.fieldName(i).toLower());
            if (found == known.cend())
                continue;
            sources << i;
            targets << *found;
            // index is a reserved word in PostgreSQL and must be quoted as a column name.
            names << (found->name == QLatin1String("index") ? QStringLiteral("\"index\"") : found->name);
        }
        pg_conn* pg = ServerConnectionHandle(m_server);
        const ServerResult start(
            pg, QStringLiteral("copy %1 (%2) from stdin").arg(table, names.join(QStringLiteral(", "))), {});
        // A started COPY reports PGRES_COPY_IN, which ServerResult counts as not ok; only other
        // statuses are failures.
        if (!start.ok() && PQresultStatus(start.get()) != PGRES_COPY_IN)
            return fail(error, table + QStringLiteral(": ") + start.errorText());
        QByteArray chunk;
        bool sent = true;
        while (sent && rows.next()) {
            for (int c = 0; c < sources.size(); ++c) {
                if (c > 0)
                    chunk += '\t';
                appendValue(chunk, rows.value(sources[c]), targets[c]);
            }
            chunk += '\n';
            // Rows are gathered and sent once the buffer reaches kChunkBytes. A failed send stops
            // reading further rows.
            if (chunk.size() >= kChunkBytes) {
                sent = PQputCopyData(pg, chunk.constData(), int(chunk.size())) == 1;
                chunk.clear();
            }
            if (++m_done % kProgressRows == 0)
                report();
        }
        if (sent && !chunk.isEmpty())
            sent = PQputCopyData(pg, chunk.constData(), int(chunk.size())) == 1;
        // Ending with an error message makes the server abandon the COPY; a null message ends it
        // normally.
        PQputCopyEnd(pg, sent ? nullptr : "upload stopped");
        bool ok = sent;
        // Results are read until libpq returns none, so that the connection is free for later
        // statements. The last failing result's message wins.
        while (PGresult* result = PQgetResult(pg)) {
            if (PQresultStatus(result) != PGRES_COMMAND_OK) {
                ok = false;
                if (error)
                    *error = table + QStringLiteral(": ") +
                             QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            }
            PQclear(result);
        }
        // When no result carried a message, as after a failed send, the connection's last error is
        // used.
        if (!ok && error && error->isEmpty())
            *error = table + QStringLiteral(": ") + ServerErrorText(pg);
        report();
        return ok;
    }

    /// New rows go on from the highest key copied.
    bool restartKeys(QString* error)
    {
        QSqlQuery q(m_server);
        for (const QString& table : std::as_const(m_tables)) {
            // With false as the third argument, the next nextval returns the value given. Example:
            // a largest id of 41 makes the next id 42, and an empty table starts at 1.
            const QString sql = QStringLiteral("select setval(pg_get_serial_sequence('%1', 'id'), "
                                               "(select coalesce(max(id), 0) from %1) + 1, false)")
                                    .arg(table.toLower());
            if (!q.exec(sql))
                return fail(error, table + QStringLiteral(": ") + q.lastError().text());
        }
        return true;
    }

    void report()
    {
        if (m_progress)
            m_progress(m_done, m_total);
    }

    QSqlDatabase m_local;
    // This is a reference, so the ServerDatabase must outlive the Upload.
    const Db::ServerDatabase& m_database;
    QSqlDatabase m_server;
    UploadProgress m_progress;
    QStringList m_tables;
    // The server columns of each copied table, keyed by table name and then by lower-case column
    // name.
    QHash<QString, QHash<QString, ServerColumn>> m_columns;
    qint64 m_total = 0;
    qint64 m_done = 0;
};

} // namespace

bool UploadFile(const QString& databaseFile, const Db::ServerDatabase& server, const UploadProgress& progress,
                QString* error)
{
    QString err;
    // The file must pass the full check before anything on the server is touched.
    if (!CheckDatabaseFile(databaseFile, DatabaseCheck::TallyquillFull, &err))
        return fail(error, QStringLiteral("本地数据库不能上传：") + err);
    Db::ConnectionOptions readOnly;
    // The file is opened read-only, so the upload never changes it.
    readOnly.readOnly = true;
    const Db::DatabasePtr file = Db::LocalFile(databaseFile);
    Db::ScopedConnection local(*file, readOnly);
    if (!local.isOpen())
        return fail(error, local.errorText());
    int version = 0;
    if (!file->readVersion(local.database(), &version, &err))
        return fail(error, err);
    // Only a file at this program's schema version matches the server's tables column for column.
    if (version != Schema::kVersion)
        return fail(error, QStringLiteral("本地数据库的版本为 %1，请先用本程序打开一次再上传").arg(version));
    Db::ScopedConnection remote(server);
    if (!remote.isOpen())
        return fail(error, QStringLiteral("无法连接服务器：") + remote.errorText());
    // Copying a large file takes its time: no statement time-out here.
    QSqlQuery untimed(remote.database());
    // The setting holds for this session, and its outcome is not checked.
    untimed.exec(QStringLiteral("set statement_timeout = 0"));
    untimed.finish();
    // Everything from here on runs in this one transaction; an early return leaves it uncommitted.
    TransactionGuard tx(remote.database());
    if (!tx.isActive())
        return fail(error, tx.errorText());
    Upload upload(local.database(), server, remote.database(), progress);
    if (!upload.run(&err))
        return fail(error, err);
    if (!tx.commit())
        return fail(error, tx.errorText());
    return true;
}
