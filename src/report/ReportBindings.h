/*
 * Lets one template function per model type serve both reading and writing, so attribute names,
 * defaults and ranges cannot drift apart between the two. Numeric binders take a minimum and
 * maximum after the default, and enumerations take one of the name tables below. bindObject picks
 * its attribute set from o.kind, so the kind must be set before an object is bound. The order of
 * calls inside each function is the order in which the writer emits attributes.
 */
#pragma once

// How the model's fields map to .fr3 attributes, written once for reading and
// writing: each bind* function calls the archive with the attribute name(s),
// the field and its default. The reader (AttrReader) takes the attribute out
// of the element's list and parses it, or sets the default when it is absent;
// the writer (AttrWriter) writes the field unless it has its default value.
// Names separated by '|' are aliases the reader accepts; the first is written.

#include "ReportTemplate.h"

#include <array>

namespace report::bind {

// Pairs an enumerator with its spelling in .fr3 files. Each std::array size must equal its number
// of entries: a larger size still compiles and value-initialises the extra entries, leaving them
// with a null name.
template<typename E>
struct EnumName
{
    E value;
    const char* name;
};

inline constexpr std::array<EnumName<HAlign>, 4> HAligns{
    {{HAlign::Left, "haLeft"}, {HAlign::Right, "haRight"}, {HAlign::Center, "haCenter"}, {HAlign::Block, "haBlock"}}};
inline constexpr std::array<EnumName<VAlign>, 3> VAligns{
    {{VAlign::Top, "vaTop"}, {VAlign::Bottom, "vaBottom"}, {VAlign::Center, "vaCenter"}}};
inline constexpr std::array<EnumName<BandAlign>, 8> BandAligns{
    {{BandAlign::None, "baNone"}, {BandAlign::Left, "baLeft"}, {BandAlign::Right, "baRight"},
     {BandAlign::Center, "baCenter"}, {BandAlign::Width, "baWidth"}, {BandAlign::Bottom, "baBottom"},
     {BandAlign::Top, "baTop"}, {BandAlign::Client, "baClient"}}};
// The spellings need only be unique within one table. StretchModes and ShiftModes both use the
// "sm" prefix but bind different attributes.
inline constexpr std::array<EnumName<StretchMode>, 3> StretchModes{
    {{StretchMode::None, "smDontStretch"}, {StretchMode::ActualHeight, "smActualHeight"},
     {StretchMode::MaxHeight, "smMaxHeight"}}};
inline constexpr std::array<EnumName<ShiftMode>, 3> ShiftModes{
    {{ShiftMode::Always, "smAlways"}, {ShiftMode::WhenOverlapped, "smWhenOverlapped"},
     {ShiftMode::DontShift, "smDontShift"}}};
inline constexpr std::array<EnumName<FrameStyle>, 6> FrameStyles{
    {{FrameStyle::Solid, "fsSolid"}, {FrameStyle::Dash, "fsDash"}, {FrameStyle::Dot, "fsDot"},
     {FrameStyle::DashDot, "fsDashDot"}, {FrameStyle::DashDotDot, "fsDashDotDot"}, {FrameStyle::Double, "fsDouble"}}};
inline constexpr std::array<EnumName<FormatKind>, 4> FormatKinds{
    {{FormatKind::Text, "fkText"}, {FormatKind::Numeric, "fkNumeric"}, {FormatKind::DateTime, "fkDateTime"},
     {FormatKind::Boolean, "fkBoolean"}}};
inline constexpr std::array<EnumName<ShapeKind>, 7> ShapeKinds{
    {{ShapeKind::Rectangle, "skRectangle"}, {ShapeKind::RoundRectangle, "skRoundRectangle"},
     {ShapeKind::Ellipse, "skEllipse"}, {ShapeKind::Triangle, "skTriangle"}, {ShapeKind::Diamond, "skDiamond"},
     {ShapeKind::Diagonal1, "skDiagonal1"}, {ShapeKind::Diagonal2, "skDiagonal2"}}};

/// Largest coordinate or size accepted: about 26 metres.
inline constexpr double MaxPixels = 100000;
/// Largest paper side in millimetres.
inline constexpr double MaxPaperMm = 10000;

template<typename A>
void bindFont(A& a, ReportFont& f)
{
    a.text("Font.Name", f.name, QStringLiteral("Arial"));
    // The default height is −13, and the accepted range runs from −2000 to 2000, covering both
    // signs.
    a.number("Font.Height", f.height, -13, -2000, 2000);
    a.integer("Font.Style", f.style, 0, 0, 15);
    a.color("Font.Color", f.color, 0);
    a.integer("Font.Charset", f.charset, 1, 0, 255);
}

template<typename A>
void bindFrame(A& a, ReportFrame& f)
{
    // The painter reads the bits 1, 2, 4 and 8 as the left, right, top and bottom sides. A value
    // of 15 draws all four, and 0 draws none.
    a.integer("Frame.Typ", f.typ, 0, 0, 15);
    // A width of 0 is accepted and makes drawFrame skip the frame entirely.
    a.number("Frame.Width", f.width, 1, 0, 1000);
    a.color("Frame.Color", f.color, 0);
    a.enumeration("Frame.Style", f.style, FrameStyle::Solid, FrameStyles);
}

template<typename A>
void bindGeometry(A& a, double& left, double& top, double& width, double& height)
{
    // Negative widths and heights are allowed. The painter normalises rects for most items, but
    // lines keep the sign to set their direction.
    a.number("Left", left, 0, -MaxPixels, MaxPixels);
    a.number("Top", top, 0, -MaxPixels, MaxPixels);
    a.number("Width", width, 0, -MaxPixels, MaxPixels);
    a.number("Height", height, 0, -MaxPixels, MaxPixels);
}

template<typename A>
void bindData(A& a, ReportObject& o)
{
    a.text("DataField", o.dataField, {});
    a.text("DataSet", o.dataSet, {});
    a.text("DataSetName", o.dataSetName, {});
}

template<typename A>
void bindMemo(A& a, ReportObject& o)
{
    a.boolean("AllowHTMLTags", o.allowHtml, false);
    a.boolean("AutoWidth", o.autoWidth, false);
    a.enumeration("DisplayFormat.Kind", o.formatKind, FormatKind::Text, FormatKinds);
    a.text("DisplayFormat.FormatStr", o.formatStr, {});
    a.text("DisplayFormat.DecimalSeparator", o.decimalSeparator, {});
    bindFont(a, o.font);
    // Defaults to true, so the writer emits ParentFont only when an object does not take its
    // parent's font.
    a.boolean("ParentFont", o.parentFont, true);
    bindFrame(a, o.frame);
    // The reader also accepts "Color", and the writer always writes "Fill.BackColor". At its
    // default, ColorNone, nothing is written and the painter fills nothing.
    a.color("Fill.BackColor|Color", o.fillColor, ColorNone);
    a.number("GapX", o.gapX, 2, -1000, 1000);
    a.number("GapY", o.gapY, 1, -1000, 1000);
    a.enumeration("HAlign", o.hAlign, HAlign::Left, HAligns);
    a.enumeration("VAlign", o.vAlign, VAlign::Top, VAligns);
    a.boolean("HideZeros", o.hideZeros, false);
    a.text("Highlight.Condition", o.highlightCondition, {});
    a.color("Highlight.Font.Color", o.highlightFontColor, 255);
    a.color("Highlight.Fill.BackColor|Highlight.Color", o.highlightFillColor, ColorNone);
    a.number("LineSpacing", o.lineSpacing, 2, -1000, 1000);
    // Rotation has the same range here as for barcodes further down; keep the two in step if one
    // changes.
    a.integer("Rotation", o.rotation, 0, -360, 360);
    a.enumeration("StretchMode", o.stretchMode, StretchMode::None, StretchModes);
    a.boolean("WordWrap", o.wordWrap, true);
    // Either "Text" or "Memo.Text" is read, and only "Text" is written.
    a.text("Text|Memo.Text", o.text, {});
}

template<typename A>
void bindObject(A& a, ReportObject& o)
{
    a.text("Name", o.name, {});
    a.enumeration("Align", o.align, BandAlign::None, BandAligns);
    a.enumeration("ShiftMode", o.shiftMode, ShiftMode::Always, ShiftModes);
    bindGeometry(a, o.left, o.top, o.width, o.height);
    a.boolean("Visible", o.visible, true);
    // Memo and SysMemo bind the same attributes, and barcodes bind their own set.
    // ObjectKind::Other binds only the common attributes above, from Name to Visible.
    switch (o.kind) {
    case ObjectKind::Memo:
    case ObjectKind::SysMemo:
        bindData(a, o);
        bindMemo(a, o);
        break;
    case ObjectKind::Picture:
        bindData(a, o);
        a.boolean("Center", o.center, false);
        a.boolean("Stretched", o.stretched, true);
        a.boolean("KeepAspectRatio", o.keepAspectRatio, true);
        a.boolean("Transparent", o.transparent, false);
        bindFrame(a, o.frame);
        a.color("Fill.BackColor|Color", o.fillColor, ColorNone);
        // Unlike the other binders, hex takes no default.
        a.hex("Picture.PropData", o.pictureData);
        break;
    case ObjectKind::Line:
        a.boolean("Diagonal", o.diagonal, false);
        bindFrame(a, o.frame);
        break;
    case ObjectKind::Shape:
        a.enumeration("Shape", o.shape, ShapeKind::Rectangle, ShapeKinds);
        a.number("Curve", o.curve, 0, 0, 1000);
        bindFrame(a, o.frame);
        a.color("Fill.BackColor|Color", o.fillColor, ColorNone);
        break;
    case ObjectKind::Barcode:
    case ObjectKind::Barcode2D:
        bindData(a, o);
        a.text("BarType", o.barType, {});
        a.text("Expression", o.expression, {});
        a.integer("Rotation", o.rotation, 0, -360, 360);
        // The lower bound of 0.01 keeps a zero or negative zoom out of the accepted range.
        a.number("Zoom", o.zoom, 1, 0.01, 100);
        bindFont(a, o.font);
        a.boolean("ParentFont", o.parentFont, true);
        bindFrame(a, o.frame);
        a.color("Fill.BackColor|Color", o.fillColor, ColorNone);
        a.text("Text", o.text, {});
        break;
    case ObjectKind::Other:
        break;
    }
}

template<typename A>
void bindBand(A& a, ReportBand& b)
{
    a.text("Name", b.name, {});
    bindGeometry(a, b.left, b.top, b.width, b.height);
    a.text("Child", b.child, {});
    a.text("Condition", b.condition, {});
    a.text("DataSet", b.dataSet, {});
    a.text("DataSetName", b.dataSetName, {});
    a.text("Filter", b.filter, {});
    bindFont(a, b.font);
    bindFrame(a, b.frame);
    a.color("Fill.BackColor|Color", b.fillColor, ColorNone);
    a.boolean("KeepChild", b.keepChild, false);
    a.boolean("KeepFooter", b.keepFooter, false);
    a.boolean("KeepHeader", b.keepHeader, false);
    a.boolean("KeepTogether", b.keepTogether, false);
    // Defaults to true, so only a band that is kept off the first page writes this attribute.
    a.boolean("PrintOnFirstPage", b.printOnFirstPage, true);
    a.boolean("ReprintOnNewPage", b.reprintOnNewPage, false);
    // The default of 0 is written for no band, and 100000 is the accepted upper bound.
    a.integer("RowCount", b.rowCount, 0, 0, 100000);
    a.boolean("StartNewPage", b.startNewPage, false);
    a.boolean("Stretched", b.stretched, false);
    a.boolean("Visible", b.visible, true);
}

template<typename A>
void bindPage(A& a, ReportPage& p)
{
    a.text("Name", p.name, {});
    // Paper sides are in millimetres, default 210 × 297, and at least 1 mm. Margins and column
    // width share MaxPaperMm as their upper bound but may be 0.
    a.number("PaperWidth", p.paperWidth, 210, 1, MaxPaperMm);
    a.number("PaperHeight", p.paperHeight, 297, 1, MaxPaperMm);
    a.integer("PaperSize", p.paperSize, 9, 0, 100000);
    // A boolean stored as one of two words: "poLandscape" for true and "poPortrait" for false.
    // Portrait is the default, so it is omitted when written.
    a.boolean("Orientation", p.landscape, false, "poLandscape", "poPortrait");
    a.number("LeftMargin", p.leftMargin, 10, 0, MaxPaperMm);
    a.number("RightMargin", p.rightMargin, 10, 0, MaxPaperMm);
    a.number("TopMargin", p.topMargin, 10, 0, MaxPaperMm);
    a.number("BottomMargin", p.bottomMargin, 10, 0, MaxPaperMm);
    a.integer("Columns", p.columns, 0, 0, 100);
    a.number("ColumnWidth", p.columnWidth, 0, 0, MaxPaperMm);
    a.boolean("EndlessHeight", p.endlessHeight, false);
    a.boolean("TitleBeforeHeader", p.titleBeforeHeader, true);
    a.hex("BackPicture.PropData", p.backPicture);
    a.boolean("BackPictureVisible", p.backPictureVisible, true);
    a.boolean("BackPicturePrintable", p.backPicturePrintable, true);
    bindFont(a, p.font);
}

}  // namespace report::bind
