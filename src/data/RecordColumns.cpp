/*
 * Declares, once per record type, which table column each text field carries. Also builds SQL text
 * from column-name lists: named-placeholder statements for binding by name, positional '?'
 * statements for binding in order, and selects. Each declaration is a function-local static, built
 * on the first call and returned by reference, so all callers share one list. ColumnList quotes
 * the reserved name index, and every statement builder goes through it.
 */
#include "data/RecordColumns.h"

#include "data/SqlHelpers.h"

const RecordColumns<TStudent>& StudentColumns()
{
    // The order here is the declaration order that Values returns and FromValues expects.
    // Reordering entries changes which position each field takes in those lists.
    static const RecordColumns<TStudent> columns = {
        {QStringLiteral("School"), &TStudent::School},
        {QStringLiteral("Grade"), &TStudent::Grade},
        {QStringLiteral("StudentName"), &TStudent::StudentName},
        {QStringLiteral("StudentPhone"), &TStudent::StudentPhone},
        {QStringLiteral("IDCard"), &TStudent::IDCard},
        {QStringLiteral("Address"), &TStudent::Address},
        {QStringLiteral("Major"), &TStudent::Major},
        {QStringLiteral("Teacher"), &TStudent::Teacher},
        {QStringLiteral("Classtime"), &TStudent::Classtime},
        {QStringLiteral("Classroom"), &TStudent::Classroom},
    };
    return columns;
}

const RecordColumns<TProduct>& ProductColumns()
{
    static const RecordColumns<TProduct> columns = {
        {QStringLiteral("Code"), &TProduct::Code},
        {QStringLiteral("Name"), &TProduct::Name},
        {QStringLiteral("ProUnit"), &TProduct::ProUnit},
        {QStringLiteral("Price"), &TProduct::Price},
        {QStringLiteral("Remark"), &TProduct::Remark},
    };
    return columns;
}

const RecordColumns<TUser>& UserColumns()
{
    static const RecordColumns<TUser> columns = {
        {QStringLiteral("Realname"), &TUser::Realname},
        {QStringLiteral("Password"), &TUser::Password},
        {QStringLiteral("Power"), &TUser::Power},
        {QStringLiteral("Status"), &TUser::Status},
    };
    return columns;
}

const RecordColumns<TBaseData>& BaseDataColumns()
{
    static const RecordColumns<TBaseData> columns = {
        {QStringLiteral("Name"), &TBaseData::Name},
    };
    return columns;
}

const RecordColumns<TReceiptMain>& ReceiptMainColumns()
{
    // The id, BeginDate and EndDate fields of TReceiptMain are not listed, so Bind, Read, Values
    // and FromValues never touch them.
    static const RecordColumns<TReceiptMain> columns = {
        {QStringLiteral("ReceiptNO"), &TReceiptMain::ReceiptNO},
        {QStringLiteral("ReceiptDate"), &TReceiptMain::ReceiptDate},
        {QStringLiteral("Paytype"), &TReceiptMain::Paytype},
        {QStringLiteral("Accountant"), &TReceiptMain::Accountant},
        {QStringLiteral("Recheck"), &TReceiptMain::Recheck},
        {QStringLiteral("Cashier"), &TReceiptMain::Cashier},
        {QStringLiteral("Creater"), &TReceiptMain::Creater},
        {QStringLiteral("Total"), &TReceiptMain::Total},
        {QStringLiteral("TotalBig"), &TReceiptMain::TotalBig},
        {QStringLiteral("TotalBig9"), &TReceiptMain::TotalBig9},
        {QStringLiteral("TotalBig8"), &TReceiptMain::TotalBig8},
        {QStringLiteral("TotalBig7"), &TReceiptMain::TotalBig7},
        {QStringLiteral("TotalBig6"), &TReceiptMain::TotalBig6},
        {QStringLiteral("TotalBig5"), &TReceiptMain::TotalBig5},
        {QStringLiteral("TotalBig4"), &TReceiptMain::TotalBig4},
        {QStringLiteral("TotalBig3"), &TReceiptMain::TotalBig3},
        {QStringLiteral("TotalBig2"), &TReceiptMain::TotalBig2},
        {QStringLiteral("TotalBig1"), &TReceiptMain::TotalBig1},
        {QStringLiteral("Remark"), &TReceiptMain::Remark},
        {QStringLiteral("PrintTimes"), &TReceiptMain::PrintTimes},
        {QStringLiteral("LastPrint"), &TReceiptMain::LastPrint},
        {QStringLiteral("LastEditor"), &TReceiptMain::LastEditor},
        {QStringLiteral("LastEditTime"), &TReceiptMain::LastEditTime},
    };
    return columns;
}

const RecordColumns<TReceiptDetail>& ReceiptDetailColumns()
{
    // index is listed plain here. ColumnList quotes it when statements are built, while
    // Placeholder uses it bare as :index.
    static const RecordColumns<TReceiptDetail> columns = {
        {QStringLiteral("index"), &TReceiptDetail::index},
        {QStringLiteral("Num"), &TReceiptDetail::Num},
        {QStringLiteral("SubTotal"), &TReceiptDetail::SubTotal},
        {QStringLiteral("SubTotal9"), &TReceiptDetail::SubTotal9},
        {QStringLiteral("SubTotal8"), &TReceiptDetail::SubTotal8},
        {QStringLiteral("SubTotal7"), &TReceiptDetail::SubTotal7},
        {QStringLiteral("SubTotal6"), &TReceiptDetail::SubTotal6},
        {QStringLiteral("SubTotal5"), &TReceiptDetail::SubTotal5},
        {QStringLiteral("SubTotal4"), &TReceiptDetail::SubTotal4},
        {QStringLiteral("SubTotal3"), &TReceiptDetail::SubTotal3},
        {QStringLiteral("SubTotal2"), &TReceiptDetail::SubTotal2},
        {QStringLiteral("SubTotal1"), &TReceiptDetail::SubTotal1},
        {QStringLiteral("Remark"), &TReceiptDetail::Remark},
    };
    return columns;
}

namespace RecordSql {

QString ColumnList(const QStringList& names)
{
    QStringList quoted;
    // The match ignores letter case, so Index or INDEX is also quoted, always written as
    // lower-case "index".
    for (const QString& n : names)
        quoted << (n.compare(QLatin1String("index"), Qt::CaseInsensitive) == 0 ? QStringLiteral("\"index\"") : n);
    return quoted.join(QStringLiteral(", "));
}

QString Placeholder(const QString& name)
{
    // No quoting is applied here: a column named index becomes :index.
    return QLatin1Char(':') + name;
}

QString Insert(const QString& table, const QStringList& names)
{
    QStringList holders;
    for (const QString& n : names)
        holders << Placeholder(n);
    // For table t and names {a, index} this yields insert into t (a, "index") values (:a, :index).
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, ColumnList(names), holders.join(QStringLiteral(", ")));
}

QString Update(const QString& table, const QStringList& names, const QString& key)
{
    QStringList sets;
    // Each column is quoted singly through ColumnList, e.g. "index" = :index; the key is used as
    // given.
    for (const QString& n : names)
        sets << ColumnList({n}) + QStringLiteral(" = ") + Placeholder(n);
    return QStringLiteral("update %1 set %2 where %3 = %4")
        .arg(table, sets.join(QStringLiteral(", ")), key, Placeholder(key));
}

QString InsertInOrder(const QString& table, const QStringList& names, int rows)
{
    // One parenthesized group holds as many '?' as there are names; e.g. two names with rows 3
    // give values (?, ?), (?, ?), (?, ?).
    const QString group = QLatin1Char('(') +
                          QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                          QLatin1Char(')');
    return QStringLiteral("insert into %1 (%2) values %3")
        .arg(table, ColumnList(names), QStringList(qMax(1, rows), group).join(QStringLiteral(", ")));
}

QString UpdateInOrder(const QString& table, const QStringList& names, const QString& key)
{
    QStringList sets;
    for (const QString& n : names)
        sets << ColumnList({n}) + QStringLiteral(" = ?");
    // Names {a, b} with key id give update t set a = ?, b = ? where id = ?, so the key is bound
    // last.
    return QStringLiteral("update %1 set %2 where %3 = ?").arg(table, sets.join(QStringLiteral(", ")), key);
}

QString Select(const QString& table, const QStringList& names)
{
    // The statement has no where or order by clause.
    return QStringLiteral("select %1 from %2").arg(ColumnList(names), table);
}

QString FieldTextAt(const QSqlQuery& query, int index)
{
    // Read's header template calls this wrapper, so FieldText's conversion of the value at a
    // column position stays out of the header.
    return FieldText(query.value(index));
}

} // namespace RecordSql
