// The Delphi functions and the aggregates a template may call.
#include "report/Expression.h"
#include "report/ExprNumber.h"
#include "report/ExprValue.h"

#include <QDateTime>

#include <cmath>

namespace report::detail {

namespace {

using Args = std::vector<Val>;

// One entry of the function table. The name is matched case-insensitively, the argument count is
// checked against minArgs..maxArgs before run, and run receives arguments that are already
// evaluated. run returns nullopt after warning through the state.
struct Function
{
    const char* name;
    int minArgs;
    int maxArgs;
    std::optional<Val> (*run)(const Args& args, const EvalState& st);
};

// Warns with the value's text when it is not a number. Callers then return nullopt, so the failure
// travels up through the whole expression.
std::optional<double> number(const Val& v, const EvalState& st)
{
    const std::optional<double> n = toNumber(v);
    if (!n)
        st.warn(QStringLiteral("“%1”不是数字").arg(toText(v)));
    return n;
}

// Rounds half-even, so 2.5 becomes 2 and 3.5 becomes 4. It warns when the number lies beyond the
// 64-bit range.
std::optional<qint64> integer(const Val& v, const EvalState& st)
{
    const std::optional<double> n = number(v, st);
    if (!n)
        return std::nullopt;
    const std::optional<qint64> i = roundToInteger(*n);
    if (!i)
        st.warn(QStringLiteral("%1 超出整数范围").arg(shortestText(*n)));
    return i;
}

// Refuses infinities and NaN with a warning and tidies finite results to 15 significant digits.
std::optional<Val> numberResult(double v, const EvalState& st)
{
    if (!std::isfinite(v)) {
        st.warn(QStringLiteral("数字超出范围"));
        return std::nullopt;
    }
    return Val::number(tidy(v));
}

// Copy(s, index, count) is 1-based. An index below 1 counts as 1, and count is clipped to the rest
// of the text. Examples: Copy("abcdef", 0, 3) gives "abc", Copy("abc", 2, 10) gives "bc", and
// Copy("abc", 5, 1) gives "".
std::optional<Val> fnCopy(const Args& a, const EvalState& st)
{
    const std::optional<qint64> index = integer(a[1], st);
    const std::optional<qint64> count = integer(a[2], st);
    if (!index || !count)
        return std::nullopt;
    const QString s = toText(a[0]);
    const qint64 from = qMax<qint64>(*index, 1) - 1;
    if (from >= s.size() || *count <= 0)
        return Val::text(QString());
    return Val::text(s.mid(from, qMin<qint64>(*count, s.size() - from)));
}

std::optional<Val> fnIntToStr(const Args& a, const EvalState& st)
{
    const std::optional<qint64> i = integer(a[0], st);
    return i ? std::optional<Val>(Val::text(QString::number(*i))) : std::nullopt;
}

std::optional<Val> fnFloatToStr(const Args& a, const EvalState& st)
{
    const std::optional<double> n = number(a[0], st);
    return n ? std::optional<Val>(Val::text(shortestText(*n))) : std::nullopt;
}

// Only whole-number text passes after trimming; "12.0" warns. The result is stored as a double.
std::optional<Val> fnStrToInt(const Args& a, const EvalState& st)
{
    const QString t = toText(a[0]).trimmed();
    bool ok = false;
    const qint64 i = t.toLongLong(&ok);
    if (!ok) {
        st.warn(QStringLiteral("“%1”不是有效的整数").arg(t));
        return std::nullopt;
    }
    return Val::number(double(i));
}

// parseNumber takes no thousands separators, so "1,234" warns.
std::optional<Val> fnStrToFloat(const Args& a, const EvalState& st)
{
    const QString t = toText(a[0]);
    const std::optional<double> n = parseNumber(t);
    if (!n) {
        st.warn(QStringLiteral("“%1”不是有效的数字").arg(t));
        return std::nullopt;
    }
    return Val::number(*n);
}

// The pattern comes first and the value second, as in FormatFloat(pattern, value). The separators
// stay '.' and ','.
std::optional<Val> fnFormatFloat(const Args& a, const EvalState& st)
{
    const std::optional<double> n = number(a[1], st);
    return n ? std::optional<Val>(Val::text(formatFloatPattern(toText(a[0]), *n))) : std::nullopt;
}

std::optional<Val> fnFormatDateTime(const Args& a, const EvalState& st)
{
    const QDateTime dt = toDateTime(a[1].v);
    if (!dt.isValid()) {
        st.warn(QStringLiteral("“%1”不是日期时间").arg(toText(a[1])));
        return std::nullopt;
    }
    return Val::text(formatDateTimePattern(toText(a[0]), dt));
}

// Round(2.5) is 2 and Round(3.5) is 4. A value beyond the 64-bit range falls back to
// std::nearbyint, which uses the current floating-point rounding mode, and then to numberResult.
std::optional<Val> fnRound(const Args& a, const EvalState& st)
{
    const std::optional<double> n = number(a[0], st);
    if (!n)
        return std::nullopt;
    const std::optional<qint64> i = roundToInteger(*n, Rounding::HalfEven);
    return i ? std::optional<Val>(Val::number(double(*i))) : numberResult(std::nearbyint(*n), st);
}

std::optional<Val> fnTrunc(const Args& a, const EvalState& st)
{
    const std::optional<double> n = number(a[0], st);
    // tidy runs before truncating, so a sum that lands at 2.9999999999999996 truncates to 3, not
    // 2.
    return n ? numberResult(std::trunc(tidy(*n)), st) : std::nullopt;
}

std::optional<Val> fnAbs(const Args& a, const EvalState& st)
{
    const std::optional<double> n = number(a[0], st);
    return n ? numberResult(std::fabs(*n), st) : std::nullopt;
}

std::optional<Val> fnTrim(const Args& a, const EvalState&)
{
    return Val::text(toText(a[0]).trimmed());
}

std::optional<Val> fnUpper(const Args& a, const EvalState&)
{
    return Val::text(toText(a[0]).toUpper());
}

std::optional<Val> fnLower(const Args& a, const EvalState&)
{
    return Val::text(toText(a[0]).toLower());
}

std::optional<Val> fnLength(const Args& a, const EvalState&)
{
    return Val::number(double(toText(a[0]).size()));
}

// Pos(sub, s) is the 1-based position of sub in s. It is 0 when sub is not found (indexOf's -1
// plus one) and 0 when sub is empty.
std::optional<Val> fnPos(const Args& a, const EvalState&)
{
    const QString sub = toText(a[0]);
    return Val::number(sub.isEmpty() ? 0.0 : double(toText(a[1]).indexOf(sub) + 1));
}

/// The date or time part of the argument in the program's form.
std::optional<Val> dateOrTimeText(const Val& arg, const char* format, const EvalState& st)
{
    const QDateTime dt = toDateTime(arg.v);
    if (!dt.isValid()) {
        st.warn(QStringLiteral("“%1”不是日期时间").arg(toText(arg)));
        return std::nullopt;
    }
    return Val::text(dt.toString(QLatin1String(format)));
}

std::optional<Val> fnDateToStr(const Args& a, const EvalState& st)
{
    return dateOrTimeText(a[0], "yyyy-MM-dd", st);
}

std::optional<Val> fnTimeToStr(const Args& a, const EvalState& st)
{
    return dateOrTimeText(a[0], "HH:mm:ss", st);
}

std::optional<Val> fnNiladic(const char* name)
{
    return callNiladic(QLatin1String(name));
}

// Searched in order by callFunction; Int and Trunc share fnTrunc.
const Function kFunctions[] = {
    {"Copy", 3, 3, fnCopy},
    {"IntToStr", 1, 1, fnIntToStr},
    {"FloatToStr", 1, 1, fnFloatToStr},
    {"StrToInt", 1, 1, fnStrToInt},
    {"StrToFloat", 1, 1, fnStrToFloat},
    {"FormatFloat", 2, 2, fnFormatFloat},
    {"FormatDateTime", 2, 2, fnFormatDateTime},
    {"Round", 1, 1, fnRound},
    {"Trunc", 1, 1, fnTrunc},
    {"Int", 1, 1, fnTrunc},
    {"Abs", 1, 1, fnAbs},
    {"Trim", 1, 1, fnTrim},
    {"UpperCase", 1, 1, fnUpper},
    {"LowerCase", 1, 1, fnLower},
    {"Length", 1, 1, fnLength},
    {"Pos", 2, 2, fnPos},
    {"DateToStr", 1, 1, fnDateToStr},
    {"TimeToStr", 1, 1, fnTimeToStr},
    {"Now", 0, 0, [](const Args&, const EvalState&) { return fnNiladic("Now"); }},
    {"Date", 0, 0, [](const Args&, const EvalState&) { return fnNiladic("Date"); }},
    {"Time", 0, 0, [](const Args&, const EvalState&) { return fnNiladic("Time"); }},
};

bool is(const QString& name, const char* word)
{
    return name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

/// IIF evaluates only the branch it returns.
std::optional<Val> callIif(const Node& call, const EvalState& st)
{
    if (call.args.size() != 3) {
        st.warn(QStringLiteral("IIF 需要 3 个参数"));
        return std::nullopt;
    }
    const std::optional<Val> c = evalNode(*call.args[0], st);
    if (!c)
        return std::nullopt;
    bool truth = false;
    if (c->v.typeId() == QMetaType::Bool)
        truth = c->v.toBool();
    else if (const std::optional<double> n = toNumber(*c))
        truth = *n != 0;
    else {
        st.warn(QStringLiteral("IIF 的条件不是逻辑值：%1").arg(toText(*c)));
        return std::nullopt;
    }
    return evalNode(*call.args[truth ? 1 : 2], st);
}

/// SUM(expr, Band[, flags]), COUNT(Band), AVG/MIN/MAX like SUM: asked of the context.
std::optional<Val> callAggregate(const Node& call, const EvalState& st)
{
    const QString function = call.text.toUpper();
    const bool count = function == QLatin1String("COUNT");
    const size_t bandIndex = count && call.args.size() == 1 ? 0 : 1;
    if (call.args.size() <= bandIndex || call.args.size() > bandIndex + 2
        || call.args[bandIndex]->kind != Node::Name) {
        st.warn(QStringLiteral("%1 的参数应为（表达式, 数据带[, 选项]）").arg(function));
        return std::nullopt;
    }
    QString argument;
    if (bandIndex == 1) {
        const Node& arg = *call.args[0];
        argument = st.source.mid(arg.begin, arg.end - arg.begin).trimmed();
    }
    const QString band = call.args[bandIndex]->text;
    if (const std::optional<QVariant> v = st.ctx.aggregate(function, argument, band))
        return fromContext(*v);
    st.warn(QStringLiteral("无法计算 %1（数据带 %2）").arg(function, band));
    return std::nullopt;
}

} // namespace

// Now and Time drop milliseconds. An unknown name gives nullopt without a warning.
std::optional<Val> callNiladic(const QString& name)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (is(name, "Now"))
        return Val{QVariant(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()))), false};
    if (is(name, "Date"))
        return Val{QVariant(now.date()), false};
    if (is(name, "Time"))
        return Val{QVariant(QTime(now.time().hour(), now.time().minute(), now.time().second())), false};
    return std::nullopt;
}

// IIF and the aggregates are checked first and receive unevaluated nodes. Table functions evaluate
// every argument from left to right, and the first one that fails stops the call.
std::optional<Val> callFunction(const Node& call, const EvalState& st)
{
    const QString& name = call.text;
    if (is(name, "IIF"))
        return callIif(call, st);
    for (const char* agg : {"SUM", "COUNT", "AVG", "MIN", "MAX"}) {
        if (is(name, agg))
            return callAggregate(call, st);
    }
    for (const Function& f : kFunctions) {
        if (!is(name, f.name))
            continue;
        const int n = int(call.args.size());
        if (n < f.minArgs || n > f.maxArgs) {
            st.warn(QStringLiteral("%1 的参数个数不对：%2").arg(QLatin1String(f.name)).arg(n));
            return std::nullopt;
        }
        Args args;
        for (const std::unique_ptr<Node>& a : call.args) {
            std::optional<Val> v = evalNode(*a, st);
            if (!v)
                return std::nullopt;
            args.push_back(std::move(*v));
        }
        return f.run(args, st);
    }
    st.warn(QStringLiteral("未知的函数 %1").arg(name));
    return std::nullopt;
}

} // namespace report::detail
