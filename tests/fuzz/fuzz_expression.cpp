// libFuzzer target: any memo text through expandText with a context that
// answers fields, variables and aggregates (the variable "V" evaluates the
// input again, so nested evaluation is exercised too).
#include "report/Expression.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

class FuzzContext : public report::ExprContext
{
public:
    // The raw input text, which the variable "V" evaluates again.
    QString input;

    // Data set "d" answers every field: an odd-length name gives the numeric text "1234.50", an
    // even-length one gives the name itself. "n" answers with a null QVariant, and any other data
    // set is unknown.
    std::optional<QVariant> field(const QString& dataSet, const QString& name) const override
    {
        if (dataSet == QLatin1String("d"))
            return QVariant(name.size() % 2 ? QStringLiteral("1234.50") : name);
        if (dataSet == QLatin1String("n"))
            return QVariant();
        return std::nullopt;
    }
    std::optional<QVariant> variable(const QString& name) const override
    {
        // Each reference to V evaluates the whole input once more, with no warnings list.
        if (name == QLatin1String("V"))
            return report::evaluate(input, *this, nullptr);
        if (name == QLatin1String("Page#"))
            return QVariant(1);
        return std::nullopt;
    }
    std::optional<QVariant> aggregate(const QString&, const QString& argument, const QString&) const override
    {
        // Any aggregate yields its argument's length as a double; an argument "abc" gives 3.0.
        return QVariant(double(argument.size()));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs over 20000 bytes are ignored to keep each run short.
    if (size > 20000)
        return 0;
    FuzzContext ctx;
    ctx.input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList warnings;
    const report::DisplayFormat formats[] = {
        {report::DisplayFormat::Text, {}, {}},
        {report::DisplayFormat::Numeric, QStringLiteral("%2.2n"), {}},
        {report::DisplayFormat::DateTime, QStringLiteral("yyyy-mm-dd hh:nn"), {}},
    };
    // The input size picks the display format: size 7 gives 7 % 3 = 1, the numeric format.
    const report::DisplayFormat& format = formats[size % 3];
    (void)report::expandText(ctx.input, ctx, format, &warnings);
    (void)report::evaluate(ctx.input, ctx, &warnings);
    return 0;
}
