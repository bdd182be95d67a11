/*
 * Builds the SQL text and bound parameters for the receipt statistics, and puts the filter into
 * words. ReceiptStatement and LinesStatement both hand their Statement to addConditions. It
 * appends a where clause on alias m and pushes each value onto params right after its '?' term, so
 * placeholders and parameters stay in step. LinesStatement joins lines to receipts only when
 * hasConditions() is true; otherwise it reads the detail table alone. The column lists are built
 * through the local column helper, with money shown as "0.00".
 */
#include "stats/StatStore.h"

#include "core/DateFormats.h"
#include "data/SqlDialect.h"
#include "receipts/ReceiptState.h"

namespace StatStore {

namespace {

// The conditions on the receipt header (alias m), in the filter panel's
// order. Texts are compared with '=', never LIKE, so '%', '_' and '['
// match only themselves.
void addConditions(const StatFilter& filter, Statement& s)
{
    QStringList terms;
    if (filter.begin) {
        // Date-times are "yyyy-MM-dd HH:mm:ss" text, which compares in time order.
        terms << QStringLiteral("m.ReceiptDate >= ?");
        s.params << DateTimeToText(*filter.begin);
    }
    if (filter.end) {
        terms << QStringLiteral("m.ReceiptDate <= ?");
        s.params << DateTimeToText(*filter.end);
    }
    // Each entry pairs an optional filter value with its column name. The reference members point
    // into filter, so the array is only valid inside this call.
    const struct
    {
        const std::optional<QString>& value;
        const char* column;
    } texts[] = {{filter.paytype, "Paytype"},
                 {filter.accountant, "Accountant"},
                 {filter.recheck, "Recheck"},
                 {filter.cashier, "Cashier"}};
    for (const auto& t : texts) {
        if (!t.value)
            continue;
        terms << QStringLiteral("m.%1 = ?").arg(QLatin1String(t.column));
        // A set but null QString is bound as an empty string rather than a SQL null, because '=
        // null' would never match any row.
        s.params << (t.value->isNull() ? QString(QLatin1String("")) : *t.value);
    }
    // The void-receipt condition goes last, and its parameters are appended after the text ones,
    // matching where its sql sits in terms.
    if (!filter.includeVoid) {
        const SqlCondition counts = CountsInMoneyCondition(QStringLiteral("m"));
        terms << counts.sql;
        s.params << counts.params;
    }
    // With no terms there is no where clause at all. For example, begin and cashier set with
    // includeVoid true give " where  m.ReceiptDate >= ?\n   and  m.Cashier = ?\n" and two params.
    if (!terms.isEmpty())
        s.sql += QStringLiteral(" where  ") + terms.join(QStringLiteral("\n   and  ")) + QLatin1Char('\n');
}

// The inner join keeps only lines whose ReceiptNO matches a receipt header, and it brings in alias
// m for addConditions.
const QString kJoin = QStringLiteral(" from   tb_ReceiptMain m\n"
                                     " join   tb_ReceiptDetail d on d.ReceiptNO = m.ReceiptNO\n");

// Defaults give a 120-wide text column with no display format.
GridColumnSpec column(const char* field, const char* caption, int width = 120,
                      GridDataKind kind = GridDataKind::Text, const QString& format = QString())
{
    GridColumnSpec spec;
    spec.field = QString::fromLatin1(field);
    spec.caption = QString::fromUtf8(caption);
    spec.width = width;
    spec.kind = kind;
    spec.displayFormat = format;
    return spec;
}

const QString kAmount = QStringLiteral("0.00");

} // namespace

bool StatFilter::hasConditions() const
{
    return begin || end || paytype || accountant || recheck || cashier;
}

QString StatFilter::describe() const
{
    QStringList parts;
    if (begin)
        parts << QStringLiteral("起始日期 ") + begin->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (end)
        parts << QStringLiteral("结束日期 ") + end->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const auto name = [&parts](const char* caption, const std::optional<QString>& value) {
        // A text that is set but empty is shown as " 为空" rather than " = " followed by nothing.
        if (value)
            parts << QString::fromUtf8(caption) +
                         (value->isEmpty() ? QStringLiteral(" 为空") : QStringLiteral(" = ") + *value);
    };
    name("付款方式", paytype);
    name("会计老师", accountant);
    name("复核老师", recheck);
    name("出纳老师", cashier);
    if (includeVoid)
        parts << QStringLiteral("包含作废收据");
    // includeVoid alone is not counted by hasConditions(), so it falls through and is listed as
    // the only part.
    if (!hasConditions() && !includeVoid)
        return QStringLiteral("所用条件：无（全部收据）");
    return QStringLiteral("所用条件：") + parts.join(QStringLiteral("；"));
}

Statement ReceiptStatement(const StatFilter& filter)
{
    QStringList fields;
    // The selected fields are exactly ReceiptColumns() with the m. prefix, so result columns line
    // up with the grid's columns.
    for (const GridColumnSpec& c : ReceiptColumns())
        fields << QStringLiteral("m.") + c.field;
    Statement s;
    s.sql = QStringLiteral(" select ") + fields.join(QStringLiteral(", ")) +
            QStringLiteral("\n from   tb_ReceiptMain m\n");
    // The conditions must land between from and order by, so they are added before the ordering is
    // appended.
    addConditions(filter, s);
    s.sql += QStringLiteral(" order  by m.ReceiptDate desc, m.Id desc");
    return s;
}

Statement LinesStatement(const StatFilter& filter)
{
    Statement s;
    s.sql =
        QStringLiteral(" select d.%1, d.ReceiptNO, d.Code, d.Name, d.ProUnit, d.Num, d.Price, d.SubTotal\n")
            .arg(SqlDialect::IndexColumn());
    // On this path includeVoid has no effect on the SQL: lines of void receipts are read too.
    if (!filter.hasConditions()) {
        // Every line: one pass over the table, without a lookup per line.
        // Lines whose receipt is missing are left out when they are matched.
        s.sql += QStringLiteral(" from   tb_ReceiptDetail d");
        return s;
    }
    s.sql += kJoin;
    addConditions(filter, s);
    return s;
}

QList<GridColumnSpec> ReceiptColumns()
{
    // The statistics receipt view reuses the receipt list's header columns, so both show the same
    // fields.
    return ReceiptListStore::ReceiptMainColumns();
}

QList<GridColumnSpec> DetailColumns()
{
    return {column("index", "序号", 60, GridDataKind::Integer),
            column("Code", "收费编号"),
            column("Name", "收费名称", 200),
            column("ProUnit", "单位", 80),
            column("Num", "数量", 80, GridDataKind::Number),
            column("Price", "单价", 100, GridDataKind::Money, kAmount),
            column("SubTotal", "金额", 100, GridDataKind::Money, kAmount)};
}

QList<GridColumnSpec> SaleColumns()
{
    return {column("Code", "收费编号"),
            column("Name", "收费名称", 240),
            column("ProUnit", "单位", 80),
            column("TotalNum", "销量", 100, GridDataKind::Number),
            column("Price", "单价", 100, GridDataKind::Money, kAmount),
            column("SubTotal", "金额", 120, GridDataKind::Money, kAmount)};
}

QList<GridColumnSpec> TimetableColumns()
{
    return {column("ReceiptNO", "收据编号"),   column("ReceiptDate", "开据日期", 150),
            column("StudentName", "学生姓名"), column("Grade", "班级信息"),
            column("Major", "上课内容"),       column("Teacher", "上课老师"),
            column("Classtime", "上课时间"),   column("Classroom", "上课地点"),
            column("Code", "收费编号"),        column("Name", "收费名称", 200)};
}

} // namespace StatStore
