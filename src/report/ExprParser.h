#pragma once

#include <QString>

#include <memory>
#include <vector>

/// The syntax tree of one expression and the parser that builds it.
/// Private to the evaluator.
namespace report::detail {

/// Longest expression read, in characters; deepest nesting of the tree.
inline constexpr int kMaxExpressionLength = 4096;
inline constexpr int kMaxDepth = 100;

struct Node
{
    enum Kind
    {
        Number,   ///< number
        String,   ///< text
        Field,    ///< dataSet."field"
        Name,     ///< a variable or a function without arguments
        Call,     ///< text(args)
        Unary,    ///< text is "-", "+" or "not"; args[0]
        Binary,   ///< text is the operator (lower case); args[0], args[1]
    } kind = Number;
    QString text;
    QString field;
    double number = 0;
    int begin = 0; ///< source span, for the argument text of aggregates
    int end = 0;
    int depth = 1;
    std::vector<std::unique_ptr<Node>> args;
};

/// Parses @p source. On failure returns nullptr and sets @p error (a short
/// description with the position).
std::unique_ptr<Node> parseExpression(const QString& source, QString* error);

} // namespace report::detail
