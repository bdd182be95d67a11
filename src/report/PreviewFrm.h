#pragma once

#include "report/LaidOut.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace report {

class PageView;

/// The print preview: the laid-out pages as they will print (the same
/// painter draws both), paged and zoomed, printed to the default printer or
/// saved as PDF. Emits printed() after every print job it sends.
class TfrmPreview : public QDialog
{
    Q_OBJECT
public:
    TfrmPreview(LaidOutReport report, const QString& title, const QStringList& warnings,
                QWidget* parent = nullptr);

    int pageIndex() const { return m_page; }
    int pageCount() const { return int(m_report.pages.size()); }
    /// Zoom in percent of the page's real size; 0 fits the whole page.
    void setZoom(int percent);

signals:
    void printed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi(const QStringList& warnings);
    void connectSignals();
    void showPage(int index);
    void zoomChanged(int comboIndex);
    void btnPrintClick();
    void btnSavePdfClick();

    LaidOutReport m_report;
    int m_page = 0;
    PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QComboBox* m_zoom = nullptr;
    QLabel* m_pageLabel = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_prior = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_last = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_savePdf = nullptr;
};

} // namespace report
