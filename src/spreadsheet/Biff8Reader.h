#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Sheet::Biff8 {

/// The cell texts of the first worksheet of the BIFF8 workbook stream
/// @p stream: shared strings, labels, numbers (RK, MULRK), booleans and
/// errors, the cached results of formulas, dates by their cell formats (1900
/// or 1904 system). False with a Chinese @p reason for a workbook that is
/// damaged, protected by a password, of an older Excel version or too large.
bool ReadFirstSheet(const QByteArray& stream, QList<QStringList>* rows, QString* reason);

} // namespace Sheet::Biff8
