#pragma once

#include <QString>

class QWidget;

/// Prints stored receipt @p receiptNo through the chosen template, or shows
/// it in the preview first (@p preview), from whichever window asks: the
/// receipt list, the editor after saving, the main menu. Refusals and
/// failures are shown with the program's messages ("请先选择要打印的收据"
/// for an empty number). Every print job counts (PrintTimes, LastPrint);
/// returns how many were sent, so the caller can show the new count.
int PrintReceipt(const QString& receiptNo, bool preview, QWidget* parent);
