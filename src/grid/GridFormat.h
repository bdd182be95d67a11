#pragma once

#include "core/Money.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>

/// What a grid column holds; decides how it shows, sorts, sums and exports.
enum class GridDataKind
{
    Text,    ///< shown as stored (date-times are text "yyyy-MM-dd HH:mm:ss")
    Integer, ///< whole numbers (counters, keys)
    Money,   ///< amounts, kept exactly as integer fen
    Number,  ///< other numbers (quantities), kept as double
};

/// A display format such as ",0.00" (thousands separators, two decimals),
/// "0.00" or "" (numbers as stored: money without trailing zeros).
using GridNumberFormat = NumberFormat;

QByteArray FormatInteger(qint64 value, const GridNumberFormat& format);
QByteArray FormatNumber(double value, const GridNumberFormat& format);

/// A double amount in yuan as fen, rounded half away from zero.
qint64 FenFromDouble(double yuan);
