#pragma once

#include "report/DataFields.h"

#include <QList>

/// The fields a receipt template can print, as the designer's data list
/// shows them: the settings "s" (texts and pictures of the print header)
/// and the receipt "d" (its header with each of its lines), each with a
/// description. The names are those ReceiptPrint::ReadPrintData gives.
QList<report::DataFieldInfo> TemplateFields();
