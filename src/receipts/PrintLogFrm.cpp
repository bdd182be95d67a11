/*
 * Shows the log rows of one receipt, read only, in a grid, with a label above that counts prints
 * and PDF saves. The constructor builds the widgets, binds the grid to
 * ReceiptLog::ReceiptStatement for the number and only then calls showCounts. showCounts counts
 * whatever rows the view holds at that moment.
 */
#include "receipts/PrintLogFrm.h"

#include "grid/DataGrid.h"
#include "receipts/ReceiptLog.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmPrintLog::TfrmPrintLog(const QString& receiptNo, QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmPrintLog"));
    setWindowTitle(QStringLiteral("打印记录 - ") + receiptNo);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("tvPrintLog"));
    m_grid->setColumns(ReceiptLog::Columns());
    m_grid->view()->setFooterVisible(false);
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("lblCounts"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_counts);
    // Stretch factor 1 gives the grid all extra height; the label keeps its natural height.
    layout->addWidget(m_grid, 1);
    resize(1000, 420);
    const ReceiptLog::Statement statement = ReceiptLog::ReceiptStatement(receiptNo);
    // showCounts reads the grid's rows, so it has to follow this binding.
    BindCxGrid(m_grid, statement.sql, statement.params, BindMode::Wait);
    showCounts();
}

void TfrmPrintLog::showCounts()
{
    const GridView* view = m_grid->view();
    const int action = view->columnOfField(QStringLiteral("Action"));
    int prints = 0, pdfs = 0;
    // Only visible rows are counted, and the total in the label is the visible count too. With
    // five rows, three of them kPrinted and one kPdf, the label reads 5, 3 and 1.
    for (int row = 0; row < view->visibleRowCount(); ++row) {
        const QString text = view->text(view->result()->rows[size_t(row)], action);
        // The comparison adds 1 on a match and 0 otherwise.
        prints += text == ReceiptLog::kPrinted;
        pdfs += text == ReceiptLog::kPdf;
    }
    m_counts->setText(QStringLiteral("共 %1 条记录：打印 %2 次，另存为 PDF %3 次")
                          .arg(view->visibleRowCount())
                          .arg(prints)
                          .arg(pdfs));
}
