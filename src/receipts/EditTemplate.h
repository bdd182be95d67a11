#pragma once

#include <QString>

class QWidget;

/// "修改": opens the report designer modally on template @p file; a file
/// that is not there starts a new A4 report that saving writes under that
/// name. The designer shows stored receipt @p receiptNo (the receipt in
/// hand), or the sample receipt when there is none; its data list holds
/// every field a receipt template can print.
void EditTemplate(const QString& file, const QString& receiptNo, QWidget* parent);
