#pragma once

// Inside of layoutReport(): the data-band tree of a page and the paginator.

#include "LayoutContext.h"
#include "ReportLayout.h"

#include <deque>

namespace report {

/// A data band with what belongs to it: header and footer, the group headers
/// above it (outer first) with their footers, and its detail bands.
struct DataNode
{
    const ReportBand* band = nullptr;
    const ReportBand* header = nullptr;
    const ReportBand* footer = nullptr;
    QList<const ReportBand*> groupHeaders;
    QList<const ReportBand*> groupFooters;  ///< same positions as groupHeaders; nullptr when none
    int footersSeen = 0;
    QList<DataNode*> children;
};

class LayoutEngine
{
public:
    LayoutEngine(const ReportTemplate& report, const QList<ReportDataSet>& dataSets, QStringList* warnings);
    LaidOutReport run();

    /// Bounds that keep absurd templates or data from running away.
    static constexpr int MaxPages = 5000;
    static constexpr int MaxBands = 500000;

private:
    /// Bands printed while a Keep is open go to the next page together when
    /// one of them does not fit (KeepTogether, KeepChild, KeepHeader,
    /// KeepFooter); keeps nest, the outermost one decides.
    class Keep
    {
    public:
        Keep(LayoutEngine* engine, bool on) : m_engine(engine)
        {
            if (on)
                begin();
        }
        ~Keep() { end(); }
        void begin()
        {
            if (!m_open)
                m_engine->beginKeep();
            m_open = true;
        }
        void end()
        {
            if (m_open)
                m_engine->endKeep();
            m_open = false;
        }
        Keep(const Keep&) = delete;
        Keep& operator=(const Keep&) = delete;

    private:
        LayoutEngine* m_engine;
        bool m_open = false;
    };

    void runPage(const ReportPage& page);
    void buildTree(const ReportPage& page);
    void runNode(const DataNode& node);
    void runRows(const DataNode& node, int dataSet, int rows, Keep* headerKeep, Keep* footerKeep);
    void beginKeep();
    void endKeep();
    /// Moves what the open keep printed on this page to a new one; false
    /// when there is nothing to move (no keep, or it began the page).
    bool moveKeptBlock();
    void openGroups(const DataNode& node, QList<QVariant>* values, bool firstRow);
    void closeGroups(const DataNode& node, int from);

    bool printBand(const ReportBand* band, int childDepth = 0);
    void startPage();
    void finishPage();
    void newPage();
    void placePageObjects();
    const ReportBand* bandOf(BandKind kind) const;

    /// Items of one band, relative to its top left; returns the band's height.
    double evaluateBand(const ReportBand& band, QList<LaidOutItem>* items);
    bool makeItem(const ReportObject& object, const ReportBand& band, LaidOutItem* item);
    void fillMemo(const ReportObject& object, LaidOutItem* item);
    bool fillPicture(const ReportObject& object, LaidOutItem* item);
    void applyAlign(const ReportObject& object, double bandWidth, double bandHeight, QRectF* rect) const;
    double bandWidth(const ReportBand& band) const;
    void warnOnce(const QString& message);
    void warnAboutScripts();

    const ReportTemplate& m_report;
    LayoutContext m_ctx;
    QStringList* m_warnings;
    QStringList m_exprWarnings;
    LaidOutReport m_out;

    const ReportPage* m_page = nullptr;
    QByteArray m_background; ///< the page's background picture, decoded once per page
    std::deque<DataNode> m_nodes;
    QList<DataNode*> m_roots;
    QList<const DataNode*> m_running;  ///< data nodes being printed, for headers printed again
    double m_top = 0, m_y = 0, m_bottom = 0, m_left = 0;
    bool m_firstPage = true;
    bool m_pageHasBody = false;
    bool m_stopped = false;
    bool m_noBreak = false;  ///< while page headers and footers print
    int m_keepDepth = 0;
    int m_keepPage = 0;       ///< where the outermost open keep began: page,
    qsizetype m_keepItem = 0; ///< first item,
    double m_keepTop = 0;     ///< and top
    bool m_keepMovable = false;
    bool m_titleOnPage = false; ///< a kept block below the report title may leave it
    int m_bandsPrinted = 0;
};

}  // namespace report
