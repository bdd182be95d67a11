// The properties of objects; PageProperties.cpp holds those of bands and the page.
#include "designer/PropertyPanel.h"

#include "designer/ExpressionFrm.h"
#include "designer/ObjectFactory.h"
#include "widgets/MessageBoxes.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace designer {

using namespace report;

namespace {

// Offered in the font combo, which stays editable for any other name.
const QStringList kFontNames = {QStringLiteral("宋体"),
                                QStringLiteral("黑体"),
                                QStringLiteral("楷体"),
                                QStringLiteral("仿宋"),
                                QStringLiteral("微软雅黑"),
                                QStringLiteral("Arial"),
                                QStringLiteral("Times New Roman"),
                                QStringLiteral("Courier New")};
// Format strings offered for numbers. The first is also the default when the number format kind is
// picked with no format set.
const QStringList kNumberFormats = {QStringLiteral("%2.2n"), QStringLiteral("%2.2f"), QStringLiteral("%2.2m"),
                                    QStringLiteral(",0.00"), QStringLiteral("0")};
// Date formats, offered only when the format kind is date/time. The first is the default for that
// kind.
const QStringList kDateFormats = {QStringLiteral("yyyy-mm-dd"), QStringLiteral("yyyy年mm月dd日"),
                                  QStringLiteral("yyyy-mm-dd hh:nn:ss")};
// Barcode types offered in the type combo; it is editable, so other type names can be typed.
const QStringList kBarTypes = {QStringLiteral("bcCode128"),
                               QStringLiteral("bcCode39"),
                               QStringLiteral("bcCodeEAN13"),
                               QStringLiteral("bcCodeEAN8"),
                               QStringLiteral("bcCode_2_5_interleaved"),
                               QStringLiteral("bcCodeQR"),
                               QStringLiteral("bcCodePDF417"),
                               QStringLiteral("bcCodeDataMatrix")};

// Packs a colour as an integer with red in the lowest byte, green in the next and blue in the
// third: pure red is 255, pure blue is 0xFF0000.
qint64 fromQColor(const QColor& c)
{
    return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16);
}

// Shows a colour on a button as a 28 × 14 swatch. A colour toQColor cannot turn into a valid
// QColor is drawn white with a red diagonal, and its tooltip reads "无".
void paintSwatch(QToolButton* button, qint64 delphiColor)
{
    const QColor c = toQColor(delphiColor, Qt::black);
    QPixmap swatch(28, 14);
    swatch.fill(c.isValid() ? c : Qt::white);
    if (!c.isValid()) {
        QPainter p(&swatch);
        p.setPen(Qt::red);
        p.drawLine(0, 13, 27, 0);
    }
    button->setIcon(QIcon(swatch));
    button->setToolTip(c.isValid() ? c.name() : QStringLiteral("无"));
}

/// An angle as the rotation box shows it: 0° to 359°.
QString angleText(int degrees)
{
    // Folds any integer into 0 to 359: -90 becomes 270 and 450 becomes 90, because C++'s % keeps
    // the sign of the left operand.
    return QStringLiteral("%1°").arg(((degrees % 360) + 360) % 360);
}

// Memos and system memos take the text, format and data sections.
bool isText(const ReportObject& o)
{
    return o.kind == ObjectKind::Memo || o.kind == ObjectKind::SysMemo;
}

} // namespace

// Builds every section once and then only shows or hides them. Every change to the document or to
// its selection runs refresh, which picks the object, band or page sections and refills them.
PropertyPanel::PropertyPanel(DesignDocument* document, QList<DataFieldInfo> fields, QWidget* parent)
    : QScrollArea(parent), m_doc(document), m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("propertyPanel"));
    setWidgetResizable(true);
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    // The sections come and go with the selection; the page keeps the room they need (scrolling when short).
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    // Every object of the page by name, also those hidden under others.
    m_objects = new QComboBox(page);
    // Each entry's data is a QPoint made by entryOf; objectChosen turns the chosen one into a
    // selection.
    m_objects->setObjectName(QStringLiteral("cbbObjects"));
    m_objects->setToolTip(QStringLiteral("页面上的全部对象：在这里选择被遮住的对象"));
    m_objects->setMaxVisibleItems(30);
    layout->addWidget(m_objects);
    connect(m_objects, &QComboBox::activated, this, &PropertyPanel::objectChosen);
    m_heading = new QLabel(page);
    m_heading->setObjectName(QStringLiteral("lblSelection"));
    m_heading->setWordWrap(true);
    layout->addWidget(m_heading);
    buildObjectSections(page);
    buildBandSection(page);
    buildPageSection(page);
    // The layout order is the order the sections appear in. refresh decides which of them are
    // visible.
    for (QGroupBox* g : {m_geometry, m_textGroup, m_fontGroup, m_frameGroup, m_dataGroup, m_pictureGroup,
                         m_shapeGroup, m_barcodeGroup, m_bandGroup, m_pageGroup})
        layout->addWidget(g);
    layout->addStretch();
    setWidget(page);
    setMinimumWidth(290);
    connect(m_doc, &DesignDocument::changed, this, &PropertyPanel::refresh);
    connect(m_doc, &DesignDocument::selectionChanged, this, &PropertyPanel::refresh);
    // Fills the panel from the document's state at once, before the first change signal.
    refresh();
}

// A millimetre box with two decimals and a half-millimetre step; its value is in millimetres, and
// each handler converts it as its field needs.
QDoubleSpinBox* PropertyPanel::mmBox(const char* name, double min, double max)
{
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(min, max);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    // valueChanged then fires once per finished entry, not once per keystroke, so typing "12.5"
    // makes one change.
    box->setKeyboardTracking(false);
    return box;
}

QCheckBox* PropertyPanel::check(const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QComboBox* PropertyPanel::combo(const char* name, const QStringList& items)
{
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    return box;
}

// The name passed in is stored in the click handler and later matched by chooseColor to decide
// which colour is edited; string literals live for the whole program, so the pointer stays valid.
QToolButton* PropertyPanel::colorButton(const char* name)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setIconSize(QSize(28, 14));
    connect(button, &QToolButton::clicked, this, [this, name] { chooseColor(name); });
    return button;
}

// Builds the object sections. Every editor applies its value to all selected objects through
// change, which returns early while refresh is filling the editors.
void PropertyPanel::buildObjectSections(QWidget* page)
{
    constexpr double Max = 26000; // mm: what a template can hold
    m_geometry = new QGroupBox(QStringLiteral("位置和大小"), page);
    auto* g = new QFormLayout(m_geometry);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtName"));
    m_left = mmBox("edtLeft", -Max, Max);
    m_top = mmBox("edtTop", -Max, Max);
    m_width = mmBox("edtWidth", -Max, Max);
    m_height = mmBox("edtHeight", -Max, Max);
    g->addRow(QStringLiteral("名称"), m_name);
    g->addRow(QStringLiteral("左"), m_left);
    g->addRow(QStringLiteral("上"), m_top);
    g->addRow(QStringLiteral("宽"), m_width);
    g->addRow(QStringLiteral("高"), m_height);
    connect(m_name, &QLineEdit::editingFinished, this, &PropertyPanel::renameObject);
    // Connects one millimetre box to a double member of ReportObject. The value is converted with
    // toPx and passed through clampPx before it is stored.
    const auto geometry = [this](QDoubleSpinBox* box, double ReportObject::*field, const QString& what) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, field, what](double mm) {
            change(what, [&](ReportObject& o) { o.*field = clampPx(toPx(mm)); });
        });
    };
    geometry(m_left, &ReportObject::left, QStringLiteral("左边"));
    geometry(m_top, &ReportObject::top, QStringLiteral("上边"));
    geometry(m_width, &ReportObject::width, QStringLiteral("宽度"));
    geometry(m_height, &ReportObject::height, QStringLiteral("高度"));

    m_textGroup = new QGroupBox(QStringLiteral("文本"), page);
    auto* t = new QFormLayout(m_textGroup);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("mmText"));
    m_text->setFixedHeight(70);
    auto* helper = new QPushButton(QStringLiteral("表达式…"), this);
    helper->setObjectName(QStringLiteral("btnExpression"));
    m_hAlign = combo("cbbHAlign", {QStringLiteral("左对齐"), QStringLiteral("右对齐"), QStringLiteral("居中"),
                                   QStringLiteral("两端对齐")});
    m_vAlign = combo("cbbVAlign", {QStringLiteral("靠上"), QStringLiteral("靠下"), QStringLiteral("居中")});
    m_wordWrap = check("chkWordWrap", QStringLiteral("自动换行"));
    m_autoWidth = check("chkAutoWidth", QStringLiteral("宽度随文字"));
    m_stretch = combo("cbbStretchMode", {QStringLiteral("固定高度"), QStringLiteral("高度随文字"),
                                         QStringLiteral("与区域同高")});
    // Any angle, typed or picked; the quarter turns are offered.
    m_rotation = combo("cbbRotation", {QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"),
                                       QStringLiteral("270°")});
    // Typed angles are not added to the list; rotationTyped reads them and writes the normalised
    // angle back.
    m_rotation->setEditable(true);
    m_rotation->setInsertPolicy(QComboBox::NoInsert);
    m_formatKind = combo("cbbFormatKind", {QStringLiteral("文本（不格式化）"), QStringLiteral("数字"),
                                           QStringLiteral("日期时间"), QStringLiteral("是/否")});
    m_formatStr = combo("cbbFormatStr", {});
    m_formatStr->setEditable(true);
    t->addRow(m_text);
    t->addRow(helper);
    t->addRow(QStringLiteral("水平"), m_hAlign);
    t->addRow(QStringLiteral("垂直"), m_vAlign);
    t->addRow(m_wordWrap);
    t->addRow(m_autoWidth);
    t->addRow(QStringLiteral("高度"), m_stretch);
    t->addRow(QStringLiteral("旋转"), m_rotation);
    t->addRow(QStringLiteral("显示格式"), m_formatKind);
    t->addRow(QStringLiteral("格式"), m_formatStr);
    // Fires on every keystroke. refreshObjects rewrites the editor only when the stored text
    // differs, so the cursor is not reset by the change coming back.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_text->toPlainText();
        change(QStringLiteral("文本"), [&](ReportObject& o) { o.text = text; });
    });
    connect(helper, &QPushButton::clicked, this, &PropertyPanel::openExpressionHelper);
    connect(m_hAlign, &QComboBox::activated, this, [this](int i) {
        change(QStringLiteral("水平对齐"), [i](ReportObject& o) { o.hAlign = HAlign(i); });
    });
    connect(m_vAlign, &QComboBox::activated, this, [this](int i) {
        change(QStringLiteral("垂直对齐"), [i](ReportObject& o) { o.vAlign = VAlign(i); });
    });
    connect(m_wordWrap, &QCheckBox::clicked, this, [this](bool on) {
        change(QStringLiteral("自动换行"), [on](ReportObject& o) { o.wordWrap = on; });
    });
    connect(m_autoWidth, &QCheckBox::clicked, this, [this](bool on) {
        change(QStringLiteral("宽度随文字"), [on](ReportObject& o) { o.autoWidth = on; });
    });
    // Index 0 is a fixed height; 1 and 2 make the memo grow.
    connect(m_stretch, &QComboBox::activated, this, [this](int i) {
        change(QStringLiteral("高度随文字"), [i](ReportObject& o) { o.stretchMode = StretchMode(i); });
        // A memo grows only in a band that stretches: the band follows the choice.
        const int band = m_doc->selection().value(0).band;
        // Only the first selected object's band is made stretchable, as a second change after the
        // memos' own; objects outside a band are skipped.
        if (i != 0 && band >= 0 && !m_doc->page().bands[band].stretched)
            m_doc->changeBand(band, QStringLiteral("区域可伸展"), [](ReportBand& b) { b.stretched = true; });
    });
    connect(m_rotation, &QComboBox::activated, this, [this](int i) { rotationTyped(m_rotation->itemText(i)); });
    // Typed angles take effect when editing ends, not while the user types.
    connect(m_rotation->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { rotationTyped(m_rotation->currentText()); });
    // Switching kind keeps any existing format: index 0 clears it, 1 and 2 fill in the first
    // offered format only when none is set, and 3 leaves it as it is.
    connect(m_formatKind, &QComboBox::activated, this, [this](int i) {
        change(QStringLiteral("显示格式"), [i](ReportObject& o) {
            o.formatKind = FormatKind(i);
            if (i == 0)
                o.formatStr.clear();
            else if (i == 1 && o.formatStr.isEmpty())
                o.formatStr = kNumberFormats.first();
            else if (i == 2 && o.formatStr.isEmpty())
                o.formatStr = kDateFormats.first();
        });
    });
    // currentTextChanged also fires when refreshObjects clears and refills the list; the signal
    // blocker there and the m_updating guard in change keep that from writing back.
    connect(m_formatStr, &QComboBox::currentTextChanged, this, [this](const QString& s) {
        change(QStringLiteral("格式"), [&s](ReportObject& o) { o.formatStr = s; });
    });

    m_fontGroup = new QGroupBox(QStringLiteral("字体"), page);
    auto* f = new QFormLayout(m_fontGroup);
    m_fontName = combo("cbbFontName", kFontNames);
    m_fontName->setEditable(true);
    m_fontSize = new QDoubleSpinBox(this);
    m_fontSize->setObjectName(QStringLiteral("edtFontSize"));
    m_fontSize->setRange(1, 400);
    m_fontSize->setDecimals(1);
    m_fontSize->setSuffix(QStringLiteral(" 磅"));
    m_fontSize->setKeyboardTracking(false);
    m_bold = check("chkBold", QStringLiteral("粗体"));
    m_italic = check("chkItalic", QStringLiteral("斜体"));
    m_underline = check("chkUnderline", QStringLiteral("下划线"));
    m_fontColor = colorButton("btnFontColor");
    auto* styles = new QHBoxLayout;
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addWidget(m_underline);
    f->addRow(QStringLiteral("字体"), m_fontName);
    f->addRow(QStringLiteral("大小"), m_fontSize);
    f->addRow(styles);
    f->addRow(QStringLiteral("颜色"), m_fontColor);
    // Applies fn to the font of each selected object. An object that still uses its band's font
    // first gets a copy of that font, so changing one attribute keeps the others. The band is
    // taken from the first selected object; with no band, the page's font is used.
    const auto font = [this](const QString& what, std::function<void(ReportFont&)> fn) {
        change(what, [&](ReportObject& o) {
            if (o.parentFont) {
                o.parentFont = false; // the band's font, made its own
                const int band = m_doc->selection().value(0).band;
                o.font = band >= 0 ? m_doc->page().bands[band].font : m_doc->page().font;
            }
            fn(o.font);
        });
    };
    // A blank or all-space name is ignored; other names are stored trimmed.
    connect(m_fontName, &QComboBox::currentTextChanged, this, [font](const QString& name) {
        if (!name.trimmed().isEmpty())
            font(QStringLiteral("字体"), [&](ReportFont& f) { f.name = name.trimmed(); });
    });
    // The size is stored negated, in pixels at 96 per inch, rounded to two decimals: 12 pt becomes
    // -16 and 10.5 pt becomes -14. refreshObjects reverses this with abs(height) × 72 / 96.
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this, [font](double pt) {
        font(QStringLiteral("字号"),
             [pt](ReportFont& f) { f.height = -std::round(pt * 96.0 / 72 * 100) / 100; });
    });
    // Each box toggles one bit of the style mask and leaves the other bits as they are.
    const auto style = [this, font](QCheckBox* box, int bit) {
        connect(box, &QCheckBox::clicked, this, [font, bit](bool on) {
            font(QStringLiteral("字形"),
                 [bit, on](ReportFont& f) { f.style = on ? f.style | bit : f.style & ~bit; });
        });
    };
    // Bold is bit 1, italic 2 and underline 4; refreshObjects reads the same bits.
    style(m_bold, 1);
    style(m_italic, 2);
    style(m_underline, 4);

    m_frameGroup = new QGroupBox(QStringLiteral("边框和填充"), page);
    auto* fr = new QFormLayout(m_frameGroup);
    auto* sides = new QHBoxLayout;
    const char* sideNames[4] = {"chkFrameLeft", "chkFrameRight", "chkFrameTop", "chkFrameBottom"};
    const QString sideTexts[4] = {QStringLiteral("左"), QStringLiteral("右"), QStringLiteral("上"),
                                  QStringLiteral("下")};
    // Box i toggles bit 1 << i of frame.typ, so the bits are left 1, right 2, top 4 and bottom 8:
    // left and bottom on gives 9.
    for (int i = 0; i < 4; ++i) {
        m_frameSides[i] = check(sideNames[i], sideTexts[i]);
        sides->addWidget(m_frameSides[i]);
        connect(m_frameSides[i], &QCheckBox::clicked, this, [this, i](bool on) {
            change(QStringLiteral("边框"), [i, on](ReportObject& o) {
                o.frame.typ = on ? o.frame.typ | (1 << i) : o.frame.typ & ~(1 << i);
            });
        });
    }
    m_frameWidth = new QDoubleSpinBox(this);
    m_frameWidth->setObjectName(QStringLiteral("edtFrameWidth"));
    m_frameWidth->setRange(0.1, 50);
    m_frameWidth->setSingleStep(0.5);
    m_frameWidth->setKeyboardTracking(false);
    m_frameStyle = combo("cbbFrameStyle",
                         {QStringLiteral("实线"), QStringLiteral("虚线"), QStringLiteral("点线"),
                          QStringLiteral("点划线"), QStringLiteral("双点划线"), QStringLiteral("双线")});
    m_frameColor = colorButton("btnFrameColor");
    m_fillColor = colorButton("btnFillColor");
    fr->addRow(QStringLiteral("边框"), sides);
    fr->addRow(QStringLiteral("线宽"), m_frameWidth);
    fr->addRow(QStringLiteral("线型"), m_frameStyle);
    fr->addRow(QStringLiteral("线色"), m_frameColor);
    fr->addRow(QStringLiteral("填充"), m_fillColor);
    connect(m_frameWidth, &QDoubleSpinBox::valueChanged, this, [this](double w) {
        change(QStringLiteral("线宽"), [w](ReportObject& o) { o.frame.width = w; });
    });
    connect(m_frameStyle, &QComboBox::activated, this, [this](int i) {
        change(QStringLiteral("线型"), [i](ReportObject& o) { o.frame.style = FrameStyle(i); });
    });

    m_dataGroup = new QGroupBox(QStringLiteral("数据"), page);
    auto* d = new QFormLayout(m_dataGroup);
    // The data sets named by the known fields, each listed once in the order first seen, after an
    // empty entry that means no binding.
    QStringList sets{QString()};
    for (const DataFieldInfo& info : std::as_const(m_fields)) {
        if (!sets.contains(info.dataSet))
            sets << info.dataSet;
    }
    m_dataSet = combo("cbbDataSet", sets);
    m_dataField = combo("cbbDataField", {});
    m_dataField->setEditable(true);
    d->addRow(QStringLiteral("数据源"), m_dataSet);
    d->addRow(QStringLiteral("字段"), m_dataField);
    // Picking a set refills the field list for that set and binds at once; with the field text
    // left empty, that clears the binding.
    connect(m_dataSet, &QComboBox::activated, this, [this] {
        fillFieldCombo(m_dataField, m_dataSet->currentText());
        bindData();
    });
    connect(m_dataField, &QComboBox::activated, this, &PropertyPanel::bindData);

    m_pictureGroup = new QGroupBox(QStringLiteral("图片"), page);
    auto* pic = new QFormLayout(m_pictureGroup);
    auto* file = new QPushButton(QStringLiteral("从文件…"), this);
    file->setObjectName(QStringLiteral("btnPictureFile"));
    m_stretched = check("chkStretched", QStringLiteral("缩放到框的大小"));
    m_keepAspect = check("chkKeepAspect", QStringLiteral("保持比例"));
    m_center = check("chkCenter", QStringLiteral("居中"));
    pic->addRow(file);
    pic->addRow(m_stretched);
    pic->addRow(m_keepAspect);
    pic->addRow(m_center);
    connect(file, &QPushButton::clicked, this, &PropertyPanel::choosePicture);
    connect(m_stretched, &QCheckBox::clicked, this,
            [this](bool on) { change(QStringLiteral("缩放"), [on](ReportObject& o) { o.stretched = on; }); });
    connect(m_keepAspect, &QCheckBox::clicked, this, [this](bool on) {
        change(QStringLiteral("保持比例"), [on](ReportObject& o) { o.keepAspectRatio = on; });
    });
    connect(m_center, &QCheckBox::clicked, this,
            [this](bool on) { change(QStringLiteral("居中"), [on](ReportObject& o) { o.center = on; }); });

    m_shapeGroup = new QGroupBox(QStringLiteral("图形和线条"), page);
    auto* sh = new QFormLayout(m_shapeGroup);
    m_shape = combo("cbbShape", {QStringLiteral("矩形"), QStringLiteral("圆角矩形"), QStringLiteral("椭圆"),
                                 QStringLiteral("三角形"), QStringLiteral("菱形"), QStringLiteral("斜线 /"),
                                 QStringLiteral("斜线 \\")});
    m_diagonal = check("chkDiagonal", QStringLiteral("斜线"));
    sh->addRow(QStringLiteral("形状"), m_shape);
    sh->addRow(m_diagonal);
    connect(m_shape, &QComboBox::activated, this, [this](int i) {
        change(QStringLiteral("形状"), [i](ReportObject& o) { o.shape = ShapeKind(i); });
    });
    connect(m_diagonal, &QCheckBox::clicked, this,
            [this](bool on) { change(QStringLiteral("斜线"), [on](ReportObject& o) { o.diagonal = on; }); });

    m_barcodeGroup = new QGroupBox(QStringLiteral("条形码"), page);
    auto* bc = new QFormLayout(m_barcodeGroup);
    m_barType = combo("cbbBarType", kBarTypes);
    m_barType->setEditable(true);
    m_barExpression = new QLineEdit(this);
    m_barExpression->setObjectName(QStringLiteral("edtBarExpression"));
    bc->addRow(QStringLiteral("类型"), m_barType);
    bc->addRow(QStringLiteral("内容"), m_barExpression);
    connect(m_barType, &QComboBox::currentTextChanged, this, [this](const QString& type) {
        change(QStringLiteral("条码类型"), [&type](ReportObject& o) { o.barType = type.trimmed(); });
    });
    connect(m_barExpression, &QLineEdit::textEdited, this, [this](const QString& text) {
        change(QStringLiteral("条码内容"), [&text](ReportObject& o) { o.expression = text; });
    });
}

// Applies fn to every selected object as one change named by what. It does nothing while refresh
// is running (m_updating) or when nothing is selected.
void PropertyPanel::change(const QString& what, const std::function<void(ReportObject&)>& fn)
{
    if (m_updating || m_doc->selection().isEmpty())
        return;
    m_doc->changeObjects(m_doc->selection(), what, fn);
}

namespace {

/// How the object list names an object: its name and what it shows.
QString listedObject(const ReportObject& o)
{
    // Memos show their first line, pictures their bound field, barcodes their content or else
    // their type, and other objects their class name.
    QString shown;
    switch (o.kind) {
    case ObjectKind::Memo:
    case ObjectKind::SysMemo:
        shown = o.text.section(QLatin1Char('\n'), 0, 0).trimmed();
        break;
    case ObjectKind::Picture:
        shown = o.dataField.isEmpty() ? QStringLiteral("图片") : QStringLiteral("图片 ") + o.dataField;
        break;
    case ObjectKind::Barcode:
    case ObjectKind::Barcode2D:
        shown = o.expression.isEmpty() ? o.barType : o.expression;
        break;
    default:
        shown = o.className;
        break;
    }
    // Long texts are cut to 27 characters plus an ellipsis, 28 in all.
    if (shown.size() > 28)
        shown = shown.left(27) + QChar(0x2026);
    // An object with nothing to show is listed by name alone; otherwise a full-width space
    // separates name and content.
    return shown.isEmpty() ? o.name : o.name + QStringLiteral("　") + shown;
}

/// The list's entries carry what they choose: the page (-2), a band (its
/// index, no object) or an object.
QPoint entryOf(int band, int index)
{
    // The entry's x is the band (or -2 for the page) and y the object's index, -1 when the entry
    // is not an object; objectChosen relies on y < 0 meaning "no object".
    return {band, index};
}

} // namespace

// Rebuilds the whole list from the page, the page's own objects and each band with its objects,
// then selects the entry for the current selection, or the current band, or the page.
void PropertyPanel::fillObjectList()
{
    // Blocks the combo's signals while clearing and refilling, so the rebuild is not taken for a
    // choice.
    const QSignalBlocker block(m_objects);
    m_objects->clear();
    const ReportPage& page = m_doc->page();
    const QString name = page.name.isEmpty() ? QStringLiteral("Page1") : page.name;
    m_objects->addItem(QStringLiteral("页面 %1").arg(name), entryOf(-2, -1));
    // Objects lying on the page outside any band are listed right after the page entry, marked
    // with ObjectKind::NoBand as their band.
    for (int i = 0; i < page.objects.size(); ++i)
        m_objects->addItem(QStringLiteral("　页面上：") + listedObject(page.objects[i]),
                           entryOf(ObjectRef::NoBand, i));
    for (int b = 0; b < page.bands.size(); ++b) {
        const ReportBand& band = page.bands[b];
        m_objects->addItem(QStringLiteral("%1：%2").arg(bandTitle(band.kind), band.name), entryOf(b, -1));
        for (int i = 0; i < band.objects.size(); ++i)
            m_objects->addItem(QStringLiteral("　") + listedObject(band.objects[i]), entryOf(b, i));
    }
    const QList<ObjectRef> selection = m_doc->selection();
    // With several objects selected, the first one is the entry shown.
    const QPoint current = !selection.isEmpty() ? entryOf(selection.first().band, selection.first().index)
                           : m_doc->currentBand() >= 0 ? entryOf(m_doc->currentBand(), -1)
                                                       : entryOf(-2, -1);
    // findData returns -1 when no entry matches, and std::max then falls back to the page entry at
    // index 0.
    m_objects->setCurrentIndex(std::max(0, m_objects->findData(current)));
}

// An object entry selects that object alone. A band entry clears the selection and makes the band
// current; the page entry passes -1, which leaves no band current.
void PropertyPanel::objectChosen(int index)
{
    const QPoint entry = m_objects->itemData(index).toPoint();
    if (entry.y() >= 0) {
        m_doc->setSelection({{entry.x(), entry.y()}});
    } else {
        m_doc->setSelection({});
        m_doc->selectBand(entry.x() >= 0 ? entry.x() : -1);
    }
}

// Runs after every document change and selection change. Exactly one of three sets of sections is
// shown: objects when any are selected, else the band section when a band is current, else the
// page section.
void PropertyPanel::refresh()
{
    // Blocks the panel's own signals for the whole refill.
    const QSignalBlocker guard(this);
    // Every setValue, setChecked and setCurrentIndex below can run an editor's handler; with
    // m_updating set, change, changeBand and changePage return early, so filling the editors never
    // writes back to the document.
    m_updating = true;
    fillObjectList();
    const bool objects = !m_doc->selection().isEmpty();
    const bool band = !objects && m_doc->currentBand() >= 0;
    m_bandGroup->setVisible(band);
    m_pageGroup->setVisible(!objects && !band);
    if (objects)
        refreshObjects();
    else
        for (QGroupBox* g : {m_geometry, m_textGroup, m_fontGroup, m_frameGroup, m_dataGroup, m_pictureGroup,
                             m_shapeGroup, m_barcodeGroup})
            g->hide();
    if (band)
        refreshBand();
    if (!objects && !band)
        refreshPage();
    // Cleared only at the end, so handlers run by any of the setters above still see it set.
    m_updating = false;
}

// Shows the first selected object's values; a section that fits only one kind appears only when it
// applies to the whole selection, or, for picture, shape and barcode, only when one object is
// selected.
void PropertyPanel::refreshObjects()
{
    const QList<ObjectRef> selection = m_doc->selection();
    // The selection is non-empty here, since refresh calls this only then.
    const ReportObject& o = *m_doc->object(selection.first());
    // allText and bindable must hold for every selected object, the any… flags for at least one.
    bool allText = true, anyPicture = false, anyShape = false, anyBarcode = false, bindable = true;
    for (const ObjectRef& r : selection) {
        const ReportObject& x = *m_doc->object(r);
        allText = allText && isText(x);
        anyPicture = anyPicture || x.kind == ObjectKind::Picture;
        anyShape = anyShape || x.kind == ObjectKind::Shape || x.kind == ObjectKind::Line;
        anyBarcode = anyBarcode || x.kind == ObjectKind::Barcode || x.kind == ObjectKind::Barcode2D;
        bindable = bindable && (isText(x) || x.kind == ObjectKind::Picture);
    }
    // With several objects selected, the heading says that the first one's values are shown and
    // that a change applies to them all.
    m_heading->setText(
        selection.size() == 1
            ? QStringLiteral("对象 %1（%2）").arg(o.name, o.className)
            : QStringLiteral("选中 %1 个对象：显示第一个的属性，修改时全部一起改").arg(selection.size()));
    // Renaming needs exactly one object, because a name has to be unique.
    m_geometry->show();
    m_name->setEnabled(selection.size() == 1);
    m_name->setText(o.name);
    for (auto [box, v] :
         {std::pair{m_left, o.left}, {m_top, o.top}, {m_width, o.width}, {m_height, o.height}})
        box->setValue(toMm(v));
    m_textGroup->setVisible(allText);
    m_fontGroup->setVisible(allText || (anyBarcode && selection.size() == 1));
    // Follows the first object only: the frame section is hidden when it is of kind Other.
    m_frameGroup->setVisible(o.kind != ObjectKind::Other);
    m_dataGroup->setVisible(bindable);
    m_pictureGroup->setVisible(anyPicture && selection.size() == 1);
    m_shapeGroup->setVisible(anyShape && selection.size() == 1);
    m_barcodeGroup->setVisible(anyBarcode && selection.size() == 1);
    // Rewrites the text only when it differs from the stored text, so the user's own edits, coming
    // back through changed, do not reset the cursor.
    if (!m_text->hasFocus() || m_text->toPlainText() != o.text) {
        const QSignalBlocker block(m_text);
        if (m_text->toPlainText() != o.text)
            m_text->setPlainText(o.text);
    }
    m_hAlign->setCurrentIndex(int(o.hAlign));
    m_vAlign->setCurrentIndex(int(o.vAlign));
    m_wordWrap->setChecked(o.wordWrap);
    m_autoWidth->setChecked(o.autoWidth);
    m_stretch->setCurrentIndex(int(o.stretchMode));
    {
        // setEditText would fire signals; blocking them keeps the combo from reporting a typed
        // angle.
        const QSignalBlocker block(m_rotation);
        m_rotation->setEditText(angleText(o.rotation));
    }
    m_formatKind->setCurrentIndex(int(o.formatKind));
    {
        // Refilling the list fires currentTextChanged, which is connected to change; the blocker
        // keeps the clear from wiping the stored format. Date formats are offered for date/time,
        // number formats for every other kind.
        const QSignalBlocker block(m_formatStr);
        m_formatStr->clear();
        m_formatStr->addItems(o.formatKind == FormatKind::DateTime ? kDateFormats : kNumberFormats);
        m_formatStr->setEditText(o.formatStr);
    }
    // An object that uses its band's font shows that band's font. An object outside any band shows
    // its own font, even when parentFont is set.
    const ReportFont& font = o.parentFont && selection.first().band >= 0
                                 ? m_doc->page().bands[selection.first().band].font
                                 : o.font;
    {
        const QSignalBlocker block(m_fontName);
        m_fontName->setEditText(font.name);
    }
    // Reverses the negated pixel height stored by the size handler: -16 becomes 12 pt.
    m_fontSize->setValue(std::abs(font.height) * 72 / 96);
    m_bold->setChecked(font.style & 1);
    m_italic->setChecked(font.style & 2);
    m_underline->setChecked(font.style & 4);
    paintSwatch(m_fontColor, font.color);
    // Bit 1 << i matches the left, right, top, bottom order of the side boxes.
    for (int i = 0; i < 4; ++i)
        m_frameSides[i]->setChecked(o.frame.typ & (1 << i));
    m_frameWidth->setValue(o.frame.width);
    m_frameStyle->setCurrentIndex(int(o.frame.style));
    paintSwatch(m_frameColor, o.frame.color);
    paintSwatch(m_fillColor, o.fillColor);
    m_dataSet->setCurrentText(o.dataSetName);
    fillFieldCombo(m_dataField, o.dataSetName);
    m_dataField->setEditText(o.dataField);
    m_stretched->setChecked(o.stretched);
    m_keepAspect->setChecked(o.keepAspectRatio);
    m_center->setChecked(o.center);
    m_shape->setCurrentIndex(int(o.shape));
    m_shape->setEnabled(o.kind == ObjectKind::Shape);
    m_diagonal->setChecked(o.diagonal);
    m_diagonal->setEnabled(o.kind == ObjectKind::Line);
    {
        const QSignalBlocker block(m_barType);
        m_barType->setEditText(o.barType);
    }
    if (!m_barExpression->hasFocus())
        m_barExpression->setText(o.expression);
}

// Accepts an angle with or without "°" or "度", rounds it, folds it into 0 to 359 and applies it;
// "-90°" stores 270. Text that is not a number, is not finite, or exceeds 100000 in magnitude
// changes nothing.
void PropertyPanel::rotationTyped(const QString& text)
{
    if (m_updating || m_doc->selection().isEmpty())
        return;
    // Surrounding spaces are removed both before and after the unit marks are stripped, so "45 °"
    // reads as 45.
    QString digits = text.trimmed();
    digits.remove(QChar(0x00B0)).remove(QStringLiteral("度"));
    bool ok = false;
    const double angle = digits.trimmed().toDouble(&ok);
    // The 100000 limit keeps lround's result well inside int range before the cast.
    if (ok && std::isfinite(angle) && std::abs(angle) <= 100000) {
        // Adding 360 after the first % folds negative angles: -450 rounds to -450, % 360 gives
        // -90, and the result is 270.
        const int degrees = ((int(std::lround(angle)) % 360) + 360) % 360;
        change(QStringLiteral("旋转"), [degrees](ReportObject& o) { o.rotation = degrees; });
    }
    // What the object has now, also after text that is no angle.
    const QSignalBlocker block(m_rotation);
    // Puts the stored angle back into the box, which also replaces text that was not an angle.
    if (const ReportObject* o = m_doc->object(m_doc->selection().first()))
        m_rotation->setEditText(angleText(o->rotation));
}

// Lists the fields of one data set, matching set names case-insensitively, after an empty entry.
// Each entry shows the field name, a full-width space and the description, and carries the bare
// field name as its data.
void PropertyPanel::fillFieldCombo(QComboBox* fields, const QString& dataSet)
{
    const QSignalBlocker block(fields);
    // Saves the typed text before clear, so refilling the list keeps what the field box showed.
    const QString text = fields->currentText();
    fields->clear();
    fields->addItem(QString());
    for (const DataFieldInfo& info : std::as_const(m_fields)) {
        if (!info.field.isEmpty() && info.dataSet.compare(dataSet, Qt::CaseInsensitive) == 0)
            fields->addItem(info.field + QStringLiteral("　") + info.description, info.field);
    }
    // Restores the saved text; refreshObjects replaces it with the object's own field right after.
    fields->setEditText(text);
}

// Binds every selected object to the chosen set and field, or unbinds them when either is empty.
void PropertyPanel::bindData()
{
    const QString set = m_dataSet->currentText().trimmed();
    // A listed entry gives the bare field name as its data; typed text has no data, so its part
    // before the full-width space is used.
    QString field = m_dataField->currentData().toString();
    if (field.isEmpty())
        field = m_dataField->currentText().section(QStringLiteral("　"), 0, 0).trimmed();
    const QString component = dataSetComponent(m_doc->report(), set);
    change(QStringLiteral("数据绑定"), [&](ReportObject& o) {
        // Without both a set and a field, the whole binding is cleared and the text is left as it
        // was.
        if (set.isEmpty() || field.isEmpty()) {
            o.dataSet.clear();
            o.dataSetName.clear();
            o.dataField.clear();
            return;
        }
        o.dataSet = component;
        o.dataSetName = set;
        o.dataField = field;
        // Only texts get a field expression: set d and field Name give [d."Name"]. Pictures keep
        // just the binding.
        if (isText(o))
            o.text = QStringLiteral("[%1.\"%2\"]").arg(set, field);
    });
}

// Edits the fill, frame or font colour of the selected objects, depending on the button name given
// by colorButton.
void PropertyPanel::chooseColor(const char* what)
{
    const QString name = QString::fromLatin1(what);
    // Only fill colours can be set to none, through the menu below.
    const bool fill = name == QLatin1String("btnFillColor") || name == QLatin1String("btnBandFill");
    QColor initial = Qt::black;
    // The dialog starts from the first selected object's colour, or from black when nothing is
    // selected.
    if (const ReportObject* o = m_doc->object(m_doc->selection().value(0)))
        initial = toQColor(fill ? o->fillColor
                                : (name == QLatin1String("btnFrameColor") ? o->frame.color : o->font.color),
                           Qt::black);
    // Stays ColorNone only when "no fill" is picked; every other path either returns or sets a
    // chosen colour.
    qint64 chosen = ColorNone;
    if (fill) {
        QMenu menu(this);
        QAction* none = menu.addAction(QStringLiteral("无填充"));
        menu.addAction(QStringLiteral("选择颜色…"));
        // Closing the menu without choosing anything returns a null action, and then nothing
        // changes.
        QAction* picked = menu.exec(QCursor::pos());
        if (!picked)
            return;
        if (picked != none) {
            const QColor c = QColorDialog::getColor(initial.isValid() ? initial : Qt::white, this);
            if (!c.isValid())
                return;
            chosen = fromQColor(c);
        }
    } else {
        const QColor c = QColorDialog::getColor(initial, this);
        if (!c.isValid())
            return;
        chosen = fromQColor(c);
    }
    // Only these three button names change anything; any other name ends here without a change.
    if (name == QLatin1String("btnFillColor"))
        change(QStringLiteral("填充"), [chosen](ReportObject& o) { o.fillColor = chosen; });
    else if (name == QLatin1String("btnFrameColor"))
        change(QStringLiteral("线色"), [chosen](ReportObject& o) { o.frame.color = chosen; });
    else if (name == QLatin1String("btnFontColor"))
        change(QStringLiteral("文字颜色"), [chosen](ReportObject& o) {
            // The colour is set on the object's own font, which from now on is used instead of the
            // band's.
            o.parentFont = false;
            o.font.color = chosen;
        });
}

// Loads a picture file into every selected object. A cancelled, unreadable or non-image file
// changes nothing; askForPicture reports the first two, and makePicture's error is not shown here.
void PropertyPanel::choosePicture()
{
    const std::optional<QByteArray> file = askForPicture(QStringLiteral("选择图片"));
    QString error;
    // makePicture checks the file and builds a picture object; only its pictureData is used.
    const std::optional<ReportObject> picture = file ? makePicture(*file, &error) : std::nullopt;
    if (!picture)
        return;
    // A picture taken from a file no longer shows a field, so its data binding is cleared.
    change(QStringLiteral("图片"), [&](ReportObject& o) {
        o.pictureData = picture->pictureData;
        o.dataSet.clear();
        o.dataSetName.clear();
        o.dataField.clear();
    });
}

// Opens the expression dialog with the current text and the known fields; only an accepted dialog
// changes the text.
void PropertyPanel::openExpressionHelper()
{
    TfrmExpression helper(m_text->toPlainText(), m_fields, this);
    if (helper.exec() != QDialog::Accepted)
        return;
    m_text->setPlainText(helper.text()); // applied through the text's own change
}

// Moves the focus to the text editor and selects all of it, but only while the text section is
// shown.
void PropertyPanel::editText()
{
    if (m_textGroup->isVisible()) {
        m_text->setFocus(Qt::OtherFocusReason);
        m_text->selectAll();
    }
}

// Renames the single selected object when the new name is valid and unused, and otherwise puts the
// old name back and explains why.
void PropertyPanel::renameObject()
{
    const QString name = m_name->text().trimmed();
    const QList<ObjectRef> selection = m_doc->selection();
    // Nothing to do while refreshing, with more or less than one object, or when the name is
    // unchanged.
    if (m_updating || selection.size() != 1 || name == m_doc->object(selection.first())->name)
        return;
    // A name must start with an ASCII letter or underscore, followed by letters, digits or
    // underscores: "Memo1" passes and "1Memo" fails.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // Besides the pattern, the document must report the name as not taken.
    if (!valid.match(name).hasMatch() || m_doc->isNameTaken(name)) {
        m_name->setText(m_doc->object(selection.first())->name);
        ShowInfo(QStringLiteral(
                     "名称“%1”不能用：名称由字母、数字和下划线组成，以字母开头，并且不能与其他对象重名。")
                     .arg(name));
        return;
    }
    // `name` is captured by reference; that is valid because change runs the function before this
    // method returns.
    change(QStringLiteral("名称"), [&name](ReportObject& o) { o.name = name; });
}

} // namespace designer
