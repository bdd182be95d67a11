#pragma once

#include "report/DisplayFormat.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace report {

/// What the evaluator cannot know by itself; the layout answers it.
class ExprContext
{
public:
    virtual ~ExprContext() = default;
    /// A field of a data set's current row; nullopt when the data set or field is unknown.
    virtual std::optional<QVariant> field(const QString& dataSet, const QString& field) const = 0;
    /// Page#, TotalPages#, Line#, Date, Time and report variables; nullopt when unknown.
    virtual std::optional<QVariant> variable(const QString& name) const = 0;
    /// SUM/COUNT/AVG/MIN/MAX over the rows of a band printed so far in the current group or report;
    /// argument is the expression text of the first argument (empty for COUNT(band)).
    virtual std::optional<QVariant> aggregate(const QString& function, const QString& argument,
                                              const QString& band) const = 0;
};

/// Evaluates one template expression (the text between '[' and ']').
///
/// Knows data fields (ds."field", <ds."field">), variables, Page#,
/// TotalPages#, Line#, Date, Time, aggregates (asked of @p ctx), the usual
/// Pascal operators and a set of Delphi functions (IIF, Copy, IntToStr,
/// FloatToStr, StrToInt, StrToFloat, FormatFloat, FormatDateTime, Round,
/// Trim, UpperCase, LowerCase, Length, Pos, DateToStr, TimeToStr, Now, Abs,
/// Trunc, Int). Numeric text from data ("1234.50") takes part in arithmetic
/// as a number; '+' joins texts otherwise.
///
/// Returns a QString, double, bool, QDate, QTime or QDateTime; a null
/// QVariant when the expression cannot be evaluated, with the reason
/// appended to @p warnings (which may be null). Never throws, never hangs:
/// length, nesting and recursion through @p ctx are bounded.
QVariant evaluate(const QString& expression, const ExprContext& ctx, QStringList* warnings);

/// The text of a memo with every "[expression]" replaced by its value,
/// shown in @p format or in the expression's own tag ("[x #n%2.2n]",
/// "[Date #dyyyy-mm-dd]", "[b #bNo,Yes]"). Brackets inside quoted texts of
/// an expression do not end it; an unclosed '[' and everything after it
/// are kept as written. A failing expression shows as empty.
QString expandText(const QString& text, const ExprContext& ctx, const DisplayFormat& format,
                   QStringList* warnings);

/// A data field an expression names: data set and field.
struct FieldRef
{
    QString dataSet;
    QString field;
    bool operator==(const FieldRef&) const = default;
};

/// The data fields @p expression names (ds."field", <ds."field">), in the
/// order they first appear; none when it cannot be parsed.
QList<FieldRef> fieldsOf(const QString& expression);

/// The expressions of a memo text: what stands between each '[' and its
/// closing ']', display format tags removed, as expandText reads them.
QStringList expressionsOf(const QString& text);

} // namespace report
