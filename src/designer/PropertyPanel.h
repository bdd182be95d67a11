#pragma once

#include "designer/DesignDocument.h"
#include "report/DataFields.h"

#include <QScrollArea>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;

namespace designer {

/// The properties of what is selected: position and size in mm, text (with
/// the expression helper), font, colour, alignment, word wrap, frame, fill,
/// rotation, display format, data binding, picture, shape and barcode of
/// objects (several objects change together); height, data and keep flags
/// of a band; paper, orientation, margins and background of the page.
class PropertyPanel : public QScrollArea
{
    Q_OBJECT
public:
    PropertyPanel(DesignDocument* document, QList<report::DataFieldInfo> fields, QWidget* parent = nullptr);

    /// Puts the cursor into the text of the selected object.
    void editText();

private:
    void buildObjectSections(QWidget* page);
    void buildBandSection(QWidget* page);
    void buildPageSection(QWidget* page);
    void refresh();
    /// The object list: the page, its bands and every object, the selection current.
    void fillObjectList();
    void objectChosen(int index);
    void refreshObjects();
    void refreshBand();
    void refreshPage();
    void fillFieldCombo(QComboBox* fields, const QString& dataSet);

    /// Changes every selected object as one step named @p what.
    void change(const QString& what, const std::function<void(report::ReportObject&)>& fn);
    void changeBand(const QString& what, const std::function<void(report::ReportBand&)>& fn);
    void changePage(const QString& what, const std::function<void(report::ReportPage&)>& fn);
    void bindData();
    void chooseColor(const char* what);
    void choosePicture();
    void chooseBackPicture();
    void openExpressionHelper();
    void renameObject();
    /// An angle typed or picked in the rotation box.
    void rotationTyped(const QString& text);
    void paperSizeChosen(int index);
    void paperSideChanged();
    void orientationChosen(int index);

    QDoubleSpinBox* mmBox(const char* name, double min, double max);
    QCheckBox* check(const char* name, const QString& text);
    QComboBox* combo(const char* name, const QStringList& items);
    QToolButton* colorButton(const char* name);

    DesignDocument* m_doc;
    QList<report::DataFieldInfo> m_fields;
    bool m_updating = false;

    QComboBox* m_objects = nullptr;
    QLabel* m_heading = nullptr;
    QGroupBox* m_geometry = nullptr;
    QGroupBox* m_textGroup = nullptr;
    QGroupBox* m_fontGroup = nullptr;
    QGroupBox* m_frameGroup = nullptr;
    QGroupBox* m_dataGroup = nullptr;
    QGroupBox* m_pictureGroup = nullptr;
    QGroupBox* m_shapeGroup = nullptr;
    QGroupBox* m_barcodeGroup = nullptr;
    QGroupBox* m_bandGroup = nullptr;
    QGroupBox* m_pageGroup = nullptr;

    QLineEdit* m_name = nullptr;
    QDoubleSpinBox* m_left = nullptr;
    QDoubleSpinBox* m_top = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;

    QPlainTextEdit* m_text = nullptr;
    QComboBox* m_hAlign = nullptr;
    QComboBox* m_vAlign = nullptr;
    QCheckBox* m_wordWrap = nullptr;
    QCheckBox* m_autoWidth = nullptr;
    QComboBox* m_stretch = nullptr;
    QComboBox* m_rotation = nullptr;
    QComboBox* m_formatKind = nullptr;
    QComboBox* m_formatStr = nullptr;

    QComboBox* m_fontName = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_underline = nullptr;
    QToolButton* m_fontColor = nullptr;

    QCheckBox* m_frameSides[4] = {};
    QDoubleSpinBox* m_frameWidth = nullptr;
    QComboBox* m_frameStyle = nullptr;
    QToolButton* m_frameColor = nullptr;
    QToolButton* m_fillColor = nullptr;

    QComboBox* m_dataSet = nullptr;
    QComboBox* m_dataField = nullptr;

    QCheckBox* m_stretched = nullptr;
    QCheckBox* m_keepAspect = nullptr;
    QCheckBox* m_center = nullptr;

    QComboBox* m_shape = nullptr;
    QCheckBox* m_diagonal = nullptr;

    QComboBox* m_barType = nullptr;
    QLineEdit* m_barExpression = nullptr;

    QLabel* m_bandKind = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
    QComboBox* m_bandDataSet = nullptr;
    QSpinBox* m_rowCount = nullptr;
    QCheckBox* m_bandStretched = nullptr;
    QCheckBox* m_startNewPage = nullptr;
    QCheckBox* m_keepTogether = nullptr;
    QCheckBox* m_keepChild = nullptr;
    QCheckBox* m_keepHeader = nullptr;
    QCheckBox* m_keepFooter = nullptr;
    QCheckBox* m_printOnFirstPage = nullptr;

    QComboBox* m_paperSize = nullptr;
    QDoubleSpinBox* m_paperWidth = nullptr;
    QDoubleSpinBox* m_paperHeight = nullptr;
    QComboBox* m_orientation = nullptr;
    QDoubleSpinBox* m_margins[4] = {};
    QCheckBox* m_backVisible = nullptr;
    QCheckBox* m_backPrintable = nullptr;
    QToolButton* m_clearBack = nullptr;
};

} // namespace designer
