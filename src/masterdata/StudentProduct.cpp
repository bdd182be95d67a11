#include "masterdata/StudentProduct.h"

#include "data/Database.h"
#include "data/SqlDialect.h"
#include "data/SqlHelpers.h"
#include "data/TextRows.h"
#include "core/Money.h"
#include "core/Pinyin.h"

#include <QSqlQuery>

namespace {

const QString kStudentExists =
    QStringLiteral("select 1 from tb_Student where School = ? and Grade = ? and StudentName = ? limit 1");
const QString kInsertStudent = QStringLiteral(
    "insert into tb_Student (School, Grade, StudentName, StudentPhone, IDCard, Address, Major, "
    "Teacher, Classtime, Classroom) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

SqlParams identityParams(const TStudent& s)
{
    return {s.School, s.Grade, s.StudentName};
}

SqlParams studentParams(const TStudent& s)
{
    return {s.School,  s.Grade, s.StudentName, s.StudentPhone, s.IDCard,
            s.Address, s.Major, s.Teacher,     s.Classtime,    s.Classroom};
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
        terms << column + QStringLiteral(" like ? escape '\\'");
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

bool StudentExists()
{
    return SqlHasRows(kStudentExists, identityParams(CurrentStudent));
}

bool InsertStudent()
{
    return ExecSql(kInsertStudent, studentParams(CurrentStudent));
}

bool StudentExists(QSqlDatabase db, const TStudent& student, bool* exists, QString* error)
{
    QSqlQuery query(db);
    if (!RunStatement(query, kStudentExists, identityParams(student), error))
        return false;
    if (exists)
        *exists = query.next();
    return true;
}

bool InsertStudent(QSqlDatabase db, const TStudent& student, QString* error)
{
    QSqlQuery query(db);
    return RunStatement(query, kInsertStudent, studentParams(student), error);
}

bool ProductNameExists()
{
    return RecordExistsNoCase(QStringLiteral("tb_Product"), QStringLiteral("Name"), CurrentProduct.Name);
}

bool InsertProduct()
{
    const TProduct& p = CurrentProduct;
    return ExecSql(
        QStringLiteral("insert into tb_Product (Code, Name, ProUnit, Price, Remark) values (?, ?, ?, ?, ?)"),
        {p.Code, p.Name, p.ProUnit, p.Price, p.Remark});
}

QStringList GetProductUnits()
{
    return QueryToStrings(QStringLiteral("select distinct ProUnit from tb_Product"));
}

QList<TProduct> SearchProducts(const QString& text, int limit)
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
    ReadTextRows(QStringLiteral("SearchProducts"), sql, params, 6, [&out](const QString* v) {
        out.append({v[0], v[1], v[2], v[3], twoDecimals(v[4]), v[5]});
    });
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

QList<TStudent> SearchStudents(const QString& text, int limit)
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
    ReadTextRows(
        QStringLiteral("SearchStudents"), sql, params, kStudentSearchColumns,
        [&out](const QString* v) { out.append(StudentFromSearchRow(v)); }, kStudentRepeatingColumns);
    return out;
}
