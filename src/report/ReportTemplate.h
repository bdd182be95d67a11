#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

/// The report template model: what a .fr3 file describes, as a tree of pages,
/// bands and objects that the reader fills, the layout prints and a designer
/// can edit and write back. Geometry is in pixels at 96 dpi (1 mm = 3.77953 px),
/// paper sizes and margins in millimetres, colours as Delphi integers
/// ($00BBGGRR, negative = system colour, ColorNone = no colour).
namespace report {

constexpr double PixelsPerMm = 3.77953;
constexpr qint64 ColorNone = 536870911; ///< clNone
constexpr qint64 ColorWindowText = -16777208;

/// An attribute kept as read: name and decoded value, in file order.
using RawAttribute = QPair<QString, QString>;

/// An element the model does not describe (Formats, Styles, TfrxDataPage …),
/// kept whole so that saving writes it back.
struct RawElement
{
    QString name;
    QList<RawAttribute> attributes;
    QList<RawElement> children;
    friend bool operator==(const RawElement& a, const RawElement& b);
};

struct ReportFont
{
    QString name = QStringLiteral("Arial");
    double height = -13; ///< negative: pixel height of the glyphs
    int style = 0;       ///< bits: 1 bold, 2 italic, 4 underline, 8 strike-out
    qint64 color = 0;    ///< clBlack
    int charset = 1;
    bool operator==(const ReportFont&) const = default;
};

enum class FrameStyle
{
    Solid,
    Dash,
    Dot,
    DashDot,
    DashDotDot,
    Double
};

struct ReportFrame
{
    int typ = 0; ///< bits: 1 left, 2 right, 4 top, 8 bottom
    double width = 1;
    qint64 color = 0;
    FrameStyle style = FrameStyle::Solid;
    bool operator==(const ReportFrame&) const = default;
};

enum class HAlign
{
    Left,
    Right,
    Center,
    Block
};
enum class VAlign
{
    Top,
    Bottom,
    Center
};
/// Anchoring of an object inside its band.
enum class BandAlign
{
    None,
    Left,
    Right,
    Center,
    Width,
    Bottom,
    Top,
    Client
};
enum class StretchMode
{
    None,
    ActualHeight,
    MaxHeight
};
/// How an object moves when an object above it in its band grows: by the
/// growth, only as far as needed to stay clear of it, or not at all.
enum class ShiftMode
{
    Always,
    WhenOverlapped,
    DontShift
};
enum class FormatKind
{
    Text,
    Numeric,
    DateTime,
    Boolean
};
enum class ShapeKind
{
    Rectangle,
    RoundRectangle,
    Ellipse,
    Triangle,
    Diamond,
    Diagonal1,
    Diagonal2
};

enum class ObjectKind
{
    Memo,
    SysMemo,
    Picture,
    Line,
    Shape,
    Barcode,
    Barcode2D,
    Other
};

/// One object of a band: memo, picture, line, shape or barcode. The fields of
/// the other kinds stay at their defaults. Everything the reader did not
/// understand is in extra / children, in file order.
struct ReportObject
{
    ObjectKind kind = ObjectKind::Other;
    QString className; ///< TfrxMemoView …, written back as read
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    BandAlign align = BandAlign::None;
    ShiftMode shiftMode = ShiftMode::Always;
    bool visible = true;

    // Memo
    QString text;
    QString dataSet, dataSetName, dataField;
    ReportFont font;
    bool parentFont = true;
    ReportFrame frame;
    qint64 fillColor = ColorNone;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool autoWidth = false;
    bool allowHtml = false;
    bool hideZeros = false;
    double gapX = 2, gapY = 1, lineSpacing = 2;
    int rotation = 0;
    StretchMode stretchMode = StretchMode::None;
    FormatKind formatKind = FormatKind::Text;
    QString formatStr, decimalSeparator;
    QString highlightCondition;
    qint64 highlightFontColor = 255; ///< clRed
    qint64 highlightFillColor = ColorNone;

    // Picture: the image bytes as stored in the file's property stream.
    QByteArray pictureData;
    bool center = false, stretched = true, keepAspectRatio = true, transparent = false;

    // Line and shape
    bool diagonal = false;
    ShapeKind shape = ShapeKind::Rectangle;
    double curve = 0;

    // Barcode
    QString barType, expression;
    double zoom = 1;

    QList<RawAttribute> extra;
    QList<RawElement> children;

    bool operator==(const ReportObject&) const = default;
};

enum class BandKind
{
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    Header,
    Footer,
    MasterData,
    DetailData,
    SubdetailData,
    GroupHeader,
    GroupFooter,
    Child,
    ColumnHeader,
    ColumnFooter,
    Overlay
};

struct ReportBand
{
    BandKind kind = BandKind::MasterData;
    QString className;
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    QString dataSet, dataSetName;
    int rowCount = 0;
    QString condition; ///< GroupHeader
    QString filter;    ///< data bands: rows for which it is false are left out
    QString child;     ///< name of the Child band printed after this one
    bool stretched = false;
    bool startNewPage = false;
    bool keepTogether = false; ///< data band: printed on one page with its detail bands
    bool keepChild = false;    ///< printed on one page with its child band
    bool keepHeader = false;   ///< data band: its header stays with the first row
    bool keepFooter = false;   ///< data band: its footer stays with the last row
    bool printOnFirstPage = true;
    bool reprintOnNewPage = false;
    bool visible = true;
    ReportFont font;
    ReportFrame frame;
    qint64 fillColor = ColorNone;
    QList<ReportObject> objects;
    QList<RawAttribute> extra;
    QList<RawElement> children;

    bool isData() const
    {
        return kind == BandKind::MasterData || kind == BandKind::DetailData ||
               kind == BandKind::SubdetailData;
    }
    bool operator==(const ReportBand&) const = default;
};

struct ReportPage
{
    QString name;
    double paperWidth = 210, paperHeight = 297; ///< mm, already swapped for landscape
    int paperSize = 9;                          ///< 9 A4, 1 Letter, 256 custom
    bool landscape = false;
    double leftMargin = 10, rightMargin = 10, topMargin = 10, bottomMargin = 10;
    int columns = 0;
    double columnWidth = 0;
    bool endlessHeight = false;
    bool titleBeforeHeader = true;
    /// A picture behind the whole page (a scan of a pre-printed form), as a
    /// `Picture.PropData` stream; shown on screen when visible, printed only
    /// when printable.
    QByteArray backPicture;
    bool backPictureVisible = true;
    bool backPicturePrintable = true;
    ReportFont font;
    QList<ReportBand> bands;     ///< in file order; the layout orders them by Top
    QList<ReportObject> objects; ///< placed on the page itself: printed on every page
    QList<RawAttribute> extra;
    QList<RawElement> children;
    bool operator==(const ReportPage&) const = default;
};

struct ReportVariable
{
    QString name;  ///< a leading space marks a category
    QString value; ///< an expression, e.g. 'text'
    bool operator==(const ReportVariable&) const = default;
};

/// A data set the template names: component name (frxdsX) and the name expressions use.
struct DataSetRef
{
    QString dataSet;
    QString name;
    bool operator==(const DataSetRef&) const = default;
};

struct ReportTemplate
{
    QString version; ///< empty in old files
    QList<DataSetRef> dataSets;
    QList<ReportVariable> variables;
    QList<ReportPage> pages;
    QList<RawAttribute> extra;  ///< root attributes (script text, options …)
    QList<RawElement> children; ///< Styles, TfrxDataPage, dialog pages …
    bool operator==(const ReportTemplate&) const = default;
};

/// A Delphi colour as QColor; an invalid QColor for "none". System colours
/// (negative values) become @p systemFallback.
QColor toQColor(qint64 delphiColor, const QColor& systemFallback = Qt::black);

/// The data sets a template uses and the fields it names of each: the data
/// sets of its bands, the DataSetName/DataField of its objects, and the
/// fields named in memo texts, barcode expressions, highlight conditions,
/// band conditions and filters, and report variables. A data set only bound
/// to a band has an empty list. Scripts are not read.
QHash<QString, QStringList> referencedFields(const ReportTemplate& report);

QString bandClassName(BandKind kind);
bool bandKindFromClass(const QString& className, BandKind* kind);
ObjectKind objectKindFromClass(const QString& className);

} // namespace report
