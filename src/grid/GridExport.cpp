/*
 * Turns a GridView's current result into workbook rows. sheetColumns derives captions, widths and
 * money formats for the visible columns. TreeWriter then walks the level-0 groups recursively, or
 * the plain rows when nothing is grouped, writing each group caption, each data row with its
 * detail rows beneath it, and finally the footer of totals. WriteGridWorkbook creates a writer by
 * file format and holds binds on the view and its detail while writing. It then finishes or
 * cancels the writer before releasing the binds.
 */
#include "grid/GridExport.h"

#include "grid/GridLoader.h"
#include "grid/GridView.h"
#include "spreadsheet/WorkbookWriter.h"

#include <algorithm>

namespace {

// Converts grid pixel widths to sheet character widths. For example, a 140 px column becomes 20
// characters, and any column under 28 px is raised to the 4-character minimum in sheetColumns.
constexpr double kPixelsPerCharacter = 7.0;
constexpr int kMaxOutline = 7; // the deepest outline a workbook knows
// The progress callback is asked only at every 2000th step: 2000, 4000, and so on.
constexpr qint64 kProgressStep = 2000;

// An out-of-range column or entry 0 gives an empty cell. Money is stored as integer fen, so 12345
// exports as the number 123.45, and text kinds fall through to the entry's UTF-8 text.
QVariant cellValue(const GridStore& store, int column, quint32 row)
{
    if (column < 0 || column >= store.columnCount())
        return QVariant();
    const GridColumnData& data = store.column(column);
    const quint32 e = data.entry(int(row));
    if (e == 0)
        return QVariant();
    switch (data.kind()) {
    case GridDataKind::Integer:
        return qlonglong(data.integerValue(e));
    case GridDataKind::Money:
        return double(data.integerValue(e)) / 100.0;
    case GridDataKind::Number:
        return data.numberValue(e);
    case GridDataKind::Text:
        break;
    }
    return QString::fromUtf8(data.entryText(e));
}

QVariant summaryValue(const GridSummaryValue& v)
{
    switch (v.type) {
    case GridSummaryValue::Type::Integer:
        return qlonglong(v.integer);
    case GridSummaryValue::Type::Fen:
    case GridSummaryValue::Type::Number:
        return v.toDouble();
    case GridSummaryValue::Type::None:
        break;
    }
    return QVariant();
}

// Walks the view's tree in display order and hands every row to the writer.
class TreeWriter
{
public:
    TreeWriter(GridView& view, Sheet::WorkbookWriter& writer, const ExportProgress& progress)
        : m_view(view), m_writer(writer), m_progress(progress), m_result(view.result()),
          m_columns(view.visibleColumns())
    {
        // Counts one step per data row and per group row. Detail rows, their headings and the
        // footer take no step, so done can end below total.
        m_total = qint64(m_result->rows.size() + m_result->groups.size());
    }

    // The writer puts the column captions in the heading row itself.
    bool writeAll()
    {
        const GridResult& r = *m_result;
        // Without grouping, every result position is written in order at outline 0. With grouping,
        // the level-0 groups are the range levelStart[0] to levelStart[1], and each one recurses
        // into its children.
        if (r.groupColumns.isEmpty()) {
            for (quint32 p = 0; p < quint32(r.rows.size()); ++p) {
                if (!writeData(p, 0))
                    return false;
            }
        } else {
            for (quint32 g = r.levelStart[0]; g < r.levelStart[1]; ++g) {
                if (!writeGroup(g))
                    return false;
            }
        }
        return writeFooter();
    }

    bool cancelled() const { return m_cancelled; }

private:
    bool step()
    {
        ++m_done;
        // A false answer marks the export cancelled, which lets WriteGridWorkbook tell a cancel
        // apart from a writer failure.
        if (m_progress && m_done % kProgressStep == 0 && !m_progress(m_done, m_total)) {
            m_cancelled = true;
            return false;
        }
        return true;
    }

    bool writeGroup(quint32 group)
    {
        const GridResult& r = *m_result;
        const GridGroup& g = r.groups[group];
        // A group's outline is its level, capped at kMaxOutline, so groups deeper than 7 share the
        // deepest outline.
        if (!step() || !m_writer.writeRow({m_view.groupText(int(group))}, Sheet::RowKind::Group,
                                          std::min<int>(g.level, kMaxOutline)))
            return false;
        // Groups above the deepest level hold child groups. The deepest level holds the row
        // positions [first, end), which are written one outline deeper than the group.
        if (g.level + 1 < r.groupLevels()) {
            for (quint32 child = g.childBegin; child < g.childEnd; ++child) {
                if (!writeGroup(child))
                    return false;
            }
            return true;
        }
        for (quint32 p = g.first; p < g.end; ++p) {
            if (!writeData(p, g.level + 1))
                return false;
        }
        return true;
    }

    bool writeData(quint32 position, int outline)
    {
        const quint32 row = m_result->rows[position];
        QList<QVariant> cells;
        for (int c : std::as_const(m_columns))
            cells << cellValue(*m_result->store, c, row);
        if (!step() || !m_writer.writeRow(cells, Sheet::RowKind::Data, std::min(outline, kMaxOutline)))
            return false;
        // Detail rows go one outline below their master row, still capped at kMaxOutline.
        return writeDetail(row, std::min(outline + 1, kMaxOutline));
    }

    bool writeDetail(quint32 masterRow, int outline)
    {
        GridView* detail = m_view.detail();
        if (!detail)
            return true;
        // When there is no detail view, or no detail rows for this master row, nothing extra is
        // written. Otherwise a heading row of the detail's captions comes first, at the same
        // outline as the rows.
        const std::vector<quint32> rows = m_view.detailRows(masterRow);
        if (rows.empty())
            return true;
        const QList<int> columns = detail->visibleColumns();
        QList<QVariant> heading;
        for (int c : columns)
            heading << detail->columnCaption(c);
        if (!m_writer.writeRow(heading, Sheet::RowKind::Group, outline))
            return false;
        const auto store = detail->result()->store;
        for (quint32 row : rows) {
            QList<QVariant> cells;
            for (int c : columns)
                cells << cellValue(*store, c, row);
            if (!m_writer.writeRow(cells, Sheet::RowKind::Data, outline))
                return false;
        }
        return true;
    }

    bool writeFooter()
    {
        if (!m_view.isFooterVisible() || m_result->summaries.isEmpty())
            return true;
        const QList<GridSummaryField> summaries = m_view.summaries();
        QList<QVariant> cells;
        for (int c : std::as_const(m_columns)) {
            QVariant value;
            // Each visible column takes the first summary whose field maps to it, and later
            // summaries on the same column are dropped. The loop stops at the shorter of the
            // view's summary list and the result's.
            for (int s = 0; s < summaries.size() && s < m_result->summaries.size(); ++s) {
                if (value.isNull() && m_view.columnOfField(summaries.at(s).field) == c)
                    value = summaryValue(m_result->totals[size_t(s)]);
            }
            cells << value;
        }
        return m_writer.writeRow(cells, Sheet::RowKind::Footer);
    }

    GridView& m_view;
    Sheet::WorkbookWriter& m_writer;
    const ExportProgress& m_progress;
    std::shared_ptr<const GridResult> m_result;
    QList<int> m_columns;
    qint64 m_done = 0;
    qint64 m_total = 0;
    bool m_cancelled = false;
};

QList<Sheet::Column> sheetColumns(const GridView& view)
{
    QList<Sheet::Column> out;
    for (int c : view.visibleColumns()) {
        const GridColumnSpec& spec = view.column(c);
        Sheet::Column column;
        column.caption = view.columnCaption(c);
        column.widthChars = std::max(4.0, spec.width / kPixelsPerCharacter);
        const GridNumberFormat format = GridNumberFormat::parse(spec.displayFormat);
        // Numeric columns shown with thousands separators and two decimals, such as ",0.00", get
        // the workbook's money format. Every other column keeps the writer's default format.
        if (spec.kind != GridDataKind::Text && format.grouping && format.decimals == 2)
            column.format = Sheet::NumberFormat::Money;
        out << column;
    }
    return out;
}

} // namespace

QString ExportFileName(const QString& name, const QDate& date)
{
    return name + QStringLiteral("（导出日期") + date.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("）.xls");
}

bool WriteGridWorkbook(GridView& view, const QString& path, const QString& sheetName,
                       const ExportProgress& progress, QString* error)
{
    std::unique_ptr<Sheet::WorkbookWriter> writer = Sheet::CreateWorkbookWriter(Sheet::FormatForFile(path));
    QString failure;
    // When the writer cannot be created or opened, the function returns before any bind is held,
    // so nothing needs undoing.
    if (!writer || !writer->begin(path, sheetName, sheetColumns(view), &failure)) {
        if (error)
            *error = failure;
        return false;
    }
    // Rows that arrive from a bind meanwhile wait until the file is done.
    view.setBindsHeld(true);
    if (GridView* detail = view.detail())
        detail->setBindsHeld(true);
    TreeWriter tree(view, *writer, progress);
    bool ok = false;
    // The write ends in one of three ways. Either it completes and the writer finishes, or it is
    // cancelled and the writer is cancelled with failure left empty, or the writer reports an
    // error.
    if (tree.writeAll()) {
        ok = writer->finish(&failure);
    } else if (tree.cancelled()) {
        writer->cancel();
    } else {
        writer->finish(&failure); // fails, with the reason, and leaves nothing behind
    }
    // The writer is destroyed before the binds are released, so rows held back are applied only
    // after it is gone.
    writer.reset();
    ReturnFreedMemory(); // the workbook's table of texts
    view.setBindsHeld(false);
    if (GridView* detail = view.detail())
        detail->setBindsHeld(false);
    if (!ok && error)
        *error = failure;
    return ok;
}
