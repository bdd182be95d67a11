#pragma once

#include "receipts/NumberRegister.h"

#include <QWidget>

#include <atomic>
#include <memory>

class DataGrid;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;

/// "收据号登记": the register of receipt numbers for a range of days
/// (NumberRegister.h), on three tabs: every number with its state
/// ("号码明细", tvList), one line per prefix and day with its counts ("号段",
/// tvRange) and the numbers of no scheme ("方案外号码", tvOther); the totals
/// per state beside the buttons. "查询" works the register out in the
/// background, "导出" exports the tab shown to Excel, "打印" previews the
/// register through the template "收据号登记". Opened from the receipt
/// list, kept, modeless; it only reads, so every user may open it.
class TfrmNumberRegister : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmNumberRegister(QWidget* parent = nullptr);
    ~TfrmNumberRegister() override;

    /// The window of the run, made on first use and shown.
    static TfrmNumberRegister* ShowInstance(QWidget* owner);

    DataGrid* numberGrid() const { return m_numbers; }
    DataGrid* rangeGrid() const { return m_ranges; }
    DataGrid* outsideGrid() const { return m_outside; }
    /// The register shown (empty before the first query).
    const NumberRegister::Register& shown() const { return *m_register; }

    void btnQueryClick();

signals:
    /// A query ended and its rows are shown.
    void queried();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupUi();
    void connectSignals();
    void btnExportClick();
    void btnPrintClick();

    QDateEdit* m_begin = nullptr;
    QDateEdit* m_end = nullptr;
    QPushButton* m_query = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_print = nullptr;
    QLabel* m_totals = nullptr;
    QTabWidget* m_tabs = nullptr;
    DataGrid* m_numbers = nullptr;
    DataGrid* m_ranges = nullptr;
    DataGrid* m_outside = nullptr;
    std::shared_ptr<const NumberRegister::Register> m_register;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};
