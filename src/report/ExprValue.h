#pragma once

#include "report/ExprParser.h"

#include <QStringList>
#include <QVariant>

#include <optional>

namespace report {
class ExprContext;
}

/// Values and the evaluation state shared by the evaluator and its
/// functions. Private to the evaluator.
namespace report::detail {

/// A value during evaluation. Text from data or variables is "loose": when
/// it reads as a number it counts as one ("1234.50" + "1" = 1235.5), while a
/// quoted text in the expression stays text ('1' + '2' = '12').
struct Val
{
    QVariant v; ///< null, double, QString, bool, QDate, QTime or QDateTime
    bool loose = false;

    static Val text(const QString& s) { return Val{QVariant(s), false}; }
    static Val number(double d) { return Val{QVariant(d), false}; }
    static Val boolean(bool b) { return Val{QVariant(b), false}; }
    bool isNull() const { return !v.isValid() || v.isNull(); }
    bool isNumber() const { return v.typeId() == QMetaType::Double; }
    bool isText() const { return v.typeId() == QMetaType::QString; }
};

/// Converts a value handed over by the context (database column, variable).
Val fromContext(const QVariant& value);

struct EvalState
{
    const ExprContext& ctx;
    const QString& source;
    QStringList* warnings;
    void warn(const QString& text) const;
};

std::optional<Val> evalNode(const Node& node, const EvalState& st);

/// A number from a value: numbers, numeric text, null as 0.
std::optional<double> toNumber(const Val& value);
QString toText(const Val& value);

/// Built-in functions and aggregates; nullopt (with a warning) on failure.
std::optional<Val> callFunction(const Node& call, const EvalState& st);
/// Functions that may be written without parentheses (Date, Time, Now).
std::optional<Val> callNiladic(const QString& name);

} // namespace report::detail
