#pragma once

#include <QDialog>
#include <QSizeF>

class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace designer {

/// Fits a printer to pre-printed forms: prints a test page (a millimetre
/// grid with two crosshairs at known places) without correction, or saves
/// it as a PDF file to be printed at its real size, takes the
/// places the crosshairs were measured at on paper, works out the offset
/// and scale, and keeps them for that printer; every later print job on it
/// is corrected.
class TfrmCalibration : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCalibration(const QSizeF& paperMm, QWidget* parent = nullptr);

private:
    void setupUi();
    void printerChosen();
    void btnPrintTestPageClick();
    /// The test page as a PDF file, for a printer this computer cannot reach.
    void btnTestPagePdfClick();
    void btnComputeClick();
    void btnSaveClick();

    QSizeF m_paper;
    QComboBox* m_printer = nullptr;
    QDoubleSpinBox* m_measured[4] = {}; ///< A x, A y, B x, B y
    QDoubleSpinBox* m_offsetX = nullptr;
    QDoubleSpinBox* m_offsetY = nullptr;
    QDoubleSpinBox* m_scale = nullptr;
    QLabel* m_message = nullptr;
};

} // namespace designer
