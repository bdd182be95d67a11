/*
 * Answers the expression evaluator's questions during layout. field reads a data set's current
 * row, variable resolves page, line, date, time and report variables, and aggregate computes
 * SUM/COUNT/AVG/MIN/MAX over rows the bands recorded. recordRow stores a snapshot of every data
 * set's current row under the band. valuesOf later re-evaluates an aggregate's argument on those
 * snapshots, caching one value per row, while each Scope keeps running tallies from the row count
 * its band had when the scope opened. The constructor opens the report-wide scope.
 */
#include "LayoutContext.h"

#include <QDate>
#include <QTime>

namespace report {

LayoutContext::LayoutContext(const QList<ReportDataSet>& dataSets, const QList<ReportVariable>& variables)
{
    for (const ReportDataSet& ds : dataSets) {
        // The context keeps pointers into dataSets, so that list must outlive it and must not
        // change.
        m_sets.append(&ds);
        QHash<QString, int> index;
        for (int i = 0; i < ds.fields.size(); ++i)
            index.insert(ds.fields[i].toLower(), i);
        m_fieldIndex.append(index);
        // Every data set starts at row 0.
        m_rows.append(0);
    }
    for (const ReportVariable& v : variables) {
        if (!v.name.startsWith(QLatin1Char(' ')))  // a leading space marks a category, not a variable
            m_variables.insert(v.name.toLower(), v.value);
    }
    pushScope();
}

int LayoutContext::dataSetIndex(const QString& name) const
{
    for (int i = 0; i < m_sets.size(); ++i) {
        if (m_sets[i]->name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QVariant> LayoutContext::field(const QString& dataSet, const QString& field) const
{
    const int ds = dataSetIndex(dataSet);
    if (ds < 0)
        return std::nullopt;
    const auto column = m_fieldIndex[ds].constFind(field.toLower());
    if (column == m_fieldIndex[ds].constEnd())
        return std::nullopt;
    const int row = m_rows[ds];
    if (row < 0 || row >= m_sets[ds]->rows.size())
        return QVariant();  // a known field of an empty data set prints as nothing
    return m_sets[ds]->rows[row].value(*column);
}

std::optional<QVariant> LayoutContext::variable(const QString& name) const
{
    const QString key = name.trimmed().toLower();
    // Built-in names are checked first, trimmed and in any case, so a report variable named "Date"
    // or "Page" is never reached.
    if (key == QLatin1String("page#") || key == QLatin1String("page"))
        return m_page;
    if (key == QLatin1String("totalpages#") || key == QLatin1String("totalpages"))
        return TotalPagesMark;
    if (key == QLatin1String("line#") || key == QLatin1String("line"))
        return m_line;
    if (key == QLatin1String("date"))
        return QDate::currentDate();
    if (key == QLatin1String("time"))
        return QTime::currentTime();
    const auto it = m_variables.constFind(key);
    // Variables are expressions evaluated on each lookup; evaluation nested more than 8 deep
    // returns nullopt, which stops variables that refer to themselves.
    if (it == m_variables.constEnd() || m_depth > 8)
        return std::nullopt;
    ++m_depth;
    const QVariant v = evaluateExpression(*it);
    --m_depth;
    return v;
}

QVariant LayoutContext::evaluateExpression(const QString& expression) const
{
    return evaluate(expression, *this, warnings);
}

LayoutContext::Scope LayoutContext::openScope() const
{
    Scope scope;
    for (auto it = m_bandRows.cbegin(); it != m_bandRows.cend(); ++it)
        scope.start.insert(it.key(), it.value().size());
    return scope;
}

void LayoutContext::startPage()
{
    m_pageTallies = openScope();
    // The row moved off the previous page starts one row earlier here, so it counts on this page;
    // clearing the band makes this happen only once.
    if (!m_movedBand.isEmpty())
        --m_pageTallies.start[m_movedBand];
    m_movedBand.clear();
}

void LayoutContext::recordRow(const QString& band)
{
    m_bandRows[band.toLower()].append(m_rows);
}

std::optional<QList<double>> LayoutContext::valuesOf(const QString& band, const QString& argument) const
{
    const QString key = band + QLatin1Char('\n') + argument;
    // Example: if a band recorded 10 rows and 7 values are cached for this argument, only rows 7
    // to 9 are evaluated below.
    const QList<Snapshot> rows = m_bandRows.value(band);
    if (m_values.value(key).size() >= rows.size())
        return m_values.value(key);
    if (m_computing.contains(key))
        return std::nullopt;  // the argument asks for its own aggregate
    m_computing.insert(key);
    auto* self = const_cast<LayoutContext*>(this);
    const Snapshot saved = m_rows;
    for (qsizetype i = m_values.value(key).size(); i < rows.size(); ++i) {
        // Each snapshot is made current so that field reads see that row; the rows are restored
        // afterwards.
        self->m_rows = rows[i];
        const double v = evaluateExpression(argument).toDouble();
        m_values[key].append(v);  // looked up again: the evaluation may have added keys
    }
    self->m_rows = saved;
    m_computing.remove(key);
    return m_values.value(key);
}

std::optional<QVariant> LayoutContext::aggregate(const QString& function, const QString& argument,
                                                 const QString& band) const
{
    const QString key = band.toLower();
    // Page bands use the page tallies; every other band uses the innermost scope.
    Scope& scope = m_pageScope ? m_pageTallies : m_scopes.last();
    const qsizetype first = scope.start.value(key, 0);
    // Example: with 10 rows recorded and the scope opened at 4, COUNT gives 6; on a page whose
    // band's last row moved on, it gives 5.
    const qsizetype end = m_bandRows.value(key).size() - (m_pageScope && key == m_movedBand ? 1 : 0);
    const qsizetype count = end - first;
    const QString fn = function.toUpper();
    if (fn == QLatin1String("COUNT"))
        return qlonglong(count);
    const std::optional<QList<double>> values = valuesOf(key, argument);
    if (!values)
        return std::nullopt;
    // Each scope adds every row once, in print order.
    Tally& t = scope.tallies[key + QLatin1Char('\n') + argument];
    // A tally resumes where it stopped, adding each row only once, and never adds rows from before
    // its scope opened.
    for (qsizetype i = std::max(t.upto, first); i < end; ++i) {
        const double v = values->at(i);
        t.sum += v;
        t.min = t.min ? std::min(*t.min, v) : v;
        t.max = t.max ? std::max(*t.max, v) : v;
    }
    t.upto = std::max(t.upto, end);
    if (fn == QLatin1String("SUM"))
        return t.sum;
    if (fn == QLatin1String("AVG"))
        return count == 0 ? QVariant(0.0) : QVariant(t.sum / count);
    if (fn == QLatin1String("MIN"))
        return t.min ? QVariant(*t.min) : QVariant();
    if (fn == QLatin1String("MAX"))
        return t.max ? QVariant(*t.max) : QVariant();
    // An unknown function name gives nullopt.
    return std::nullopt;
}

}  // namespace report
