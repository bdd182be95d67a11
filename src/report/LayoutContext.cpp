#include "LayoutContext.h"

#include <QDate>
#include <QTime>

namespace report {

LayoutContext::LayoutContext(const QList<ReportDataSet>& dataSets, const QList<ReportVariable>& variables)
{
    for (const ReportDataSet& ds : dataSets) {
        m_sets.append(&ds);
        QHash<QString, int> index;
        for (int i = 0; i < ds.fields.size(); ++i)
            index.insert(ds.fields[i].toLower(), i);
        m_fieldIndex.append(index);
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

void LayoutContext::recordRow(const QString& band)
{
    const QString key = band.toLower();
    for (auto& scope : m_scopes)
        scope[key].append(m_rows);
    m_pageRows[key].append(m_rows);
}

std::optional<QVariant> LayoutContext::aggregate(const QString& function, const QString& argument,
                                                 const QString& band) const
{
    const auto& scope = m_pageScope ? m_pageRows : m_scopes.last();
    const QList<Snapshot> rows = scope.value(band.toLower());
    const QString fn = function.toUpper();
    if (fn == QLatin1String("COUNT"))
        return qlonglong(rows.size());
    auto* self = const_cast<LayoutContext*>(this);
    const Snapshot saved = m_rows;
    double sum = 0;
    std::optional<double> min, max;
    for (const Snapshot& s : rows) {
        self->m_rows = s;
        const double v = evaluateExpression(argument).toDouble();
        sum += v;
        min = min ? std::min(*min, v) : v;
        max = max ? std::max(*max, v) : v;
    }
    self->m_rows = saved;
    if (fn == QLatin1String("SUM"))
        return sum;
    if (fn == QLatin1String("AVG"))
        return rows.isEmpty() ? QVariant(0.0) : QVariant(sum / rows.size());
    if (fn == QLatin1String("MIN"))
        return min ? QVariant(*min) : QVariant();
    if (fn == QLatin1String("MAX"))
        return max ? QVariant(*max) : QVariant();
    return std::nullopt;
}

}  // namespace report
