#pragma once

#include "LaidOut.h"

#include <QFont>

class QPainter;

/// Memo text: font, line breaking, line spacing and alignment, shared by the
/// layout (to stretch bands) and the painter, so both agree on every line.
namespace report {

QFont toQFont(const ReportFont& font);

/// Height the text of @p item needs in its box (gaps included); for text turned by
/// 90 or 270 degrees the box's height is the line width and the width is returned.
double textExtent(const LaidOutItem& item);

/// Width the text of @p item needs on one line per paragraph (gaps included),
/// for memos whose width follows their text.
double textWidth(const LaidOutItem& item);

/// Paints the text of @p item inside its rect (alignment, gaps, rotation, clipping).
void drawMemoText(QPainter* painter, const LaidOutItem& item);

}  // namespace report
