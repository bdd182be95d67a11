#pragma once

#include "widgets/BaseFrm.h"

class DataGrid;
class QLabel;

/// "打印记录": every log row of one receipt, oldest first: its prints (with
/// template, printer and copies), the PDF files written of it, voids and
/// their taking back, deletions of its lines, each with who, when and why.
/// Read only: the log cannot be changed.
class TfrmPrintLog : public TfrmBase
{
    Q_OBJECT
public:
    TfrmPrintLog(const QString& receiptNo, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }

private:
    void showCounts();

    DataGrid* m_grid = nullptr;
    QLabel* m_counts = nullptr;
};
