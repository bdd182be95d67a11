/*
 * Bulk import of worksheet rows into one table, and the texts that report on it. Run opens one
 * transaction and builds a Writer, which prepares an "already present" query and an insert. Each
 * row then goes through importRow: fitted pads or cuts it to the field count, checkRow refuses a
 * blank name or what the target's check finds, then the lookup and the insert are tried. The
 * Outcome gathers the counts and refusals, and a cancel or a failed commit returns it with the
 * counts zeroed. RowProblem runs the same pre-checks without the database.
 */
#include "masterdata/ImportEngine.h"

#include "data/Database.h"
#include "data/RecordColumns.h"
#include "masterdata/StudentProduct.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace Import {

namespace {

/// Rows between two progress calls: often enough for a smooth bar, seldom
/// enough to cost nothing.
constexpr int kProgressStep = 250;

QString checkPrice(QStringList* cells, QString* shown)
{
    // Computed once, on the first call, from the product record's column list. Every later call
    // reuses that index.
    static const int kPrice = ProductRecord().indexOf(QStringLiteral("Price"));
    QString& price = (*cells)[kPrice];
    // A nullopt means the text could not be read as a price. The cell is then shown as the user
    // typed it.
    const std::optional<QString> stored = PriceForStore(price);
    if (!stored) {
        *shown = price;
        return QStringLiteral("单价不是数字");
    }
    // A negative price is one that starts with '-' and has a nonzero digit. So "-0" or "-0.00"
    // passes as zero, while "-5" is refused.
    if (stored->startsWith(QLatin1Char('-')) && stored->contains(QRegularExpression(QStringLiteral("[1-9]")))) {
        *shown = price;
        return QStringLiteral("单价不能为负数");
    }
    // The cell is rewritten in the stored form, so the insert stores that form rather than the
    // typed text.
    price = *stored;
    return QString();
}

// The name's column title ("学生姓名", "收费名称") says which name is blank.
QString blankNameReason(const Target& target)
{
    // If the name field or its title is missing, value() returns an empty string and the reason
    // falls back to "名称为空".
    const QString title = target.titles.value(target.fields.indexOf(target.nameField));
    return (title.isEmpty() ? QStringLiteral("名称") : title) + QStringLiteral("为空");
}

/// The prepared statements of one import.
class Writer
{
public:
    // The lookup is forward-only because only its first result row is read. Because of &&, the
    // insert is not prepared when the lookup's prepare fails.
    Writer(QSqlDatabase db, const Target& target)
        : m_target(target), m_present(db), m_insert(db), m_mark(db)
    {
        m_present.setForwardOnly(true);
        m_ready = m_present.prepare(SameRecordSql(target.table, target.identity)) &&
                  m_insert.prepare(RecordSql::Insert(target.table, target.fields));
        // The error text comes from whichever statement reports a valid error, the lookup first.
        if (!m_ready)
            m_error = (m_present.lastError().isValid() ? m_present : m_insert).lastError().text();
    }

    bool ready() const { return m_ready; }
    QString error() const { return m_error; }

    /// 1: present, 0: not, -1: failed (reason in @p error).
    int present(const QStringList& cells, QString* error)
    {
        // Each identity field is bound from the cell at that field's position in the target's
        // fields.
        for (const QString& field : m_target.identity)
            m_present.bindValue(RecordSql::Placeholder(field), cells.at(m_target.fields.indexOf(field)));
        if (!m_present.exec()) {
            *error = m_present.lastError().text();
            return -1;
        }
        const bool found = m_present.next();
        // finish() releases the result so the same prepared statement can run again for the next
        // row.
        m_present.finish();
        return found ? 1 : 0;
    }

    bool insert(const QStringList& cells, QString* error)
    {
        for (int i = 0; i < m_target.fields.size(); ++i)
            m_insert.bindValue(RecordSql::Placeholder(m_target.fields.at(i)), cells.at(i));
        // A refused row is undone alone: on a server it would otherwise
        // spoil the whole transaction.
        if (!m_mark.exec(QStringLiteral("savepoint tq_row"))) {
            *error = m_mark.lastError().text();
            return false;
        }
        if (!m_insert.exec()) {
            *error = m_insert.lastError().text();
            // Rolling back undoes only this row. Releasing the savepoint afterwards keeps
            // savepoints from piling up over thousands of rows.
            m_mark.exec(QStringLiteral("rollback to savepoint tq_row"));
            m_mark.exec(QStringLiteral("release savepoint tq_row"));
            return false;
        }
        m_mark.exec(QStringLiteral("release savepoint tq_row"));
        // An exec that succeeds but writes nothing still counts as a refusal. The savepoint is
        // already released by then.
        if (m_insert.numRowsAffected() < 1) {
            *error = QStringLiteral("数据库没有写入该行");
            return false;
        }
        return true;
    }

private:
    // A reference, so the Target must outlive the Writer. In Run, that Target is the caller's.
    const Target& m_target;
    QSqlQuery m_present;
    QSqlQuery m_insert;
    // This statement runs only the savepoint commands, separate from the two prepared statements.
    QSqlQuery m_mark;
    bool m_ready = false;
    QString m_error;
};

/// The row's cells, exactly as many as the target has fields; never null.
QStringList fitted(const QStringList& row, int count)
{
    // Null or missing cells become empty strings and extra cells are dropped. For example, 3 cells
    // for 5 fields give the 3 cells plus two "".
    QStringList cells;
    cells.reserve(count);
    for (int i = 0; i < count; ++i)
        cells << (i < row.size() && !row.at(i).isNull() ? row.at(i) : QStringLiteral(""));
    return cells;
}

// The row's problem found before the database is asked ("" when none);
// the cells are put into the form the database keeps.
QString checkRow(const Target& target, QStringList* cells, QString* shown)
{
    // A name made only of spaces counts as blank. This is checked before the target's own check.
    if (cells->at(target.fields.indexOf(target.nameField)).trimmed().isEmpty())
        return blankNameReason(target);
    return target.check ? target.check(cells, shown) : QString();
}

// Counting order per row: refused by a pre-check, else present (duplicate), else inserted. A
// failed lookup (-1) or a failed insert leaves its database text in reason and lands in refused.
// shown is set only by a check.
void importRow(Writer& writer, const Target& target, const QStringList& row, int number, Outcome* out)
{
    QStringList cells = fitted(row, int(target.fields.size()));
    QString shown;
    QString reason = checkRow(target, &cells, &shown);
    if (reason.isEmpty()) {
        const int present = writer.present(cells, &reason);
        if (present == 1) {
            ++out->duplicates;
            return;
        }
        if (present == 0 && writer.insert(cells, &reason)) {
            ++out->inserted;
            return;
        }
    }
    out->refused.append({number, reason, shown});
}

} // namespace

// Built once. With no check, only the blank-name rule refuses a student row before the database.
const Target& StudentTarget()
{
    static const Target target{StudentRecord().table,
                               StudentRecord().columns,
                               SameImportedStudent(),
                               StudentRecord().nameColumn,
                               {},
                               {QStringLiteral("学校信息"), QStringLiteral("班级信息"),
                                QStringLiteral("学生姓名"), QStringLiteral("学生电话"),
                                QStringLiteral("身份证号"), QStringLiteral("现住地址"),
                                QStringLiteral("上课内容"), QStringLiteral("上课老师"),
                                QStringLiteral("上课时间"), QStringLiteral("上课地点")}};
    return target;
}

// Built once, with checkPrice as its check, so product rows are also refused for a bad or negative
// price.
const Target& ProductTarget()
{
    static const Target target{ProductRecord().table,
                               ProductRecord().columns,
                               SameImportedProduct(),
                               ProductRecord().nameColumn,
                               checkPrice,
                               {QStringLiteral("收费编号"), QStringLiteral("收费名称"),
                                QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("备注")}};
    return target;
}

Outcome Run(QSqlDatabase db, const Target& target, const QList<QStringList>& rows, int firstRow,
            const Progress& progress)
{
    Outcome out;
    // Each early return below leaves without calling commit.
    TransactionGuard transaction(db);
    if (!transaction.isActive()) {
        out.error = transaction.errorText();
        return out;
    }
    Writer writer(db, target);
    if (!writer.ready()) {
        out.error = writer.error();
        return out;
    }
    for (int i = 0; i < rows.size(); ++i) {
        // Progress is called at rows 0, 250, 500 and so on. For 600 rows that is 0, 250 and 500,
        // then 600 after the loop. Returning false gives a cancelled outcome with all counts
        // dropped.
        if (progress && i % kProgressStep == 0 && !progress(i)) {
            return Outcome{0, 0, {}, true, QString()};
        }
        importRow(writer, target, rows.at(i), firstRow + i, &out);
    }
    // The final call fills the bar and is the last chance to cancel before the commit.
    if (progress && !progress(int(rows.size())))
        return Outcome{0, 0, {}, true, QString()};
    // A failed commit discards the counts and refusals: cancelled stays false and error carries
    // the text.
    if (!transaction.commit())
        return Outcome{0, 0, {}, false, transaction.errorText()};
    return out;
}

// Works on a copy, so any rewrite made by the check does not reach the caller's row. number is
// only echoed into the Refusal.
std::optional<Refusal> RowProblem(const Target& target, const QStringList& row, int number)
{
    QStringList cells = fitted(row, int(target.fields.size()));
    QString shown;
    const QString reason = checkRow(target, &cells, &shown);
    if (reason.isEmpty())
        return std::nullopt;
    return Refusal{number, reason, shown};
}

QString ResultText(int total, const Outcome& outcome)
{
    // total is supplied by the caller, so it need not equal the sum of the three counts.
    QString text = QStringLiteral("导入结果: 总数 %1，成功 %2，重复 %3")
                       .arg(total)
                       .arg(outcome.inserted)
                       .arg(outcome.duplicates);
    if (!outcome.refused.isEmpty())
        text += QStringLiteral("，失败 %1").arg(outcome.refused.size());
    return text;
}

bool HeadingMatches(const Target& target, const QStringList& heading)
{
    // A target without template titles accepts any first row.
    if (target.titles.isEmpty())
        return true;
    // A few characters of difference: "姓名", "学生姓名（必填）"; a
    // sentence that merely mentions a title is no title.
    constexpr qsizetype kSlack = 4;
    for (const QString& cell : heading) {
        const QString text = cell.trimmed();
        if (text.isEmpty())
            continue;
        for (const QString& title : target.titles) {
            if (text.compare(title, Qt::CaseInsensitive) == 0)
                return true;
            // For example, "姓名" (2 characters) against "学生姓名" (4) differs by 2 and is contained,
            // so it matches. A 20-character sentence containing "学生姓名" differs by 16 and does not.
            // A single character can match only exactly.
            if (text.size() >= 2 && qAbs(text.size() - title.size()) <= kSlack &&
                (title.contains(text, Qt::CaseInsensitive) || text.contains(title, Qt::CaseInsensitive)))
                return true;
        }
    }
    return false;
}

QString HeadingMismatchQuestion(const QStringList& heading)
{
    constexpr qsizetype kShown = 60;
    QStringList cells;
    for (const QString& cell : heading) {
        if (!cell.trimmed().isEmpty())
            cells << cell.trimmed();
    }
    QString shown = cells.join(QStringLiteral("、"));
    // Non-blank cells are joined with "、" and cut to 60 characters with "…", so a long row does
    // not flood the dialog.
    if (shown.size() > kShown)
        shown = shown.left(kShown) + QStringLiteral("…");
    return QStringLiteral("第一行与模板的列标题不符：%1，仍要导入吗？").arg(shown);
}

QString RefusalList(const QList<Refusal>& refused, int maxRows)
{
    constexpr qsizetype kShownValue = 20;
    QStringList reasons;
    // Refusals are grouped by reason, while reasons keeps the order of first occurrence, since
    // QHash has no fixed order. The pointers refer into refused, which stays unchanged during the
    // call.
    QHash<QString, QList<const Refusal*>> rowsOf;
    for (const Refusal& r : refused) {
        QList<const Refusal*>& rows = rowsOf[r.reason];
        if (rows.isEmpty())
            reasons << r.reason;
        rows << &r;
    }
    QStringList lines;
    for (const QString& reason : reasons) {
        const QList<const Refusal*>& rows = rowsOf.value(reason);
        QStringList named;
        for (const Refusal* r : rows) {
            // Once maxRows rows are named and another follows, "等" is added to the last one. With
            // 25 rows and maxRows 20, 20 are named. With exactly 20, no "等" is added.
            if (named.size() == maxRows) {
                named.last() += QStringLiteral("等");
                break;
            }
            QString where = QStringLiteral("第%1行").arg(r->row);
            // The cell at fault is quoted and cut to 20 characters with "…".
            if (!r->value.isEmpty())
                where += QStringLiteral("“%1”").arg(r->value.size() > kShownValue
                                                        ? r->value.left(kShownValue) + QStringLiteral("…")
                                                        : r->value);
            named << where;
        }
        // The count in brackets is every row refused for the reason, not only the named ones.
        lines << QStringLiteral("%1（%2 行）：%3").arg(reason).arg(rows.size()).arg(named.join(QStringLiteral("、")));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace Import
