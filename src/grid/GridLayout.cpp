// The layout file of a view: a small INI text with ASCII keys, written and
// read by the view itself. Columns are named by their fields, never by
// position, so a file from an older column set still fits where it can.
#include "grid/GridView.h"

#include <QHash>
#include <QStringList>

namespace {

using Section = QHash<QString, QString>;

const QString kView = QStringLiteral("View");
const QString kColumns = QStringLiteral("Columns");
constexpr int kMinWidth = 10;
constexpr int kMaxWidth = 5000;

// Reads INI text line by line. A bracketed line starts a section, and a key=value line needs a
// current section and a non-empty key. Lines before any section or without '=' are ignored. Values
// keep their spacing after '=', and a repeated key keeps its last value. For example, "Order=a;b"
// under [View] gives sections["View"]["Order"] == "a;b".
QHash<QString, Section> parseIni(const QString& text)
{
    QHash<QString, Section> sections;
    QString current;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            current = trimmed.mid(1, trimmed.size() - 2).trimmed();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (current.isEmpty() || eq <= 0)
            continue;
        sections[current].insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    return sections;
}

// These are the names used in the Summaries key; None, and any kind not listed, is written as
// none.
QString kindName(SummaryKind kind)
{
    switch (kind) {
    case SummaryKind::Sum:
        return QStringLiteral("sum");
    case SummaryKind::Count:
        return QStringLiteral("count");
    case SummaryKind::Min:
        return QStringLiteral("min");
    case SummaryKind::Max:
        return QStringLiteral("max");
    case SummaryKind::Average:
        return QStringLiteral("avg");
    case SummaryKind::None:
        break;
    }
    return QStringLiteral("none");
}

// Reverses kindName by trying each kind in turn. An unknown name gives nullopt, which drops that
// summary entry.
std::optional<SummaryKind> kindFromName(const QString& name)
{
    for (SummaryKind k : {SummaryKind::None, SummaryKind::Sum, SummaryKind::Count, SummaryKind::Min,
                          SummaryKind::Max, SummaryKind::Average}) {
        if (kindName(k) == name)
            return k;
    }
    return std::nullopt;
}

// Only "1" and "0" count. A missing key or any other text gives nullopt, which leaves the setting
// unchanged.
std::optional<bool> flag(const Section& section, const QString& key)
{
    const QString v = section.value(key).trimmed();
    if (v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// Line breaks are removed so a value cannot start a new line and change the INI structure when it
// is read back.
QString oneLine(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

} // namespace

// Columns are written by field name. Order is in display order, Sort as field:asc or field:desc,
// and Summaries as field:kind:format, each list joined by ';'. [Columns] holds <field>.Width and
// <field>.Visible for every column, shown or not.
QString GridView::layoutText() const
{
    QStringList order, sort, summaries;
    for (int c : m_order)
        order << m_columns.at(c).field;
    for (const GridSortField& s : m_sort)
        sort << s.field + (s.order == Qt::AscendingOrder ? QStringLiteral(":asc") : QStringLiteral(":desc"));
    for (const GridSummaryField& s : m_summaries)
        summaries << s.field + QLatin1Char(':') + kindName(s.kind) + QLatin1Char(':') +
                         oneLine(s.displayFormat);
    QString out;
    out += QStringLiteral("[View]\nVersion=1\n");
    out += QStringLiteral("Order=") + order.join(QLatin1Char(';')) + QLatin1Char('\n');
    out += QStringLiteral("Sort=") + sort.join(QLatin1Char(';')) + QLatin1Char('\n');
    out += QStringLiteral("Group=") + m_grouping.join(QLatin1Char(';')) + QLatin1Char('\n');
    out += QStringLiteral("Find=") + oneLine(m_findText) + QLatin1Char('\n');
    out += QStringLiteral("Summaries=") + summaries.join(QLatin1Char(';')) + QLatin1Char('\n');
    out += QStringLiteral("GroupByBox=%1\nFooter=%2\n").arg(int(m_groupByBox)).arg(int(m_footer));
    out += QStringLiteral("\n[Columns]\n");
    for (const GridColumnSpec& c : m_columns)
        out += QStringLiteral("%1.Width=%2\n%1.Visible=%3\n").arg(c.field).arg(c.width).arg(int(c.visible));
    return out;
}

namespace {

// A list applies when one of its entries is valid, or when it is empty on
// purpose; a list of nothing but bad entries leaves the view as it is.
template <typename T, typename Parse>
std::optional<QList<T>> parseList(const Section& section, const QString& key, Parse parse)
{
    // A missing key gives nullopt, which keeps the view as it is. An empty value gives an empty
    // list, so "Sort=" clears the sort. "Sort=x:asc;zz:up" keeps only x when zz:up fails to parse,
    // while "Sort=zz:up" alone leaves the sort unchanged.
    if (!section.contains(key))
        return std::nullopt;
    const QStringList items = section.value(key).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QList<T> out;
    for (const QString& item : items) {
        if (const std::optional<T> value = parse(item.trimmed()))
            out << *value;
    }
    if (out.isEmpty() && !items.isEmpty())
        return std::nullopt;
    return out;
}

} // namespace

bool GridView::applyLayoutText(const QString& text)
{
    const QHash<QString, Section> sections = parseIni(text);
    // Text with neither section is not a layout and changes nothing.
    if (!sections.contains(kView) && !sections.contains(kColumns))
        return false;
    const Section view = sections.value(kView);
    // All changes are made between beginUpdate and endUpdate, and columnsChanged is emitted once
    // at the end.
    beginUpdate();
    applyColumnLayout(view, sections.value(kColumns));
    // Each Sort entry needs a known field and exactly asc or desc. The field stored is the
    // column's own field, not the text from the file.
    const auto sort = parseList<GridSortField>(view, QStringLiteral("Sort"), [this](const QString& item) {
        const QStringList parts = item.split(QLatin1Char(':'));
        const int c = columnOfField(parts.value(0).trimmed());
        const QString order = parts.value(1).trimmed();
        if (c < 0 || (order != QLatin1String("asc") && order != QLatin1String("desc")))
            return std::optional<GridSortField>();
        return std::optional<GridSortField>({m_columns.at(c).field, order == QLatin1String("asc")
                                                                        ? Qt::AscendingOrder
                                                                        : Qt::DescendingOrder});
    });
    if (sort)
        setSort(*sort);
    const auto grouping = parseList<QString>(view, QStringLiteral("Group"), [this](const QString& field) {
        return columnOfField(field) >= 0 ? std::optional<QString>(field) : std::nullopt;
    });
    if (grouping)
        setGrouping(*grouping);
    // The find text is applied whenever the key exists, even when its value is empty.
    if (view.contains(QStringLiteral("Find")))
        setFindText(view.value(QStringLiteral("Find")));
    const auto summaries =
        parseList<GridSummaryField>(view, QStringLiteral("Summaries"), [this](const QString& item) {
            // The format is everything after the second colon, so it may itself contain colons:
            // "amt:sum:,0.00" gives field amt, kind sum and format ",0.00". Without a second
            // colon, second is -1 and fails second > first, so the entry is dropped. A None kind
            // is dropped as well.
            const int first = int(item.indexOf(QLatin1Char(':')));
            const int second = int(item.indexOf(QLatin1Char(':'), first + 1));
            const int c = first > 0 ? columnOfField(item.left(first).trimmed()) : -1;
            const auto kind = second > first ? kindFromName(item.mid(first + 1, second - first - 1).trimmed())
                                             : std::nullopt;
            if (c < 0 || !kind || *kind == SummaryKind::None)
                return std::optional<GridSummaryField>();
            return std::optional<GridSummaryField>({m_columns.at(c).field, *kind, item.mid(second + 1)});
        });
    if (summaries)
        setSummaries(*summaries);
    if (const auto box = flag(view, QStringLiteral("GroupByBox")))
        setGroupByBoxVisible(*box && m_groupingAllowed);
    if (const auto footer = flag(view, QStringLiteral("Footer")))
        setFooterVisible(*footer);
    endUpdate();
    emit columnsChanged();
    return true;
}

void GridView::applyColumnLayout(const QHash<QString, QString>& view, const QHash<QString, QString>& columns)
{
    const auto named = parseList<int>(view, QStringLiteral("Order"), [this](const QString& field) {
        const int c = columnOfField(field);
        return c >= 0 ? std::optional<int>(c) : std::nullopt;
    });
    // The named columns come first, and the rest follow in their current order, because m_order is
    // appended and repeats are skipped. A file order c,a with a current order a,b,c gives c,a,b.
    if (named) {
        QList<int> order;
        for (int c : *named + m_order) {
            if (!order.contains(c))
                order << c;
        }
        setColumnOrder(order);
    }
    for (int c = 0; c < columnCount(); ++c) {
        const QString field = m_columns.at(c).field;
        bool ok = false;
        const int width = columns.value(field + QStringLiteral(".Width")).trimmed().toInt(&ok);
        // Widths that are not integers or fall outside 10 to 5000 are ignored. Visibility changes
        // only when the flag is 0 or 1.
        if (ok && width >= kMinWidth && width <= kMaxWidth)
            setColumnWidth(c, width);
        if (const auto visible = flag(columns, field + QStringLiteral(".Visible")))
            setColumnVisible(c, *visible);
    }
}
