#pragma once

#include "stats/StatFigures.h"

#include <QStringList>
#include <QWidget>

class QChart;
class QChartView;
class QLabel;
class QPushButton;

/// A chart of the statistics with a button that saves it as a PNG picture:
/// either the amount per charge item as bars or the receipts' totals per
/// day or month as a line. Hovering a bar or a point shows its exact
/// amount. "其他" (the items beyond the largest) is said beside the bars,
/// not drawn as one: it would dwarf them.
class StatChart : public QWidget
{
    Q_OBJECT
public:
    explicit StatChart(QWidget* parent = nullptr);

    /// The name offered when saving: name + "（导出日期yyyy-MM-dd）.png".
    void setExportName(const QString& name) { m_exportName = name; }

    void showItemAmounts(const QList<StatFigures::ItemAmount>& items);
    void showTotals(const StatFigures::PeriodTotals& totals);
    void clear();

    QChartView* chartView() const { return m_view; }
    /// The exact amount of each bar or point, as the tooltips show it.
    QStringList tips() const { return m_tips; }
    /// What is said beside the bars about "其他" ("" when nothing).
    QString othersText() const;
    /// The tooltip text of bar or point @p index ("" when out of range).
    QString tipText(int index) const { return index >= 0 && index < m_tips.size() ? m_tips.at(index) : QString(); }

    /// Saves the chart as it is shown; false when the file could not be written.
    bool savePng(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qreal labelWidth(int bars) const;
    void exportClick();
    void replaceChart(QChart* chart);
    void showTip(int index);

    QChartView* m_view;
    QLabel* m_others;
    QPushButton* m_exportButton;
    QString m_exportName;
    QStringList m_tips;
    QList<StatFigures::ItemAmount> m_items; ///< shown as bars, kept to wrap their names anew
    int m_bars = 0;
    qreal m_labelWidth = 0;
};
