/*
 * Declares the student and charge-item records for the record store and builds the searches the
 * editor and its cache use. Each search builds its SQL in this order: the select, an optional
 * where from containsCondition, "order by Id desc", then an optional limit. Parameters are
 * appended in that same order, so they line up with the placeholders. Rows come back as arrays of
 * texts through ReadTextRows. StudentFromSearchRow maps each one onto TStudent through
 * StudentListColumns, so the select list and that mapping must keep the same order.
 */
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

namespace {

/// A LIKE pattern that finds @p text anywhere, with LIKE's own wildcards
/// taken literally (used with escape '\').
QString containsPattern(const QString& text)
{
    // The backslash is escaped first; done later, it would also double the backslashes added
    // before "%" and "_". Example: "5%_a\b" becomes "%5\%\_a\\b%".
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
    // A blank text gives no where clause and appends no parameter.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    QStringList terms;
    // Each column gets its own term with one placeholder and its own copy of the same pattern. So
    // for Code and Name and the text "ab", "%ab%" is appended twice and the terms are joined with
    // "or".
    for (const QString& column : columns) {
        terms << SqlDialect::LikeEscaped(column);
        params->append(containsPattern(t));
    }
    return QStringLiteral(" where ") + terms.join(QStringLiteral(" or "));
}

QString limitClause(int limit, SqlParams* params)
{
    // A limit of 0 or below means no limit clause and no parameter.
    if (limit <= 0)
        return QString();
    params->append(limit);
    return QStringLiteral(" limit ?");
}

QString twoDecimals(const QString& amount)
{
    const std::optional<Money> money = Money::parse(amount);
    // A price that does not parse is shown just as it is stored.
    return money ? money->toText() : amount;
}

bool studentExists(const RecordValues& values, bool* exists, QString* error)
{
    // Turns the generic record values into a TStudent so that the same SameStudent check serves
    // the record window.
    return StudentExists(RecordSql::FromValues(StudentColumns(), values), exists, error);
}

bool productExists(const RecordValues& values, bool* exists, QString* error)
{
    // Only the Name column counts for a charge item, found by its position in ProductRecord's
    // columns.
    return ProductNameExists(values.value(ProductRecord().indexOf(QStringLiteral("Name"))), exists, error);
}

} // namespace

const RecordDeclaration& StudentRecord()
{
    // Built once, on the first call, and then shared by reference.
    static const RecordDeclaration record{QStringLiteral("Student"),
                                          QStringLiteral("tb_Student"),
                                          RecordSql::Names(StudentColumns()),
                                          {{QStringLiteral("学校信息"), 120},
                                           {QStringLiteral("班级信息"), 120},
                                           {QStringLiteral("学生姓名"), 120},
                                           {QStringLiteral("学生电话"), 120},
                                           {QStringLiteral("身份证号"), 150},
                                           {QStringLiteral("现住地址"), 200},
                                           {QStringLiteral("上课内容"), 120},
                                           {QStringLiteral("上课老师"), 120},
                                           {QStringLiteral("上课时间"), 120},
                                           {QStringLiteral("上课地点"), 120}},
                                          QStringLiteral("StudentName"),
                                          &studentExists};
    return record;
}

const RecordDeclaration& ProductRecord()
{
    static const RecordDeclaration record{QStringLiteral("Product"),
                                          QStringLiteral("tb_Product"),
                                          RecordSql::Names(ProductColumns()),
                                          {{QStringLiteral("收费编号"), 200},
                                           {QStringLiteral("收费名称"), 250},
                                           {QStringLiteral("单位"), 150},
                                           {QStringLiteral("单价"), 150},
                                           {QStringLiteral("备注"), 150}},
                                          QStringLiteral("Name"),
                                          &productExists};
    return record;
}

const QStringList& SameStudent()
{
    static const QStringList columns = {QStringLiteral("School"), QStringLiteral("Grade"),
                                        QStringLiteral("StudentName")};
    return columns;
}

const QStringList& SameImportedStudent()
{
    static const QStringList columns = {QStringLiteral("Grade"), QStringLiteral("StudentName")};
    return columns;
}

const QStringList& SameImportedProduct()
{
    static const QStringList columns = {QStringLiteral("Code"), QStringLiteral("Name")};
    return columns;
}

bool StudentExists(const TStudent& student, bool* exists, QString* error)
{
    // Only School, Grade and StudentName decide the match (SameStudent).
    return RecordStore(StudentRecord())
        .Matches(SameStudent(), RecordSql::Values(StudentColumns(), student), exists, error);
}

bool InsertStudent(const TStudent& student, QString* error)
{
    return RecordStore(StudentRecord()).Insert(RecordSql::Values(StudentColumns(), student), error);
}

bool ProductNameExists(const QString& name, bool* exists, QString* error)
{
    QString reason;
    *exists = RecordExistsNoCase(ProductRecord().table, QStringLiteral("Name"), name, &reason);
    if (error)
        *error = reason;
    return reason.isEmpty();
}

bool InsertProduct(const TProduct& product, QString* error)
{
    return RecordStore(ProductRecord()).Insert(RecordSql::Values(ProductColumns(), product), error);
}

std::optional<QStringList> GetProductUnits(QString* error)
{
    QSqlQuery query(Db::Connection());
    query.setForwardOnly(true);
    // Stands in for a null error, so that RunStatement always has a place to write.
    QString ignored;
    // There is no order by, so the order of the units is whatever the database returns.
    if (!RunStatement(query, QStringLiteral("select distinct ProUnit from tb_Product"), {},
                      error ? error : &ignored))
        return std::nullopt;
    QStringList units;
    while (query.next())
        units << RecordSql::FieldTextAt(query, 0);
    return units;
}

std::optional<QString> PriceForStore(const QString& typed)
{
    // Blanks are trimmed, but the number is not reformatted: " 12.5 " is stored as "12.5", and "
    // " as "0".
    const QString price = typed.trimmed();
    if (price.isEmpty())
        return QStringLiteral("0");
    if (!Money::parse(price))
        return std::nullopt;
    return price;
}

std::optional<QList<TProduct>> SearchProducts(const QString& text, int limit, QString* error)
{
    SqlParams params;
    // Six columns, matching the count 6 given to ReadTextRows and the indices v[0] to v[5] in the
    // callback.
    QString sql = QStringLiteral("select Id, Code, Name, ProUnit, Price, Remark from tb_Product");
    QStringList columns = {QStringLiteral("Code"), QStringLiteral("Name")};
    // Code holds the initials only of items typed in the charge item window;
    // imported ones are found by the initials of their name as well. Letters
    // and digits only: a Chinese text is never part of initials it does not
    // already find in the name.
    if (IsInitialsText(text.trimmed()))
        columns << SqlDialect::PinyinInitials(QStringLiteral("Name"));
    // The LIKE patterns are appended before the limit, in the order their placeholders appear.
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

const RecordColumns<TStudent>& StudentListColumns()
{
    // The order of these names fixes the select list and the positions of the texts in each row.
    static const RecordColumns<TStudent> columns = ColumnsNamed(
        StudentColumns(),
        QStringLiteral(
            "StudentName;StudentPhone;School;Grade;IDCard;Address;Major;Teacher;Classtime;Classroom")
            .split(QLatin1Char(';')));
    return columns;
}

QString StudentSearchSql(const QString& text, int limit, SqlParams* params)
{
    const QStringList columns = RecordSql::Names(StudentListColumns());
    // Id comes first, so a row holds Id plus the ten columns, eleven texts in all, matching
    // kStudentSearchColumns.
    QString sql = QStringLiteral("select Id, ") + columns.join(QStringLiteral(", ")) +
                  QStringLiteral(" from tb_Student");
    // The text is searched in all ten listed columns.
    sql += containsCondition(columns, text, params);
    sql += QStringLiteral(" order by Id desc") + limitClause(limit, params);
    return sql;
}

qsizetype StudentCount(QSqlDatabase db)
{
    QSqlQuery query(db);
    QString error;
    // A failed count, or one with no row, gives 0, so a caller then just reserves nothing.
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
    TStudent student;
    student.id = v[0];
    const RecordColumns<TStudent>& columns = StudentListColumns();
    // Offset by one, because v[0] is the Id.
    for (int i = 0; i < columns.size(); ++i)
        student.*(columns.at(i).field) = v[i + 1];
    return student;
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
        // The reason is copied only on failure, and only when the caller asked for it.
        if (error)
            *error = reason;
        return std::nullopt;
    }
    return out;
}
