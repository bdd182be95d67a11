/*
 * Shows either a bar chart of amounts per item or a line of totals per day or month, with a label
 * for the rest of the items and a button that exports the chart as PNG. Each show method first
 * calls clear, which empties the tips, items and label and installs a fresh chart. It then fills
 * m_tips in the same order as its bars or points, so a hovered index picks its tip through
 * showTip. Item amounts are kept in m_items, so the bar names can be rewrapped when the view is
 * resized.
 */
#include "stats/StatChart.h"

#include "core/Money.h"
#include "grid/GridExport.h"
#include "widgets/MessageBoxes.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDateTimeAxis>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

QString amountText(qint64 fen)
{
    // Amounts arrive in fen and are shown through Money's display form.
    return Money::fromFen(fen).toDisplay();
}

QValueAxis* amountAxis()
{
    auto* axis = new QValueAxis;
    // Axis labels show whole yuan.
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setTitleText(QStringLiteral("金额（元）"));
    return axis;
}

/// Room of the chart that the bars do not get: the amount axis, margins.
constexpr int kBesideBars = 140;

// Names under their bars are broken into lines as wide as a bar's share of
// the chart: on one line, twenty of them leave each no more than "…".
// Chinese breaks between any two characters, other text between words.
QString wrapped(const QString& label, const QFont& font, qreal width)
{
    QTextLayout layout(label, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // Each laid-out line takes the given width, and its slice of the label is trimmed and
    // HTML-escaped. The lines are joined with <br>.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << label.mid(line.textStart(), line.textLength()).trimmed().toHtmlEscaped();
    }
    layout.endLayout();
    return lines.join(QStringLiteral("<br>"));
}

// Rounded bounds need a range: all zero would give none.
void niceRange(QValueAxis* axis, double max)
{
    // A maximum of zero or less gets the range 0 to 1, without nice numbers.
    axis->setRange(0, max > 0 ? max : 1);
    if (max > 0)
        axis->applyNiceNumbers();
}

} // namespace

StatChart::StatChart(QWidget* parent)
    : QWidget(parent), m_view(new QChartView(this)), m_others(new QLabel(this))
{
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumHeight(220);
    // Watches the view's resizes so that the bar names can be rewrapped.
    m_view->installEventFilter(this);
    m_others->setObjectName(QStringLiteral("lblOthers"));
    m_exportButton = new QPushButton(QStringLiteral("导出图片"), this);
    m_exportButton->setObjectName(QStringLiteral("btnExportChart"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_others, 1);
    bottom->addWidget(m_exportButton);
    layout->addLayout(bottom);
    connect(m_exportButton, &QPushButton::clicked, this, &StatChart::exportClick);
    // Starts with an empty chart.
    clear();
}

void StatChart::replaceChart(QChart* chart)
{
    // Each chart has a single series, so its legend is hidden.
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    QChart* old = m_view->chart();
    m_view->setChart(chart); // the view owns the new chart, not the old one
    // setChart does not delete the chart it replaces, so it is deleted here.
    delete old;
}

void StatChart::clear()
{
    m_tips.clear();
    m_items.clear();
    m_others->clear();
    replaceChart(new QChart);
}

QString StatChart::othersText() const
{
    return m_others->text();
}

void StatChart::showTip(int index)
{
    const QString text = tipText(index);
    // An empty tip text shows nothing.
    if (!text.isEmpty())
        QToolTip::showText(QCursor::pos(), text, m_view);
}

bool StatChart::eventFilter(QObject* watched, QEvent* event)
{
    // The names are wrapped anew when a bar's share of the width changes.
    if (watched == m_view && event->type() == QEvent::Resize && !m_items.isEmpty() &&
        std::abs(labelWidth(m_bars) - m_labelWidth) >= 6)
        showItemAmounts(QList<StatFigures::ItemAmount>(m_items));
    return QWidget::eventFilter(watched, event);
}

// The chart gives each name the width of the bars over one more than their
// number, less its padding.
qreal StatChart::labelWidth(int bars) const
{
    // For example, a view 940 px wide with 5 bars gives (940 - 140) / 6 - 14, about 119 px per
    // name. Names never get less than 24 px.
    return std::max<qreal>(24, qreal(m_view->width() - kBesideBars) / (std::max(1, bars) + 1) - 14);
}

void StatChart::showItemAmounts(const QList<StatFigures::ItemAmount>& items)
{
    clear();
    if (items.isEmpty())
        return;
    m_items = items;
    double max = 0;
    auto* set = new QBarSet(QStringLiteral("金额"));
    QStringList categories;
    // Largest first, from the left, each name under its bar.
    for (const StatFigures::ItemAmount& item : items) {
        // An item with others > 0 is no bar: it sets the label with its count and amount. If
        // several come, the last one wins.
        if (item.others > 0) {
            m_others->setText(
                QStringLiteral("其他 %1 项合计：%2").arg(item.others).arg(amountText(item.fen)));
            continue;
        }
        QString label = item.code.isEmpty() ? item.name : item.name + QStringLiteral("（") + item.code +
                                                               QStringLiteral("）");
        categories << label;
        *set << double(item.fen) / 100.0;
        max = std::max(max, double(item.fen) / 100.0);
        // Tips are added in bar order, so the hovered bar index is also the tip index.
        m_tips << label + QStringLiteral("：") + amountText(item.fen);
    }
    auto* series = new QBarSeries;
    series->append(set);
    connect(series, &QAbstractBarSeries::hovered, this,
            [this](bool status, int index) { status ? showTip(index) : QToolTip::hideText(); });
    auto* chart = new QChart;
    chart->addSeries(series);
    // When some items are folded into the label, the title gives the number of bars shown.
    chart->setTitle(m_others->text().isEmpty()
                        ? QStringLiteral("收费项目金额")
                        : QStringLiteral("收费项目金额（前%1项）").arg(categories.size()));
    auto* names = new QBarCategoryAxis;
    names->append(categories);
    chart->addAxis(names, Qt::AlignBottom); // gives the axis the chart's font
    // Kept so that eventFilter can recompute the name width on resize.
    m_bars = int(categories.size());
    m_labelWidth = labelWidth(m_bars);
    QStringList lines;
    for (const QString& label : std::as_const(categories))
        lines << wrapped(label, names->labelsFont(), m_labelWidth);
    // The wrapped lines replace the names as categories. Indexes are unchanged, so the tips still
    // match.
    names->setCategories(lines);
    QValueAxis* amounts = amountAxis();
    chart->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(names);
    series->attachAxis(amounts);
    niceRange(amounts, max);
    replaceChart(chart);
}

void StatChart::showTotals(const StatFigures::PeriodTotals& totals)
{
    clear();
    if (totals.points.isEmpty())
        return;
    double max = 0;
    const bool byMonth = totals.period == StatFigures::Period::Month;
    const QString format = byMonth ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd");
    auto* series = new QLineSeries;
    // Point markers are drawn only when there are at most 62 points.
    series->setPointsVisible(totals.points.size() <= 62);
    for (const StatFigures::PeriodTotal& point : totals.points) {
        // The x value is local midnight in milliseconds since the epoch, the scale QDateTimeAxis
        // uses.
        series->append(double(QDateTime(point.date, QTime(0, 0)).toMSecsSinceEpoch()),
                       double(point.fen) / 100.0);
        max = std::max(max, double(point.fen) / 100.0);
        m_tips << point.date.toString(format) + QStringLiteral("：") + amountText(point.fen);
    }
    connect(series, &QLineSeries::hovered, this, [this, series](const QPointF& point, bool state) {
        if (!state) {
            QToolTip::hideText();
            return;
        }
        // The nearest point in time: hovering reports where the pointer is.
        int nearest = -1;
        double distance = 0;
        // A linear search over all points picks the one with the smallest time difference. Its
        // index matches m_tips because both were filled in the same loop.
        for (int i = 0; i < series->count(); ++i) {
            const double d = std::abs(series->at(i).x() - point.x());
            if (nearest < 0 || d < distance) {
                nearest = i;
                distance = d;
            }
        }
        showTip(nearest);
    });
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(byMonth ? QStringLiteral("每月收款合计") : QStringLiteral("每日收款合计"));
    auto* time = new QDateTimeAxis;
    time->setFormat(format);
    // For example, 1 point gives 2 ticks, 5 points give 5 and 30 points give 10.
    time->setTickCount(std::clamp(int(totals.points.size()), 2, 10));
    chart->addAxis(time, Qt::AlignBottom);
    QValueAxis* amounts = amountAxis();
    chart->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(time);
    series->attachAxis(amounts);
    niceRange(amounts, max);
    replaceChart(chart);
}

bool StatChart::savePng(const QString& path)
{
    // Saves the view as it is rendered at its current size.
    return m_view->grab().save(path, "PNG");
}

void StatChart::exportClick()
{
    // Takes the base name from ExportFileName for today and gives it a .png suffix.
    const QString name = QFileInfo(ExportFileName(m_exportName, QDate::currentDate())).completeBaseName() +
                         QStringLiteral(".png");
    QString path =
        ChooseFile(FileDialogKind::Save, QStringLiteral("导出图片"), name, QStringLiteral("PNG (*.png)"));
    if (path.isEmpty())
        return;
    // A .png suffix is added when the chosen name has no suffix of its own.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    // A failed save shows the path it tried.
    if (!savePng(path))
        ShowError(QStringLiteral("图片没有保存：\r\n") + path);
}
