// What a view shows as text: cells, summaries, group rows, and which
// group and master rows are expanded.
#include "grid/GridView.h"

namespace {

// Written after each level's text in groupPath, so every level of a path ends with it, the last
// one included.
const QChar kPathSeparator(0x1f);

// The rows whose expansion differs from the expand-all switch.
void setException(QSet<QString>& exceptions, const QString& key, bool differs)
{
    // Only keys whose state differs from m_allExpanded are kept. A key set back to match the
    // switch is removed, so the set holds just the exceptions.
    if (differs)
        exceptions.insert(key);
    else
        exceptions.remove(key);
}

} // namespace

QString GridView::text(quint32 row, int column) const
{
    const auto& store = m_result->store;
    // An absent store, a column out of range or a row past the end gives an empty string. The row
    // is unsigned, so it cannot be negative.
    if (!store || column < 0 || column >= store->columnCount() || row >= quint32(store->rowCount()))
        return QString();
    return store->column(column).text(int(row));
}

QString GridView::focusedKey() const
{
    // With no rows at all the key is the text "0", not an empty string.
    if (m_result->rows.empty())
        return QStringLiteral("0");
    const auto& store = m_result->store;
    const int column = store->columnOfField(m_keyField);
    // No focused row (negative) or a key field missing from the store gives an empty key.
    if (m_focusedRow < 0 || column < 0)
        return QString();
    return text(quint32(m_focusedRow), column);
}

QString GridView::summaryText(const GridSummaryValue& value, const GridSummaryField& summary) const
{
    // The display format is parsed again on every call.
    const GridNumberFormat format = GridNumberFormat::parse(summary.displayFormat);
    switch (value.type) {
    case GridSummaryValue::Type::Fen:
        return QString::fromUtf8(FormatFen(value.integer, format));
    case GridSummaryValue::Type::Integer:
        // Count summaries print the bare number and ignore the display format.
        return QString::fromUtf8(summary.kind == SummaryKind::Count ? QByteArray::number(value.integer)
                                                                    : FormatInteger(value.integer, format));
    case GridSummaryValue::Type::Number:
        return QString::fromUtf8(FormatNumber(value.number, format));
    // None falls through to an empty string, which groupText takes as "leave this summary out".
    case GridSummaryValue::Type::None:
        break;
    }
    return QString();
}

QString GridView::footerText(const QString& field) const
{
    // Summaries are matched by index in both lists, bounded by the shorter one. The first field
    // equal to the given one, ignoring letter case, wins, and its total sits at the same index.
    for (int s = 0; s < m_result->summaries.size() && s < m_summaries.size(); ++s) {
        if (m_summaries.at(s).field.compare(field, Qt::CaseInsensitive) == 0)
            return summaryText(m_result->totals[size_t(s)], m_summaries.at(s));
    }
    return QString();
}

QString GridView::groupText(int group) const
{
    const GridResult& r = *m_result;
    const GridGroup& g = r.groups[size_t(group)];
    const int column = r.groupColumns.at(g.level);
    // The group's value is read from its first row in the grouping column. For example, caption
    // "City", value "X" and 3 rows give "City: X (3 条记录"; the closing parenthesis is added at the
    // end.
    QString out = columnCaption(column) + QStringLiteral(": ") + text(r.rows[g.first], column) +
                  QStringLiteral(" (%1 条记录").arg(g.count());
    for (int s = 0; s < r.summaries.size() && s < m_summaries.size(); ++s) {
        const QString value = summaryText(r.groupSummary(group, s), m_summaries.at(s));
        // Summaries with no value add nothing, not even the caption.
        if (!value.isEmpty())
            out += QStringLiteral(", ") + columnCaption(columnOfField(m_summaries.at(s).field)) +
                   QStringLiteral(" ") + value;
    }
    return out + QLatin1Char(')');
}

QString GridView::groupPath(int group) const
{
    const GridResult& r = *m_result;
    QString path;
    // Walks up the parent links until a negative parent, prepending each level so the root comes
    // first. A level-1 group "B" under "A" gives "A", separator, "B", separator.
    for (int g = group; g >= 0; g = r.groups[size_t(g)].parent) {
        const GridGroup& node = r.groups[size_t(g)];
        path.prepend(text(r.rows[node.first], r.groupColumns.at(node.level)) + kPathSeparator);
    }
    return path;
}

QString GridView::rowKey(quint32 row) const
{
    const auto& store = m_result->store;
    if (!store)
        return QString();
    int column = store->columnOfField(m_keyField);
    // Without the key field the master link field is used instead; with neither, the key is empty.
    if (column < 0)
        column = store->columnOfField(m_masterLinkField);
    return column < 0 ? QString() : text(row, column);
}

bool GridView::isGroupExpanded(const QString& path) const
{
    // Expanded when the switch is on and the path is not an exception, or the switch is off and it
    // is one. For example, with the switch off, only listed paths are expanded.
    return m_allExpanded != m_groupExceptions.contains(path);
}

void GridView::setGroupExpanded(const QString& path, bool expanded)
{
    // Stores the path only when the wanted state differs from the switch.
    setException(m_groupExceptions, path, expanded != m_allExpanded);
}

bool GridView::isMasterExpanded(const QString& key) const
{
    return m_allExpanded != m_masterExceptions.contains(key);
}

void GridView::setMasterExpanded(const QString& key, bool expanded)
{
    setException(m_masterExceptions, key, expanded != m_allExpanded);
}

void GridView::setAllExpanded(bool expanded)
{
    m_allExpanded = expanded;
    // Dropping both exception sets makes every group and master row follow the new switch before
    // the signal goes out.
    m_groupExceptions.clear();
    m_masterExceptions.clear();
    emit expandAllRequested(expanded);
}
