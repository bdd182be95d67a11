/*
 * Lays out a report template against its data sets as pages of positioned items. runPage builds a
 * tree of data nodes from the visible bands of one template page, sorted by their top, then prints
 * each root row by row, recursing into its detail nodes and opening and closing groups as their
 * condition values change. printBand measures a band and starts a new page when the band would
 * pass the bottom. While a Keep is open, the engine records where the block began, so
 * moveKeptBlock can carry the whole block to the next page. startPage and finishPage place titles,
 * headers, reprinted data headers and footers, and limits on pages and bands stop a run that grows
 * too long.
 */
#include "LayoutEngine.h"

#include "DelphiStream.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace report {

namespace {

// Gives each data band kind its nesting depth; zero marks every other kind, which buildTree reads
// as "not a data band".
int dataLevel(BandKind kind)
{
    switch (kind) {
    case BandKind::MasterData: return 1;
    case BandKind::DetailData: return 2;
    case BandKind::SubdetailData: return 3;
    default: return 0;
    }
}

}  // namespace

LayoutEngine::LayoutEngine(const ReportTemplate& report, const QList<ReportDataSet>& dataSets, QStringList* warnings)
    : m_report(report), m_ctx(dataSets, report.variables), m_warnings(warnings)
{
    // Expression warnings are gathered apart and merged at the end of run, so warnOnce drops
    // duplicates across both sources.
    m_ctx.warnings = &m_exprWarnings;
}

void LayoutEngine::warnOnce(const QString& message)
{
    // A null list means the caller wants no warnings; a message already present is not added
    // again.
    if (m_warnings && !m_warnings->contains(message))
        m_warnings->append(message);
}

LaidOutReport LayoutEngine::run()
{
    warnAboutScripts();
    for (const ReportPage& page : m_report.pages) {
        if (m_stopped)
            break;
        runPage(page);
    }
    // Page counts are known only now.
    const QString total = QString::number(m_out.pages.size());
    for (LaidOutPage& page : m_out.pages) {
        for (LaidOutItem& item : page.items) {
            // Every occurrence of the mark is replaced; with 12 pages laid out, each one becomes
            // "12".
            if (item.text.contains(TotalPagesMark))
                item.text.replace(TotalPagesMark, total);
        }
    }
    for (const QString& w : std::as_const(m_exprWarnings))
        warnOnce(w);
    return m_out;
}

void LayoutEngine::warnAboutScripts()
{
    for (const RawAttribute& a : m_report.extra) {
        if (a.first != QLatin1String("ScriptText.Text"))
            continue;
        // Folding case and whitespace and then removing spaces makes an empty body count as no
        // script in any spelling; "Begin\n  End." becomes "beginend." and raises no warning.
        QString script = a.second.simplified().toLower();
        script.remove(QLatin1Char(' '));
        if (!script.isEmpty() && script != QLatin1String("beginend."))
            warnOnce(QStringLiteral("模板中的脚本不会运行，依赖脚本的内容可能显示为空或显示设计时的文字"));
    }
}

const ReportBand* LayoutEngine::bandOf(BandKind kind) const
{
    // Returns the first visible band of the kind in the page's stored order, not the sorted order;
    // hidden bands are skipped, so a hidden footer reserves no room.
    for (const ReportBand& b : m_page->bands) {
        if (b.kind == kind && b.visible)
            return &b;
    }
    return nullptr;
}

void LayoutEngine::buildTree(const ReportPage& page)
{
    // m_nodes is a deque, so the node addresses kept in m_roots and in children stay valid as more
    // nodes are appended.
    m_nodes.clear();
    m_roots.clear();
    QList<const ReportBand*> sorted;
    for (const ReportBand& b : page.bands)
        sorted.append(&b);
    // File order is creation order; the print order is the designed position.
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->top < b->top; });
    // A header or group header waits here for the next data band; one that has no data band below
    // it is never attached to a node.
    const ReportBand* header = nullptr;
    QList<const ReportBand*> groups;
    QList<DataNode*> open;  // the last data node of each level
    for (const ReportBand* b : std::as_const(sorted)) {
        if (!b->visible)
            continue;
        if (b->kind == BandKind::Header) {
            header = b;
        } else if (b->kind == BandKind::GroupHeader) {
            groups.append(b);
        } else if (const int level = dataLevel(b->kind)) {
            DataNode& node = m_nodes.emplace_back();
            node.band = b;
            node.header = std::exchange(header, nullptr);
            node.groupHeaders = std::exchange(groups, {});
            // Footer slots start as null, so a group without a footer still keeps its position
            // aligned with its header.
            node.groupFooters = QList<const ReportBand*>(node.groupHeaders.size(), nullptr);
            // Dropping open levels at or below this one makes the node a child of the nearest
            // shallower node. With open = [Master, Detail], a new Detail goes under Master, and a
            // new Master becomes a root.
            while (open.size() >= level)
                open.removeLast();
            if (open.isEmpty())
                m_roots.append(&node);
            else
                open.last()->children.append(&node);
            open.append(&node);
        } else if (b->kind == BandKind::Footer) {
            // A footer goes to the deepest open node that has none yet, so footers placed below
            // nested bands pair with the inner node first.
            for (auto it = open.rbegin(); it != open.rend(); ++it) {
                if (!(*it)->footer) {
                    (*it)->footer = b;
                    break;
                }
            }
        } else if (b->kind == BandKind::GroupFooter) {
            for (auto it = open.rbegin(); it != open.rend(); ++it) {
                DataNode* n = *it;
                // Group footers fill from the innermost group outward: with headers [A, B], the
                // first footer seen takes slot 1 (B) and the second takes slot 0 (A).
                if (n->footersSeen < n->groupHeaders.size()) {
                    n->groupFooters[n->groupHeaders.size() - 1 - n->footersSeen++] = b;
                    break;
                }
            }
        }
    }
}

void LayoutEngine::runPage(const ReportPage& page)
{
    m_page = &page;
    // Cleared so each template page decodes its own background picture, once, in startPage.
    m_background.clear();
    buildTree(page);
    m_firstPage = true;
    startPage();
    for (const DataNode* node : std::as_const(m_roots)) {
        if (m_stopped)
            break;
        runNode(*node);
    }
    if (!m_stopped)
        printBand(bandOf(BandKind::ReportSummary));
    finishPage();
}

void LayoutEngine::runNode(const DataNode& node)
{
    const ReportBand& band = *node.band;
    // dataSet stays -1 when the band has a fixed rowCount or no data set name; rows then repeat
    // the band without moving any data cursor.
    int dataSet = -1;
    int rows = band.rowCount;
    if (!band.dataSetName.isEmpty() && band.rowCount == 0) {
        dataSet = m_ctx.dataSetIndex(band.dataSetName);
        if (dataSet < 0) {
            warnOnce(QStringLiteral("报表没有收到数据源“%1”，区域 %2 不打印").arg(band.dataSetName, band.name));
            return;
        }
        rows = m_ctx.rowCount(dataSet);
    }
    // With zero rows, neither the header nor the footer prints.
    if (rows <= 0)
        return;
    m_ctx.pushScope();
    // While its rows print, the node stays in m_running so that startPage can reprint its header
    // on each new page.
    m_running.append(&node);
    // The header waits for the first row, the last row for the footer.
    Keep headerKeep(this, band.keepHeader && node.header);
    printBand(node.header);
    // Starts closed; runRows opens it just before the last row, so that row and the footer move
    // together, and it ends after the footer.
    Keep footerKeep(this, false);
    runRows(node, dataSet, rows, &headerKeep, &footerKeep);
    printBand(node.footer);
    footerKeep.end();
    m_running.removeLast();
    m_ctx.popScope();
}

void LayoutEngine::runRows(const DataNode& node, int dataSet, int rows, Keep* headerKeep, Keep* footerKeep)
{
    QList<QVariant> groupValues;
    for (int r = 0; r < rows && !m_stopped; ++r) {
        // With rows = 5 the keep begins at r = 4, before that row is printed.
        if (r == rows - 1 && node.band->keepFooter && node.footer)
            footerKeep->begin();
        if (dataSet >= 0)
            m_ctx.setRow(dataSet, r);
        if (!node.band->filter.trimmed().isEmpty()) {
            // A filter the evaluator cannot compute leaves the row in.
            const QVariant keep = m_ctx.evaluateExpression(bareExpression(node.band->filter));
            if (keep.isValid() && !keep.toBool())
                continue;
        }
        // The line number is the row's position in the data, so rows that the filter skipped still
        // count.
        m_ctx.setLine(r + 1);
        openGroups(node, &groupValues, r == 0);
        m_ctx.recordRow(node.band->name);
        // The break happens only once the page has body content, so the first row on a fresh page
        // does not leave an empty page behind.
        if (node.band->startNewPage && m_pageHasBody)
            newPage();
        // Keeps a row with its detail rows only when there are children; the keep ends at the end
        // of each iteration.
        Keep rowKeep(this, node.band->keepTogether && !node.children.isEmpty());
        printBand(node.band);
        // The header's keep ends after the first printed row, so the header always travels with at
        // least one row.
        headerKeep->end();
        for (const DataNode* child : node.children)
            runNode(*child);
    }
    // All of the node's groups close once its rows are done, printing their footers innermost
    // first.
    closeGroups(node, 0);
}

void LayoutEngine::openGroups(const DataNode& node, QList<QVariant>* values, bool firstRow)
{
    if (node.groupHeaders.isEmpty())
        return;
    QList<QVariant> now;
    for (const ReportBand* g : node.groupHeaders)
        now.append(m_ctx.evaluateExpression(bareExpression(g->condition)));
    // changed ends as the outermost group whose value differs, and every group inside it reopens.
    // For [2024, "A"] then [2024, "B"], changed is 1, so only B's footer and header print. Equal
    // values give 2, and nothing happens. On the first row, changed stays 0 and every header
    // prints.
    qsizetype changed = 0;
    if (!firstRow) {
        changed = now.size();
        for (qsizetype i = 0; i < now.size(); ++i) {
            // value(i) returns an invalid QVariant past the end of the list.
            if (now[i] != values->value(i)) {
                changed = i;
                break;
            }
        }
        if (changed == now.size())
            return;
        closeGroups(node, int(changed));
    }
    *values = now;
    for (qsizetype i = changed; i < node.groupHeaders.size(); ++i) {
        // Each opened group pushes a scope, which the popScope in closeGroups matches.
        m_ctx.pushScope();
        printBand(node.groupHeaders[i]);
    }
}

void LayoutEngine::closeGroups(const DataNode& node, int from)
{
    // Footers are printed with the rows of the group that ends, before the next row is current.
    for (qsizetype i = node.groupHeaders.size() - 1; i >= from; --i) {
        printBand(node.groupFooters[i]);
        // The scope is popped even when the footer slot is null, because printBand ignores a null
        // band.
        m_ctx.popScope();
    }
}

bool LayoutEngine::printBand(const ReportBand* band, int childDepth)
{
    if (!band || m_stopped)
        return false;
    // Every band counts, including page headers, footers and children; setting m_stopped ends the
    // loops that check it.
    if (++m_bandsPrinted > MaxBands) {
        warnOnce(QStringLiteral("报表太长（超过 %1 个区域），只排了前面的部分").arg(MaxBands));
        m_stopped = true;
        return false;
    }
    // Ties this band to the child bands printed at the end of this call.
    Keep childKeep(this, band->keepChild && !band->child.isEmpty());
    QList<LaidOutItem> items;
    const double height = evaluateBand(*band, &items);
    const bool endless = m_page->endlessHeight;
    // A page breaks only on a paged page, outside header and footer printing, when body content is
    // already present, and when the band passes the bottom by more than 0.01. With m_y = 900,
    // height 60 and m_bottom = 950, 960 > 950.01 breaks.
    if (!endless && !m_noBreak && m_y + height > m_bottom + 0.01 && m_pageHasBody) {
        if (band->isData())
            m_ctx.moveLastRowToNextPage(band->name);
        // An open keep moves its whole block when it can; otherwise only this band starts the new
        // page.
        if (!moveKeptBlock())
            newPage();
        if (m_stopped)
            return false;
        items.clear();
        evaluateBand(*band, &items);  // page numbers may have changed
    }
    // Items are relative to the band; the origin adds the page's left margin, the band's own left
    // and the current y.
    const QPointF origin(m_left + band->left, m_y);
    for (LaidOutItem& item : items) {
        item.rect.translate(origin);
        m_out.pages.last().items.append(std::move(item));
    }
    m_y += height;
    // Page and column headers do not count as body, so a page holding only them neither breaks nor
    // honours startNewPage.
    if (band->kind != BandKind::PageHeader && band->kind != BandKind::ColumnHeader)
        m_pageHasBody = true;
    // Every visible Child band with the matching name prints right after this one; the depth limit
    // of 16 ends chains of children that name one another.
    if (!band->child.isEmpty() && childDepth < 16) {
        for (const ReportBand& b : m_page->bands) {
            if (b.name == band->child && b.kind == BandKind::Child && b.visible)
                printBand(&b, childDepth + 1);
        }
    }
    return true;
}

void LayoutEngine::beginKeep()
{
    // Only the outermost keep records where it began; nested keeps only raise the count.
    if (m_keepDepth++ > 0)
        return;
    m_keepPage = int(m_out.pages.size()) - 1;
    m_keepItem = m_out.pages.isEmpty() ? 0 : m_out.pages.last().items.size();
    m_keepTop = m_y;
    // A block can move only if something sits above it: body content, or the report title.
    m_keepMovable = m_pageHasBody || m_titleOnPage;
}

void LayoutEngine::endKeep()
{
    if (m_keepDepth > 0)
        --m_keepDepth;
}

bool LayoutEngine::moveKeptBlock()
{
    // Only a block with something above it on its page can gain by moving;
    // one that starts the page breaks where it must.
    if (m_keepDepth == 0 || !m_keepMovable || m_keepPage != int(m_out.pages.size()) - 1)
        return false;
    QList<LaidOutItem>& items = m_out.pages.last().items;
    // The block's items are copied out and cut from this page, then re-added below the new page's
    // headers.
    const QList<LaidOutItem> kept = items.mid(m_keepItem);
    items.resize(m_keepItem);
    const double height = m_y - m_keepTop;
    newPage();
    if (m_stopped)
        return true;
    // Shift moves the block from its old top to the first free y on the new page; with an old top
    // of 700 and a new body start of 120, it is -580.
    const double shift = m_y - m_keepTop;
    m_keepPage = int(m_out.pages.size()) - 1;
    m_keepItem = m_out.pages.last().items.size();
    m_keepTop = m_y;
    // Once moved, the block starts the body of its page, so if it still does not fit it breaks in
    // place instead of moving again.
    m_keepMovable = false;
    for (LaidOutItem item : kept) {
        item.rect.translate(0, shift);
        m_out.pages.last().items.append(std::move(item));
    }
    m_y += height;
    m_pageHasBody = m_pageHasBody || !kept.isEmpty();
    return true;
}

void LayoutEngine::startPage()
{
    // Once MaxPages exist, no page is added and the run stops.
    if (m_out.pages.size() >= MaxPages) {
        warnOnce(QStringLiteral("报表太长（超过 %1 页），只排了前面的部分").arg(MaxPages));
        m_stopped = true;
        return;
    }
    const ReportPage& p = *m_page;
    LaidOutPage page;
    page.size = QSizeF(p.paperWidth * PixelsPerMm, p.paperHeight * PixelsPerMm);
    // The picture is decoded only when it will be shown or printed, and only once per template
    // page.
    if (!p.backPicture.isEmpty() && (p.backPictureVisible || p.backPicturePrintable)) {
        if (m_background.isEmpty())
            m_background = delphi::imageFromPictureStream(p.backPicture);
        page.background = m_background;
        page.backgroundVisible = p.backPictureVisible;
        page.backgroundPrintable = p.backPicturePrintable;
    }
    m_out.pages.append(page);
    m_ctx.setPage(int(m_out.pages.size()));
    m_ctx.startPage();
    m_left = p.leftMargin * PixelsPerMm;
    m_top = p.topMargin * PixelsPerMm;
    m_y = m_top;
    // The bottom leaves room for the page footer and column footer, which finishPage places at the
    // foot of the page.
    m_bottom = page.size.height() - p.bottomMargin * PixelsPerMm;
    if (const ReportBand* footer = bandOf(BandKind::PageFooter))
        m_bottom -= footer->height;
    if (const ReportBand* footer = bandOf(BandKind::ColumnFooter))
        m_bottom -= footer->height;
    m_pageHasBody = false;
    placePageObjects();

    const ReportBand* title = m_firstPage ? bandOf(BandKind::ReportTitle) : nullptr;
    m_titleOnPage = title != nullptr;
    const ReportBand* header = bandOf(BandKind::PageHeader);
    // A page header marked not to print on the first page is dropped there.
    if (header && m_firstPage && !header->printOnFirstPage)
        header = nullptr;
    m_firstPage = false;
    // When the title does not go before the header, swapping the two makes the header print first.
    if (!p.titleBeforeHeader)
        std::swap(title, header);
    // Breaks are off here, because a break would start another page from inside startPage.
    m_noBreak = true;
    printBand(title);
    printBand(header);
    printBand(bandOf(BandKind::ColumnHeader));
    m_pageHasBody = false;
    // Headers of running data nodes that ask for it are reprinted, outermost first.
    for (const DataNode* node : std::as_const(m_running)) {
        if (node->header && node->header->reprintOnNewPage)
            printBand(node->header);
    }
    m_noBreak = false;
    m_pageHasBody = false;
}

void LayoutEngine::placePageObjects()
{
    if (m_page->objects.isEmpty())
        return;
    ReportBand band;  // objects on the page itself behave like a band that covers it
    band.kind = BandKind::Overlay;
    band.font = m_page->font;
    band.objects = m_page->objects;
    QList<LaidOutItem> items;
    evaluateBand(band, &items);
    for (LaidOutItem& item : items) {
        // Page objects are placed from the top-left margin corner, not from the current y.
        item.rect.translate(m_left, m_top);
        m_out.pages.last().items.append(std::move(item));
    }
}

void LayoutEngine::finishPage()
{
    if (m_out.pages.isEmpty())
        return;
    const double bottomMargin = m_page->bottomMargin * PixelsPerMm;
    // The rollback restores m_noBreak on both return paths.
    const QScopedValueRollback noBreak(m_noBreak, true);
    // On an endless page, the footers follow the content and the page height becomes the last
    // band's bottom plus the bottom margin.
    if (m_page->endlessHeight) {
        printBand(bandOf(BandKind::ColumnFooter));
        printBand(bandOf(BandKind::PageFooter));
        m_out.pages.last().size.setHeight(m_y + bottomMargin);
        return;
    }
    const ReportBand* columnFooter = bandOf(BandKind::ColumnFooter);
    const ReportBand* pageFooter = bandOf(BandKind::PageFooter);
    m_ctx.setPageScope(true);
    const double pageBottom = m_out.pages.last().size.height() - bottomMargin;
    // The footers sit flush at the foot of the page. Page height 1123, margin 38, page footer 40
    // and column footer 20 give m_y = 1085 - 60 = 1025.
    m_y = pageBottom - (pageFooter ? pageFooter->height : 0) - (columnFooter ? columnFooter->height : 0);
    m_bottom = pageBottom;
    printBand(columnFooter);
    printBand(pageFooter);
    m_ctx.setPageScope(false);
}

void LayoutEngine::newPage()
{
    // The old page gets its footers before the new one gets its headers.
    finishPage();
    startPage();
}

}  // namespace report

namespace report {

LaidOutReport layoutReport(const ReportTemplate& report, const QList<ReportDataSet>& dataSets, QStringList* warnings)
{
    LayoutEngine engine(report, dataSets, warnings);
    return engine.run();
}

}  // namespace report
