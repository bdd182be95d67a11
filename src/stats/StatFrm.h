#pragma once

#include "stats/StatStore.h"

#include <QWidget>

#include <atomic>
#include <memory>

class DataGrid;
class GridView;
class QCheckBox;
class QMenu;

namespace Ui {
class TfrmStat;
}

/// The receipt statistics "收据统计": a filter panel (dates, payment type,
/// accountant, rechecker, cashier, each switched on by a check box whose
/// state is remembered) over three tabs: the receipts with their lines, the
/// sales per charge item, and the timetable. "统计" loads all four views in
/// the background, so the window stays usable meanwhile; each tab exports
/// to Excel, and the receipts and sales tabs carry a chart. On a new
/// installation the dates are ticked and the four names are not; the line
/// under the panel says which conditions the shown results used.
class TfrmStat : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmStat(QWidget* parent = nullptr);
    ~TfrmStat() override;

    /// Shows the one statistics window, made on first use as a window of
    /// @p mainWindow and kept; centred on it.
    static TfrmStat* Open(QWidget* mainWindow);
    static TfrmStat* Instance();

    /// The filter the panel describes now (texts trimmed).
    StatStore::StatFilter currentFilter() const;
    /// True while a view is still loading the last run's rows.
    bool isRunning() const;

    DataGrid* receiptGrid() const;
    GridView* detailView() const { return m_detail; }
    DataGrid* saleGrid() const;
    DataGrid* timetableGrid() const;
    QMenu* popupMenu() const { return m_popup; }
    QList<GridView*> views() const;

signals:
    /// Every view of the last run has its rows (or reported its failure).
    void statFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupGrids();
    void setupPopupMenu();
    void connectSignals();
    void FormShow();
    void readCheckBoxes();
    void checkBoxClick(QCheckBox* box);
    void btnStatClick();
    void btnExportReceiptClick();
    void btnExportSaleClick();
    void btnExportTimetableClick();
    void PopupClick(int tag);
    void viewBound();
    void updateTotalsChart();
    void updateSaleChart();

    Ui::TfrmStat* ui;
    GridView* m_detail = nullptr;
    QMenu* m_popup = nullptr;
    StatStore::StatFilter m_lastFilter;
    std::shared_ptr<std::atomic<bool>> m_cancelRun;
};
