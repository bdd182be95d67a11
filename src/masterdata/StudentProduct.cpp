#include "masterdata/StudentProduct.h"

#include "data/Database.h"
#include "data/RecordColumns.h"
#include "data/SqlDialect.h"
#include "data/SqlHelpers.h"
#include "data/TextRows.h"
#include "core/Money.h"
#include "core/Pinyin.h"

#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace {

const QString kStudentTable = QStringLiteral("tb_Student");
const QString kProductTable = QStringLiteral("tb_Product");
const QString kKey = QStringLiteral("Id");

/// Prepares @p sql, lets @p bind fill its placeholders and runs it.
bool run(QSqlQuery& query, const QString& sql, const std::function<void(QSqlQuery&)>& bind, QString* error)
{
    if (!query.prepare(sql)) {
        *error = query.lastError().text();
        return false;
    }
    bind(query);
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

/// Runs a write; false (with an empty error) when it touched no row.
bool write(QSqlDatabase db, const QString& sql, const std::function<void(QSqlQuery&)>& bind, QString* error)
{
    QSqlQuery query(db);
    error->clear();
    return run(query, sql, bind, error) && query.numRowsAffected() > 0;
}

bool hasRow(QSqlDatabase db, const QString& sql, const std::function<void(QSqlQuery&)>& bind, bool* exists,
            QString* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!run(query, sql, bind, error))
        return false;
    *exists = query.next();
    return true;
}

void bindKey(QSqlQuery& query, const QString& id)
{
    query.bindValue(RecordSql::Placeholder(kKey), id);
}

QString keyCondition()
{
    return QStringLiteral(" where Id = ") + RecordSql::Placeholder(kKey);
}

template <class Record>
std::optional<Record> load(QSqlDatabase db, const QString& table, const RecordColumns<Record>& columns,
                           const QString& id, QString* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    error->clear();
    const QString sql = RecordSql::Select(table, QStringList{kKey} + RecordSql::Names(columns)) + keyCondition();
    if (!run(query, sql, [&](QSqlQuery& q) { bindKey(q, id); }, error) || !query.next())
        return std::nullopt;
    Record record;
    RecordSql::Read(query, columns, &record);
    record.id = RecordSql::FieldTextAt(query, 0);
    return record;
}

QList<GridColumnSpec> gridColumns(const QList<std::pair<const char*, int>>& captions,
                                  const QStringList& fields)
{
    QList<GridColumnSpec> out;
    GridColumnSpec key;
    key.field = kKey;
    key.caption = kKey;
    key.visible = false;
    out.append(key);
    for (int i = 0; i < fields.size(); ++i) {
        GridColumnSpec column;
        column.field = fields.at(i);
        column.caption = QString::fromUtf8(captions.at(i).first);
        column.width = captions.at(i).second;
        out.append(column);
    }
    return out;
}

/// A LIKE pattern that finds @p text anywhere, with LIKE's own wildcards
/// taken literally (used with escape '\').
QString containsPattern(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

/// " where a like ? escape '\' or b like ? ..." for @p columns, or "" for an
/// empty text; the parameters are appended to @p params.
QString containsCondition(const QStringList& columns, const QString& text, SqlParams* params)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    QStringList terms;
    for (const QString& column : columns) {
        terms << SqlDialect::LikeEscaped(column);
        params->append(containsPattern(t));
    }
    return QStringLiteral(" where ") + terms.join(QStringLiteral(" or "));
}

QString limitClause(int limit, SqlParams* params)
{
    if (limit <= 0)
        return QString();
    params->append(limit);
    return QStringLiteral(" limit ?");
}

QString twoDecimals(const QString& amount)
{
    const std::optional<Money> money = Money::parse(amount);
    return money ? money->toText() : amount;
}

} // namespace

bool StudentExists(QSqlDatabase db, const TStudent& student, bool* exists, QString* error)
{
    static const QString sql = QStringLiteral("select 1 from tb_Student where School = :School and Grade = "
                                              ":Grade and StudentName = :StudentName limit 1");
    return hasRow(
        db, sql,
        [&](QSqlQuery& q) {
            q.bindValue(QStringLiteral(":School"), BindableValue(student.School));
            q.bindValue(QStringLiteral(":Grade"), BindableValue(student.Grade));
            q.bindValue(QStringLiteral(":StudentName"), BindableValue(student.StudentName));
        },
        exists, error);
}

bool InsertStudent(QSqlDatabase db, const TStudent& student, QString* error)
{
    return write(db, RecordSql::Insert(kStudentTable, RecordSql::Names(StudentColumns())),
                 [&](QSqlQuery& q) { RecordSql::Bind(q, StudentColumns(), student); }, error);
}

bool UpdateStudent(QSqlDatabase db, const TStudent& student, QString* error)
{
    return write(db, RecordSql::Update(kStudentTable, RecordSql::Names(StudentColumns()), kKey),
                 [&](QSqlQuery& q) {
                     RecordSql::Bind(q, StudentColumns(), student);
                     bindKey(q, student.id);
                 },
                 error);
}

std::optional<TStudent> LoadStudent(QSqlDatabase db, const QString& id, QString* error)
{
    return load(db, kStudentTable, StudentColumns(), id, error);
}

bool DeleteStudent(QSqlDatabase db, const QString& id, QString* error)
{
    return write(db, QStringLiteral("delete from tb_Student") + keyCondition(),
                 [&](QSqlQuery& q) { bindKey(q, id); }, error);
}

bool DeleteAllStudents(QSqlDatabase db, QString* error)
{
    return write(db, QStringLiteral("delete from tb_Student"), [](QSqlQuery&) {}, error);
}

QList<GridColumnSpec> StudentGridColumns()
{
    return gridColumns({{"学校信息", 120},
                        {"班级信息", 120},
                        {"学生姓名", 120},
                        {"学生电话", 120},
                        {"身份证号", 150},
                        {"现住地址", 200},
                        {"上课内容", 120},
                        {"上课老师", 120},
                        {"上课时间", 120},
                        {"上课地点", 120}},
                       RecordSql::Names(StudentColumns()));
}

QString StudentListSql()
{
    return RecordSql::Select(kStudentTable, QStringList{kKey} + RecordSql::Names(StudentColumns()));
}

bool ProductNameExists(QSqlDatabase db, const QString& name, bool* exists, QString* error)
{
    // lower() on both sides, so that the comparison ignores letter case on
    // any database, whatever the column's own collation.
    static const QString sql =
        QStringLiteral("select 1 from tb_Product where lower(Name) = lower(:Name) limit 1");
    return hasRow(db, sql, [&](QSqlQuery& q) { q.bindValue(QStringLiteral(":Name"), BindableValue(name)); }, exists, error);
}

bool InsertProduct(QSqlDatabase db, const TProduct& product, QString* error)
{
    return write(db, RecordSql::Insert(kProductTable, RecordSql::Names(ProductColumns())),
                 [&](QSqlQuery& q) { RecordSql::Bind(q, ProductColumns(), product); }, error);
}

bool UpdateProduct(QSqlDatabase db, const TProduct& product, QString* error)
{
    return write(db, RecordSql::Update(kProductTable, RecordSql::Names(ProductColumns()), kKey),
                 [&](QSqlQuery& q) {
                     RecordSql::Bind(q, ProductColumns(), product);
                     bindKey(q, product.id);
                 },
                 error);
}

std::optional<TProduct> LoadProduct(QSqlDatabase db, const QString& id, QString* error)
{
    return load(db, kProductTable, ProductColumns(), id, error);
}

bool DeleteProduct(QSqlDatabase db, const QString& id, QString* error)
{
    return write(db, QStringLiteral("delete from tb_Product") + keyCondition(),
                 [&](QSqlQuery& q) { bindKey(q, id); }, error);
}

bool DeleteAllProducts(QSqlDatabase db, QString* error)
{
    return write(db, QStringLiteral("delete from tb_Product"), [](QSqlQuery&) {}, error);
}

std::optional<QStringList> GetProductUnits(QSqlDatabase db, QString* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!run(query, QStringLiteral("select distinct ProUnit from tb_Product"), [](QSqlQuery&) {}, error))
        return std::nullopt;
    QStringList units;
    while (query.next())
        units << RecordSql::FieldTextAt(query, 0);
    return units;
}

std::optional<QString> PriceForStore(const QString& typed)
{
    const QString price = typed.trimmed();
    if (price.isEmpty())
        return QStringLiteral("0");
    if (!Money::parse(price))
        return std::nullopt;
    return price;
}

QList<GridColumnSpec> ProductGridColumns()
{
    return gridColumns({{"收费编号", 200}, {"收费名称", 250}, {"单位", 150}, {"单价", 150}, {"备注", 150}},
                       RecordSql::Names(ProductColumns()));
}

QString ProductListSql()
{
    return RecordSql::Select(kProductTable, QStringList{kKey} + RecordSql::Names(ProductColumns()));
}

std::optional<QList<TProduct>> SearchProducts(const QString& text, int limit, QString* error)
{
    SqlParams params;
    QString sql = QStringLiteral("select Id, Code, Name, ProUnit, Price, Remark from tb_Product");
    QStringList columns = {QStringLiteral("Code"), QStringLiteral("Name")};
    // Code holds the initials only of items typed in the charge item window;
    // imported ones are found by the initials of their name as well. Letters
    // and digits only: a Chinese text is never part of initials it does not
    // already find in the name.
    if (IsInitialsText(text.trimmed()))
        columns << SqlDialect::PinyinInitials(QStringLiteral("Name"));
    sql += containsCondition(columns, text, &params);
    sql += QStringLiteral(" order by Id desc") + limitClause(limit, &params);
    QList<TProduct> out;
    QString reason;
    if (!ReadTextRows(
            Db::Connection(), sql, params, 6,
            [&out](const QString* v) { out.append({v[0], v[1], v[2], v[3], twoDecimals(v[4]), v[5]}); },
            &reason)) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    return out;
}

QString StudentSearchSql(const QString& text, int limit, SqlParams* params)
{
    static const QStringList kColumns = {QStringLiteral("StudentName"), QStringLiteral("StudentPhone"),
                                         QStringLiteral("School"),      QStringLiteral("Grade"),
                                         QStringLiteral("IDCard"),      QStringLiteral("Address"),
                                         QStringLiteral("Major"),       QStringLiteral("Teacher"),
                                         QStringLiteral("Classtime"),   QStringLiteral("Classroom")};
    QString sql = QStringLiteral("select Id, ") + kColumns.join(QStringLiteral(", ")) +
                  QStringLiteral(" from tb_Student");
    sql += containsCondition(kColumns, text, params);
    sql += QStringLiteral(" order by Id desc") + limitClause(limit, params);
    return sql;
}

qsizetype StudentCount(QSqlDatabase db)
{
    QSqlQuery query(db);
    QString error;
    if (!RunStatement(query, QStringLiteral("select count(*) from tb_Student"), {}, &error) || !query.next())
        return 0;
    return query.value(0).toLongLong();
}

qsizetype StudentCount()
{
    return StudentCount(Db::Connection());
}

TStudent StudentFromSearchRow(const QString* v)
{
    return {v[0], v[1], v[2], v[5], v[6], v[3], v[4], v[7], v[8], v[9], v[10]};
}

std::optional<QList<TStudent>> SearchStudents(const QString& text, int limit, QString* error)
{
    SqlParams params;
    const QString sql = StudentSearchSql(text, limit, &params);
    QList<TStudent> out;
    // Growing a list of 100,000 students step by step costs more than
    // counting them first (each step moves the list and makes the allocator
    // tidy up).
    if (limit > 0)
        out.reserve(limit);
    else if (text.trimmed().isEmpty())
        out.reserve(StudentCount());
    QString reason;
    if (!ReadTextRows(
            Db::Connection(), sql, params, kStudentSearchColumns,
            [&out](const QString* v) { out.append(StudentFromSearchRow(v)); }, &reason,
            kStudentRepeatingColumns)) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    return out;
}
