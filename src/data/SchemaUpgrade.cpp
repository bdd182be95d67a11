#include "data/SchemaUpgrade.h"

#include "data/Backup.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/SqlDialect.h"
#include "data/SqlHelpers.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>

namespace {

// Version 2: receipts can be voided and taken back; a log keeps every
// deletion, void and print; a receipt's lines are found in their order.
QList<Schema::StepStatement> voidsAndLog(Db::Backend backend)
{
    const QString text = QStringLiteral(" text not null default ''");
    QList<Schema::StepStatement> out;
    for (const char* column : {"Status", "VoidReason", "VoidBy"})
        out << Schema::StepStatement{
            QStringLiteral("alter table tb_ReceiptMain add column %1%2").arg(QLatin1String(column), text),
            {}};
    out << Schema::StepStatement{QStringLiteral("alter table tb_ReceiptMain add column VoidTime text"), {}};
    out << Schema::StepStatement{
        QStringLiteral(
            "create table tb_ReceiptLog (Id %1, LogTime text not null, Who%2, Action text not null, "
            "ReceiptNO %3 not null, ReceiptDate text, StudentName%2, Total numeric, Reason%2, "
            "Template%2, Printer%2, Copies integer not null default 0)")
            .arg(SqlDialect::KeyColumnType(backend), text, SqlDialect::NoCaseTextType(backend)),
        {}};
    out << Schema::StepStatement{
        QStringLiteral("create index ix_ReceiptLog_ReceiptNO on tb_ReceiptLog (ReceiptNO)"), {}};
    out << Schema::StepStatement{
        QStringLiteral("create index ix_ReceiptLog_ActionDate on tb_ReceiptLog (Action, ReceiptDate)"), {}};
    for (const QString& sql : SqlDialect::ProtectRowsStatements(backend, QStringLiteral("tb_ReceiptLog"),
                                                                QStringLiteral("日志记录不能修改或删除")))
        out << Schema::StepStatement{sql, {}};
    // The lines' index by receipt and position serves every lookup the one
    // by receipt alone served; it takes the place the old one frees.
    out << Schema::StepStatement{QStringLiteral("drop index if exists ix_ReceiptDetail_ReceiptNO"), {}};
    out << Schema::StepStatement{
        QStringLiteral("create index ix_ReceiptDetail_Lines on tb_ReceiptDetail (ReceiptNO, %1)")
            .arg(SqlDialect::IndexColumn()),
        QStringLiteral("tb_ReceiptDetail")};
    return out;
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// SQLite calls back after this many of its instructions while a statement
// runs; building an index takes about one call per 1000 rows of its table.
constexpr int kInstructionsPerTick = 10000;
constexpr double kTicksPerThousandRows = 1.0;

/// The share of the work done, for the progress shown: each statement
/// weighs one, and a statement that reads a table through as many more as
/// the table has thousands of rows.
struct Ticker
{
    const UpgradeProgress* progress = nullptr;
    QString stage;
    double done = 0;
    double total = 1;
    double current = 0; ///< the running statement's weight
    double ticks = 0;   ///< callbacks during the running statement
    int shown = -1;

    void report(double within)
    {
        const int percent = std::clamp(int(100.0 * (done + within) / total), 0, 99);
        if (percent != shown && *progress) {
            shown = percent;
            (*progress)(percent, stage);
        }
    }
};

int onTick(void* arg)
{
    auto* t = static_cast<Ticker*>(arg);
    t->ticks += 1;
    // An estimate may fall short: the statement never shows as finished early.
    t->report(std::min(t->current * 0.98, t->ticks / kTicksPerThousandRows));
    return 0;
}

double rowsInThousands(QSqlDatabase db, const QString& table)
{
    if (table.isEmpty() || !SqlDialect::IsIdentifier(table))
        return 0;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select count(*) from ") + table) || !query.next())
        return 0;
    return query.value(0).toDouble() / 1000.0;
}

Db::Backend backendOf(const QSqlDatabase& db)
{
    return Db::ServerHandle(db) ? Db::Backend::Postgres : Db::Backend::Sqlite;
}

/// Runs the steps after @p from inside the caller's transaction on @p db.
bool runStepsInTransaction(QSqlDatabase db, int from, const UpgradeProgress& progress, QString* error)
{
    const QList<Schema::UpgradeStep> all = Schema::UpgradeSteps(backendOf(db));
    QList<const Schema::UpgradeStep*> steps;
    for (const Schema::UpgradeStep& step : all) {
        if (step.version > from)
            steps << &step;
    }
    QList<double> weights;
    Ticker ticker;
    ticker.progress = &progress;
    ticker.total = 0;
    for (const Schema::UpgradeStep* step : std::as_const(steps)) {
        for (const Schema::StepStatement& statement : step->statements) {
            weights << 1.0 + rowsInThousands(db, statement.table);
            ticker.total += weights.last();
        }
    }
    ticker.total = std::max(ticker.total, 1.0);
    sqlite3* handle = Db::NativeHandle(db);
    if (handle)
        sqlite3_progress_handler(handle, kInstructionsPerTick, onTick, &ticker);
    bool ok = true;
    int w = 0;
    {
        QSqlQuery query(db);
        for (const Schema::UpgradeStep* step : std::as_const(steps)) {
            ticker.stage = QStringLiteral("升级到第 %1 版：%2").arg(step->version).arg(step->description);
            for (const Schema::StepStatement& statement : step->statements) {
                ticker.current = weights.at(w++);
                ticker.ticks = 0;
                ticker.report(0);
                // Run as it stands: a server's function body is no place for placeholders.
                ok = query.exec(statement.sql);
                if (!ok) {
                    fail(error, query.lastError().text());
                    break;
                }
                ticker.done += ticker.current;
            }
            ok = ok && Schema::WriteVersion(db, step->version, error);
            if (!ok)
                break;
        }
    }
    if (handle)
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    return ok;
}

/// Runs the steps after @p from in one transaction on @p db.
bool runSteps(QSqlDatabase db, int from, const UpgradeProgress& progress, QString* error)
{
    TransactionGuard tx(db);
    if (!tx.isActive())
        return fail(error, tx.errorText());
    if (!runStepsInTransaction(db, from, progress, error))
        return false;
    if (!tx.commit())
        return fail(error, tx.errorText());
    if (progress)
        progress(100, QStringLiteral("升级完成"));
    return true;
}

bool readVersion(const QString& path, int* version, QString* error)
{
    if (!QFileInfo(path).isFile())
        return fail(error, QStringLiteral("数据库文件不存在: ") + path);
    Db::ScopedConnection connection(path);
    if (!connection.isOpen())
        return fail(error, connection.errorText());
    return Schema::ReadVersion(connection.database(), version, error);
}

UpgradeOutcome upgrade(const QString& path, const QString* backupFolder, const UpgradeProgress& progress)
{
    UpgradeOutcome out;
    if (!readVersion(path, &out.fromVersion, &out.error)) {
        out.result = UpgradeOutcome::Unreadable;
        return out;
    }
    if (out.fromVersion == Schema::kVersion) {
        out.result = UpgradeOutcome::Current;
        return out;
    }
    if (out.fromVersion > Schema::kVersion || out.fromVersion < 1) {
        out.result = UpgradeOutcome::Refused;
        out.error = out.fromVersion > Schema::kVersion
                        ? QStringLiteral("数据库版本 %1 比本程序新，请使用新版程序").arg(out.fromVersion)
                        : QStringLiteral("数据库版本 %1 无法识别").arg(out.fromVersion);
        return out;
    }
    if (backupFolder) {
        if (progress)
            progress(0, QStringLiteral("正在备份数据库……"));
        QString err;
        if (!MakeBackup(path, *backupFolder, QDateTime::currentDateTime(), &out.backupFile, &err)) {
            out.error = QStringLiteral("升级数据库前无法备份（%1），数据库没有改动。").arg(err);
            return out;
        }
    }
    Db::ScopedConnection connection(path);
    QString err = connection.errorText();
    if (!connection.isOpen() || !runSteps(connection.database(), out.fromVersion, progress, &err)) {
        out.error =
            QStringLiteral("数据库从第 %1 版升级失败，数据库没有改动：%2").arg(out.fromVersion).arg(err);
        return out;
    }
    out.result = UpgradeOutcome::Upgraded;
    return out;
}

} // namespace

namespace Schema {

QList<UpgradeStep> UpgradeSteps(Db::Backend backend)
{
    return {
        {2, QStringLiteral("收据作废、操作日志、明细索引"), voidsAndLog(backend)},
    };
}

QStringList StepStatements(Db::Backend backend, int from, int to)
{
    QStringList out;
    for (const UpgradeStep& step : UpgradeSteps(backend)) {
        if (step.version <= from || step.version > to)
            continue;
        for (const StepStatement& statement : step.statements)
            out << statement.sql;
    }
    return out;
}

bool RunUpgradeSteps(QSqlDatabase db, int from, const UpgradeProgress& progress, QString* error)
{
    return runStepsInTransaction(db, from, progress, error);
}

} // namespace Schema

UpgradeOutcome UpgradeDatabase(const QString& path, const QString& backupFolder,
                               const UpgradeProgress& progress)
{
    return upgrade(path, &backupFolder, progress);
}

UpgradeOutcome UpgradeCopy(const QString& path, const UpgradeProgress& progress)
{
    return upgrade(path, nullptr, progress);
}
