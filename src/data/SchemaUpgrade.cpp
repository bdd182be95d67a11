#include "data/SchemaUpgrade.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "data/SqlDialect.h"
#include "data/SqlHelpers.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Version 2: receipts can be voided and taken back; a log keeps every
// deletion, void and print; a receipt's lines are found in their order.
QList<Schema::StepStatement> voidsAndLog(const Db::Dialect& dialect)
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
            .arg(dialect.keyType(), text, dialect.noCaseTextType()),
        {}};
    out << Schema::StepStatement{
        QStringLiteral("create index ix_ReceiptLog_ReceiptNO on tb_ReceiptLog (ReceiptNO)"), {}};
    out << Schema::StepStatement{
        QStringLiteral("create index ix_ReceiptLog_ActionDate on tb_ReceiptLog (Action, ReceiptDate)"), {}};
    for (const QString& sql : dialect.protectRowsStatements(QStringLiteral("tb_ReceiptLog"),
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

// Version 3: money paid back (refund slips with their lines, numbered from
// a scheme of their own) and the cashiers' daily closings.
QList<Schema::StepStatement> refundsAndClosings(const Db::Dialect& dialect)
{
    const QString key = dialect.keyType();
    const QString text = QStringLiteral(" text not null default ''");
    const QString nocase =
        QLatin1Char(' ') + dialect.noCaseTextType() + QStringLiteral(" not null default ''");
    const QString number = QLatin1Char(' ') + dialect.noCaseTextType() + QStringLiteral(" not null");
    const QString money = QStringLiteral(" numeric not null default 0");
    QList<Schema::StepStatement> out;
    const auto add = [&out](const QString& sql) { out << Schema::StepStatement{sql, {}}; };
    // A slip names the receipt it pays back and its student as they were;
    // its Status is its state (a refund slip, or void), as a receipt's is.
    add(QStringLiteral(
            "create table tb_RefundMain (Id %1, RefundNO%2, ReceiptNO%2, RefundDate text not null, "
            "School%3, Grade%3, StudentName%3, Paytype%4, Reason%4, Total%5, TotalBig%4, "
            "Creater%4, Status%4, VoidReason%4, VoidBy%4, VoidTime text, "
            "PrintTimes integer not null default 0, LastPrint text)")
            .arg(key, number, nocase, text, money));
    // A line pays back part of one line of the receipt, found by the
    // receipt's number and that line's index; a slip pays a line back once.
    add(QStringLiteral("create table tb_RefundDetail (Id %1, RefundNO%2, \"index\" integer not null, "
                       "ReceiptNO%2, LineIndex integer not null, Code%3, Name%3, ProUnit%3, Num numeric, "
                       "Price numeric, SubTotal%4)")
            .arg(key, number, text, money));
    add(QStringLiteral("create table tb_RefundNO (Id %1, PreCustom%2, PreDate integer not null default 1, "
                       "BeginNum%2)")
            .arg(key, text));
    add(QStringLiteral("insert into tb_RefundNO (PreCustom, PreDate, BeginNum) values ('TF', 1, '001')"));
    add(QStringLiteral("create unique index ux_RefundMain_RefundNO on tb_RefundMain (RefundNO)"));
    add(QStringLiteral("create index ix_RefundMain_ReceiptNO on tb_RefundMain (ReceiptNO)"));
    add(QStringLiteral("create index ix_RefundMain_RefundDate on tb_RefundMain (RefundDate)"));
    add(QStringLiteral("create unique index ux_RefundDetail_Lines on tb_RefundDetail (RefundNO, %1)")
            .arg(SqlDialect::IndexColumn()));
    add(QStringLiteral(
        "create unique index ux_RefundDetail_Original on tb_RefundDetail (RefundNO, LineIndex)"));
    add(QStringLiteral("create index ix_RefundDetail_Receipt on tb_RefundDetail (ReceiptNO, LineIndex)"));
    // A cashier's closing of a day: the slip's figures as printed, who
    // closed it and when, and whether it was opened again, by whom, when
    // and why; one closing in force per cashier and day (a day opened again
    // is closed by a new one). Its lines: per payment type the amount
    // expected, the amount counted and their difference.
    add(QStringLiteral("create table tb_DayClose (Id %1, CloseDay text not null, Cashier%2, Figures%3, "
                       "ClosedBy%3, ClosedTime text not null, Reopened integer not null default 0, "
                       "ReopenReason%3, ReopenedBy%3, ReopenedTime text)")
            .arg(key, nocase, text));
    add(QStringLiteral("create unique index ux_DayClose_InForce on tb_DayClose (CloseDay, Cashier) "
                       "where Reopened = 0"));
    add(QStringLiteral("create index ix_DayClose_Day on tb_DayClose (CloseDay)"));
    add(QStringLiteral("create table tb_DayCloseDetail (Id %1, CloseId integer not null, Paytype%2, "
                       "Expected%3, Counted%3, Difference%3)")
            .arg(key, nocase, money));
    add(QStringLiteral("create unique index ux_DayCloseDetail_Type on tb_DayCloseDetail (CloseId, Paytype)"));
    return out;
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A database that can say how far a statement has come calls back about
// once per 1000 rows of the table it reads through.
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

void onTick(Ticker* t)
{
    t->ticks += 1;
    // An estimate may fall short: the statement never shows as finished early.
    t->report(std::min(t->current * 0.98, t->ticks / kTicksPerThousandRows));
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

} // namespace

namespace Schema {

QList<UpgradeStep> UpgradeSteps(const Db::Dialect& dialect)
{
    return {
        {2, QStringLiteral("收据作废、操作日志、明细索引"), voidsAndLog(dialect)},
        {3, QStringLiteral("退费单、退费编号、日结单"), refundsAndClosings(dialect)},
    };
}

QStringList StepStatements(const Db::Dialect& dialect, int from, int to)
{
    QStringList out;
    for (const UpgradeStep& step : UpgradeSteps(dialect)) {
        if (step.version <= from || step.version > to)
            continue;
        for (const StepStatement& statement : step.statements)
            out << statement.sql;
    }
    return out;
}

} // namespace Schema

bool Db::Database::runUpgradeSteps(QSqlDatabase db, int from, const UpgradeProgress& progress,
                                   QString* error) const
{
    const QList<Schema::UpgradeStep> all = Schema::UpgradeSteps(dialect());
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
    watchLongStatement(db, [&ticker] { onTick(&ticker); });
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
            ok = ok && writeVersion(db, step->version, error);
            if (!ok)
                break;
        }
    }
    watchLongStatement(db, {});
    return ok;
}
