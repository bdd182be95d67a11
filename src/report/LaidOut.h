#pragma once

#include "ReportTemplate.h"
#include "core/RowSet.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

/// The result of the layout: pages of positioned, fully evaluated items, in
/// page pixels at 96 dpi (origin at the paper's top left corner). Tests compare
/// it; the painter paints it.
namespace report {

struct LaidOutItem
{
    enum Kind { Text, Line, Shape, Picture, Barcode };
    Kind kind = Text;
    QRectF rect;
    QString name;  ///< of the template object, for tests and messages

    // Text
    QString text;
    ReportFont font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    double gapX = 2, gapY = 1, lineSpacing = 2;
    int rotation = 0;
    QColor textColor = Qt::black;

    // Frame and fill (all kinds)
    ReportFrame frame;
    QColor fill;  ///< invalid: none

    // Line: from the rect's top left to its bottom right (diagonal) or along one edge
    bool diagonal = false;
    ShapeKind shape = ShapeKind::Rectangle;
    double curve = 0;

    // Picture
    QByteArray image;  ///< an image file (JPEG, PNG, BMP …)
    bool center = false, stretched = true, keepAspectRatio = true;

    // Barcode
    QString barType;
    QString barData;

    bool operator==(const LaidOutItem&) const = default;
};

struct LaidOutPage
{
    QSizeF size;  ///< pixels at 96 dpi
    QList<LaidOutItem> items;
    /// The page's background picture (an image file), stretched over the
    /// paper: on screen when backgroundVisible, on paper and in PDF files
    /// only when backgroundPrintable.
    QByteArray background;
    bool backgroundVisible = false;
    bool backgroundPrintable = false;
};

struct LaidOutReport
{
    QList<LaidOutPage> pages;
};

/// One data source handed to a report: named columns and rows (the stores'
/// row sets). Pictures are QByteArray values holding an image file.
using ReportDataSet = RowSet;

}  // namespace report
