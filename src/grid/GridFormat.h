#pragma once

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
struct GridNumberFormat
{
    bool grouping = false;
    int decimals = -1; ///< -1: as few as the value needs

    static GridNumberFormat parse(const QString& displayFormat);
};

/// Formats integer fen, e.g. 123450 with ",0.00" as "1,234.50" (UTF-8).
QByteArray FormatFen(qint64 fen, const GridNumberFormat& format);
QByteArray FormatInteger(qint64 value, const GridNumberFormat& format);
QByteArray FormatNumber(double value, const GridNumberFormat& format);

/// Reads a decimal text ("12.5", "-3.456", " 7 ") as fen, rounded half away
/// from zero; nullopt for anything else or when it does not fit.
std::optional<qint64> ParseFen(QByteArrayView text);

/// A double amount in yuan as fen, rounded half away from zero.
qint64 FenFromDouble(double yuan);
