/*
 * Evaluates parsed expressions against an ExprContext and expands "[...]" placeholders in text.
 * evaluate() parses the source, then evalNode walks the tree, dispatching to evalBinary,
 * evalUnary, evalName, context field lookups and callFunction; a failure is nullopt plus a warning
 * and ends as an invalid QVariant. A thread-local Budget is shared by every evaluate() call on a
 * thread: it limits how deeply evaluations nest and how many nodes one outermost evaluation
 * visits. expandText and expressionsOf share forEachExpression, which finds balanced brackets and
 * splits off a " #" format tag, and fieldsOf walks the tree for field references.
 */
#include "report/Expression.h"

#include "report/ExprNumber.h"
#include "report/ExprValue.h"

#include <cmath>

namespace report {

namespace detail {

namespace {

/// Evaluations nest through the context (a variable whose value is an
/// expression naming other variables...). Nesting and the total work of one
/// outermost evaluation are bounded: variables that name each other twice
/// over would otherwise double the work at every level.
struct Budget
{
    // Number of evaluate() calls in progress on this thread.
    int depth = 0;
    // Node visits since the outermost evaluate() began.
    qint64 steps = 0;
    QString exceeded; ///< why the outermost evaluation fails, once set
};
// Per thread, so evaluations running on different threads never share limits.
thread_local Budget t_budget;
constexpr int kMaxEvaluateDepth = 16;
constexpr qint64 kMaxSteps = 200000;
constexpr int kMaxWarnings = 100;

bool isDateLike(const Val& a)
{
    const int t = a.v.typeId();
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

/// Both sides count as numbers: a real number with anything that reads as
/// one, or two loose texts that both read as numbers.
bool numericPair(const Val& a, const Val& b)
{
    // Dates never count as numbers. Example: 1 + '2' is numeric because a real number makes the
    // quoted '2' count, giving 3, while '1' + '2' has two non-loose texts and concatenates to
    // '12'. Two nulls are not a numeric pair.
    if (isDateLike(a) || isDateLike(b))
        return false;
    const bool aNum = a.isNumber() || a.isNull();
    const bool bNum = b.isNumber() || b.isNull();
    const bool aText = a.isText() && (a.loose || bNum) && toNumber(a);
    const bool bText = b.isText() && (b.loose || aNum) && toNumber(b);
    return (aNum || aText) && (bNum || bText) && !(a.isNull() && b.isNull());
}

std::optional<Val> dateArithmetic(const QString& op, const Val& a, const Val& b)
{
    const std::optional<double> days = toNumber(b);
    // The day count is truncated toward zero, so a date + 1.9 adds one day; more than three
    // million days is refused.
    if (!days || !std::isfinite(*days) || std::fabs(*days) > 3e6)
        return std::nullopt;
    const qint64 n = qint64(op == u'-' ? -*days : *days);
    if (a.v.typeId() == QMetaType::QDate)
        return Val{QVariant(a.v.toDate().addDays(n)), false};
    if (a.v.typeId() == QMetaType::QDateTime)
        return Val{QVariant(a.v.toDateTime().addDays(n)), false};
    return std::nullopt;
}

std::optional<Val> arithmetic(const QString& op, const Val& a, const Val& b, const EvalState& st)
{
    // Date plus or minus a number is tried first; when that fails, e.g. for a QTime, the ordinary
    // rules below apply.
    if ((op == u'+' || op == u'-') && isDateLike(a) && !isDateLike(b))
        if (std::optional<Val> d = dateArithmetic(op, a, b))
            return d;
    // A '+' without a numeric pair concatenates the two values as text.
    if (op == u'+' && !numericPair(a, b))
        return Val::text(toText(a) + toText(b));
    const std::optional<double> x = toNumber(a);
    const std::optional<double> y = toNumber(b);
    if (!x || !y) {
        st.warn(QStringLiteral("运算 %1 需要数字：%2 %1 %3").arg(op, toText(a), toText(b)));
        return std::nullopt;
    }
    double r = 0;
    if (op == u'+')
        r = *x + *y;
    else if (op == u'-')
        r = *x - *y;
    else if (op == u'*')
        r = *x * *y;
    else if (*y == 0) {
        st.warn(QStringLiteral("除数为零"));
        return std::nullopt;
    } else if (op == u'/')
        r = *x / *y;
    else {
        const std::optional<qint64> i = roundToInteger(std::trunc(*x));
        const std::optional<qint64> j = roundToInteger(std::trunc(*y));
        // Both operands are truncated first, so 7 div 0.5 fails here because 0.5 truncates to 0.
        if (!i || !j || *j == 0) {
            st.warn(QStringLiteral("%1 的操作数不是整数或为零").arg(op));
            return std::nullopt;
        }
        if (*i == std::numeric_limits<qint64>::min() && *j == -1)
            return Val::number(-double(*i));
        // C++ integer rules apply: -7 div 2 is -3 and -7 mod 2 is -1.
        r = double(op == QLatin1String("div") ? *i / *j : *i % *j);
    }
    if (!std::isfinite(r)) {
        st.warn(QStringLiteral("数字超出范围"));
        return std::nullopt;
    }
    return Val::number(tidy(r));
}

int compareValues(const Val& a, const Val& b)
{
    if (numericPair(a, b)) {
        // Both numbers pass through tidy() before comparing, so two results of the same
        // calculation compare the same way they would print.
        const double x = tidy(*toNumber(a));
        const double y = tidy(*toNumber(b));
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isDateLike(a) && isDateLike(b)) {
        const QDateTime x = toDateTime(a.v);
        const QDateTime y = toDateTime(b.v);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Anything else compares as text by QString::compare, case-sensitive.
    return toText(a).compare(toText(b));
}

// Bool as is, null as false, a number as nonzero, and "true"/"false" in any case; any other text
// warns and fails.
std::optional<bool> toBool(const Val& a, const EvalState& st)
{
    if (a.v.typeId() == QMetaType::Bool)
        return a.v.toBool();
    if (a.isNull())
        return false;
    if (const std::optional<double> n = toNumber(a))
        return *n != 0;
    const QString t = a.v.toString().trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    st.warn(QStringLiteral("“%1”不是逻辑值").arg(t));
    return std::nullopt;
}

std::optional<Val> evalBinary(const Node& node, const EvalState& st)
{
    const QString& op = node.text;
    const std::optional<Val> a = evalNode(*node.args[0], st);
    if (!a)
        return std::nullopt;
    if (op == QLatin1String("and") || op == QLatin1String("or")) {
        const std::optional<bool> x = toBool(*a, st);
        if (!x)
            return std::nullopt;
        // Short-circuit: "or" with a true left side returns true and "and" with a false left side
        // returns false without evaluating the right side.
        if (*x == (op == QLatin1String("or")))
            return Val::boolean(*x); // the other side is not needed
    }
    const std::optional<Val> b = evalNode(*node.args[1], st);
    if (!b)
        return std::nullopt;
    if (op == QLatin1String("and") || op == QLatin1String("or") || op == QLatin1String("xor")) {
        const std::optional<bool> x = toBool(*a, st);
        const std::optional<bool> y = toBool(*b, st);
        if (!x || !y)
            return std::nullopt;
        // When "and"/"or" reach this line the left side did not decide, so the right side is the
        // result.
        return Val::boolean(op == QLatin1String("xor") ? *x != *y : *y);
    }
    // Prefix tests catch <, >, <= and >= as well as <>.
    if (op == u'=' || op == QLatin1String("<>") || op.startsWith(u'<') || op.startsWith(u'>')) {
        const int c = compareValues(*a, *b);
        bool r = false;
        if (op == u'=')
            r = c == 0;
        else if (op == QLatin1String("<>"))
            r = c != 0;
        else if (op == u'<')
            r = c < 0;
        else if (op == u'>')
            r = c > 0;
        else if (op == QLatin1String("<="))
            r = c <= 0;
        else
            r = c >= 0;
        return Val::boolean(r);
    }
    return arithmetic(op, *a, *b, st);
}

std::optional<Val> evalUnary(const Node& node, const EvalState& st)
{
    const std::optional<Val> a = evalNode(*node.args[0], st);
    if (!a)
        return std::nullopt;
    if (node.text == QLatin1String("not")) {
        const std::optional<bool> b = toBool(*a, st);
        return b ? std::optional<Val>(Val::boolean(!*b)) : std::nullopt;
    }
    const std::optional<double> n = toNumber(*a);
    if (!n) {
        st.warn(QStringLiteral("符号 %1 需要数字：%2").arg(node.text, toText(*a)));
        return std::nullopt;
    }
    return Val::number(node.text == u'-' ? -*n : *n);
}

std::optional<Val> evalName(const Node& node, const EvalState& st)
{
    const QString& name = node.text;
    // True and False are checked before the context, so a variable with either name is never
    // looked up.
    if (name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return Val::boolean(true);
    if (name.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return Val::boolean(false);
    if (const std::optional<QVariant> v = st.ctx.variable(name))
        return fromContext(*v);
    if (std::optional<Val> v = callNiladic(name))
        return v;
    st.warn(QStringLiteral("未知的名称 %1").arg(name));
    return std::nullopt;
}

} // namespace

void EvalState::warn(const QString& text) const
{
    // At most 100 warnings are kept, and only the first 200 characters of the source are quoted in
    // each.
    if (warnings && warnings->size() < kMaxWarnings)
        warnings->append(QStringLiteral("表达式 [%1]：%2").arg(source.left(200), text));
}

Val fromContext(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return Val{};
    switch (value.typeId()) {
    case QMetaType::QString:
        // Text from the context is marked loose, so numeric-looking strings join arithmetic.
        return Val{value, true};
    case QMetaType::Bool:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return Val{value, false};
    case QMetaType::QByteArray:
        return Val{}; // a picture has no value in an expression
    default:
        // Other types become numbers when valueNumber accepts them, otherwise loose text.
        if (const std::optional<double> n = valueNumber(value))
            return Val::number(*n);
        return Val{QVariant(value.toString()), true};
    }
}

std::optional<double> toNumber(const Val& value)
{
    // Null counts as 0 in arithmetic; a Bool never converts.
    if (value.isNull())
        return 0.0;
    if (value.v.typeId() == QMetaType::Bool)
        return std::nullopt;
    return valueNumber(value.v);
}

QString toText(const Val& value)
{
    return valueText(value.v);
}

std::optional<Val> evalNode(const Node& node, const EvalState& st)
{
    // Once a limit is hit, every pending evaluation unwinds with nullopt until the outermost
    // evaluate() reports it.
    if (!t_budget.exceeded.isEmpty())
        return std::nullopt;
    if (++t_budget.steps > kMaxSteps) {
        t_budget.exceeded = QStringLiteral("表达式计算量过大");
        return std::nullopt;
    }
    switch (node.kind) {
    case Node::Number:
        return Val::number(node.number);
    case Node::String:
        return Val::text(node.text);
    case Node::Field:
        if (const std::optional<QVariant> v = st.ctx.field(node.text, node.field))
            return fromContext(*v);
        st.warn(QStringLiteral("未知的字段 %1.\"%2\"").arg(node.text, node.field));
        return std::nullopt;
    case Node::Name:
        return evalName(node, st);
    case Node::Call:
        return callFunction(node, st);
    case Node::Unary:
        return evalUnary(node, st);
    case Node::Binary:
        return evalBinary(node, st);
    }
    return std::nullopt;
}

} // namespace detail

QVariant evaluate(const QString& expression, const ExprContext& ctx, QStringList* warnings)
{
    using namespace detail;
    const EvalState st{ctx, expression, warnings};
    // Nesting 16 deep sets the shared failure; the call at depth 0 is the one that reports and
    // clears it.
    if (t_budget.depth >= kMaxEvaluateDepth && t_budget.exceeded.isEmpty())
        t_budget.exceeded = QStringLiteral("表达式相互引用过深");
    if (!t_budget.exceeded.isEmpty())
        return {};
    QString error;
    // A parse failure returns before the depth changes, so the counters stay balanced.
    const std::unique_ptr<Node> root = parseExpression(expression, &error);
    if (!root) {
        st.warn(error);
        return {};
    }
    // Steps restart only for an outermost call; nested calls add to the same count.
    if (t_budget.depth == 0)
        t_budget.steps = 0;
    ++t_budget.depth;
    const std::optional<Val> result = evalNode(*root, st);
    --t_budget.depth;
    // Only the outermost call warns about an exceeded limit, once, and clears it for the next
    // evaluation on this thread.
    if (t_budget.depth == 0 && !t_budget.exceeded.isEmpty()) {
        st.warn(t_budget.exceeded);
        t_budget.exceeded.clear();
        return {};
    }
    return result ? result->v : QVariant();
}

namespace {

/// The index of the ']' that closes the '[' at @p open, or -1. Quoted
/// texts (single quotes) and inner bracket pairs do not close it.
qsizetype closingBracket(const QString& text, qsizetype open)
{
    // Starts on the '[' at open, so depth becomes 1 at once. Single quotes are ignored inside
    // double quotes and the reverse, so in "['a]b']" the inner ']' does not close the bracket.
    int depth = 0;
    bool quoted = false;
    bool fieldName = false;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' && !fieldName)
            quoted = !quoted;
        else if (c == u'"' && !quoted)
            fieldName = !fieldName;
        else if (quoted || fieldName)
            continue;
        else if (c == u'[')
            ++depth;
        else if (c == u']' && --depth == 0)
            return i;
    }
    return -1;
}

/// Splits "expr #n%2.2n" into the expression and its own format, if any.
QString splitFormatTag(const QString& inner, DisplayFormat* format)
{
    bool quoted = false;
    bool fieldName = false;
    // A tag is " #" followed by n, d or b outside quotes. "Sum #n%2.2n" yields the expression
    // "Sum", kind Numeric and format "%2.2n"; " #x" is left in the expression.
    for (qsizetype i = 0; i + 2 < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c == u'\'' && !fieldName)
            quoted = !quoted;
        else if (c == u'"' && !quoted)
            fieldName = !fieldName;
        if (quoted || fieldName || c != u' ' || inner[i + 1] != u'#')
            continue;
        const QChar kind = inner[i + 2].toLower();
        if (kind != u'n' && kind != u'd' && kind != u'b')
            continue;
        format->kind = kind == u'n' ? DisplayFormat::Numeric
                                    : (kind == u'd' ? DisplayFormat::DateTime : DisplayFormat::Boolean);
        format->formatStr = inner.mid(i + 3);
        return inner.left(i);
    }
    return inner;
}

/// Calls @p use(text before, expression, its own format) for each "[...]" of
/// @p text in order, and returns where the text after the last one starts.
/// An unclosed '[' ends the walk: it and the rest are left as written.
template <typename Use> qsizetype forEachExpression(const QString& text, const DisplayFormat& format, Use use)
{
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'[', pos);
        if (open < 0)
            break;
        const qsizetype close = closingBracket(text, open);
        if (close < 0)
            break;
        // The outer format is copied, so a tag changes only its own placeholder.
        DisplayFormat own = format;
        const QString expression = splitFormatTag(text.mid(open + 1, close - open - 1), &own);
        // The text between the previous placeholder and this one is handed over with the
        // expression.
        use(QStringView(text).mid(pos, open - pos), expression, own);
        pos = close + 1;
    }
    return pos;
}

} // namespace

QString expandText(const QString& text, const ExprContext& ctx, const DisplayFormat& format,
                   QStringList* warnings)
{
    QString out;
    out.reserve(text.size());
    const qsizetype rest = forEachExpression(
        text, format, [&](QStringView before, const QString& expression, const DisplayFormat& own) {
            out += before;
            out += formatValue(evaluate(expression, ctx, warnings), own);
        });
    // Everything after the last closed placeholder, including an unclosed '[', is appended
    // unchanged.
    out += QStringView(text).mid(rest);
    return out;
}

// Lists the expressions inside each placeholder in text order, without their format tags.
QStringList expressionsOf(const QString& text)
{
    QStringList out;
    forEachExpression(
        text, DisplayFormat(),
        [&out](QStringView, const QString& expression, const DisplayFormat&) { out << expression; });
    return out;
}

namespace {

// Pre-order walk; a field already in the list is not added again, so the first occurrence fixes
// the order.
void collectFields(const detail::Node& node, QList<FieldRef>* out)
{
    if (node.kind == detail::Node::Field) {
        const FieldRef ref{node.text, node.field};
        if (!out->contains(ref))
            out->append(ref);
    }
    for (const std::unique_ptr<detail::Node>& arg : node.args)
        collectFields(*arg, out);
}

} // namespace

QList<FieldRef> fieldsOf(const QString& expression)
{
    QList<FieldRef> out;
    QString error;
    // A parse failure gives an empty list; the error text is dropped.
    if (const std::unique_ptr<detail::Node> root = detail::parseExpression(expression, &error))
        collectFields(*root, &out);
    return out;
}

} // namespace report
