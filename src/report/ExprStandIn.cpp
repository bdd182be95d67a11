// TEMPORARY stand-in for the expression evaluator, display formats and
// barcodes (see ExprStandIn.h). It knows [ds."field"], <ds."field">, Page#,
// TotalPages#, Line# and SUM/COUNT(…) handed to the context; nothing else.
#include "ExprStandIn.h"

#include <QRegularExpression>

namespace report {

namespace {

// Accepts one whole field reference with optional angle brackets, e.g. <ds."Amt"> or ds."Amt",
// giving data set ds and field Amt; the data-set part may not contain '.', '<', '>' or a double
// quote.
std::optional<QVariant> fieldReference(const QString& expr, const ExprContext& ctx)
{
    static const QRegularExpression re(QStringLiteral("^<?\\s*([^.<>\"]+)\\.\"([^\"]*)\"\\s*>?$"));
    const auto m = re.match(expr.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return ctx.field(m.captured(1).trimmed(), m.captured(2));
}

std::optional<QVariant> aggregateCall(const QString& expr, const ExprContext& ctx)
{
    // Matches SUM, COUNT, AVG, MIN or MAX in any case: the argument, then an optional band
    // identifier, then an optional number, which is ignored.
    static const QRegularExpression re(
        QStringLiteral("^(SUM|COUNT|AVG|MIN|MAX)\\s*\\((.*?)(?:,\\s*([A-Za-z_][A-Za-z0-9_]*))?\\s*(?:,\\s*\\d+\\s*)?\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(expr.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QString fn = m.captured(1).toUpper();
    // COUNT(Band1) has no second argument, so its single argument is passed on as the band with an
    // empty argument.
    if (fn == QLatin1String("COUNT") && m.captured(3).isEmpty())
        return ctx.aggregate(fn, QString(), m.captured(2).trimmed());
    return ctx.aggregate(fn, m.captured(2).trimmed(), m.captured(3));
}

}  // namespace

QVariant evaluate(const QString& expression, const ExprContext& ctx, QStringList* warnings)
{
    const QString e = expression.trimmed();
    // A text in single quotes is returned as written between them.
    if (e.size() >= 2 && e.startsWith(QLatin1Char('\'')) && e.endsWith(QLatin1Char('\'')))
        return e.mid(1, e.size() - 2);
    // Tried in this order: field reference, variable by the whole text, aggregate; anything else
    // adds a warning and returns an invalid QVariant.
    if (auto v = fieldReference(e, ctx))
        return *v;
    if (auto v = ctx.variable(e))
        return *v;
    if (auto v = aggregateCall(e, ctx))
        return *v;
    if (warnings)
        warnings->append(QStringLiteral("无法计算表达式：") + e);
    return {};
}

QString formatValue(const QVariant& value, const DisplayFormat& format)
{
    if (format.kind == DisplayFormat::Numeric && value.canConvert<double>() && !value.toString().isEmpty()) {
        // The decimal count comes from the format, e.g. "%2.2n" gives 2, so 3.14159 prints as
        // 3.14; any other format or kind falls back to toString().
        static const QRegularExpression decimals(QStringLiteral("%\\d*\\.(\\d+)[nfm]"));
        const auto m = decimals.match(format.formatStr);
        if (m.hasMatch())
            return QString::number(value.toDouble(), 'f', m.captured(1).toInt());
    }
    return value.toString();
}

QString expandText(const QString& text, const ExprContext& ctx, const DisplayFormat& format, QStringList* warnings)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), i);
        // Each '[' closes at the first ']' after it, so brackets do not nest and an unclosed '['
        // leaves the rest as written.
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open);
        if (open < 0 || close < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        QString expr = text.mid(open + 1, close - open - 1);
        // The " #" tag is cut off, and the value is formatted with the format given by the caller.
        const qsizetype tag = expr.indexOf(QStringLiteral(" #"));
        if (tag >= 0)
            expr = expr.left(tag);
        out += formatValue(evaluate(expr, ctx, warnings), format);
        i = close + 1;
    }
    return out;
}

bool paintBarcode(QPainter* painter, const QRectF& rect, const QString& barType, const QString& data, int,
                  QString* warning)
{
    // The frame and the data text are drawn between save() and restore(), so pen changes do not
    // leak to the caller.
    painter->save();
    painter->setPen(Qt::black);
    painter->drawRect(rect);
    painter->drawText(rect, Qt::AlignCenter, data);
    painter->restore();
    if (warning)
        *warning = QStringLiteral("条码（%1）暂以文字显示").arg(barType);
    // Returns false every time, with the warning set if one was requested.
    return false;
}

}  // namespace report
