#pragma once

// TEMPORARY: the interface of the expression evaluator, display formats and
// barcodes, which arrive with their own files (Expression.h, DisplayFormat.h,
// Barcode.h). Until then ExprStandIn.cpp gives a minimal version that only
// substitutes [ds."field"], so the layout can be built and tested. Only
// LayoutContext.h includes this header; at the merge it includes the real ones.

#include <QPainter>
#include <QRectF>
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
    virtual std::optional<QVariant> field(const QString& dataSet, const QString& field) const = 0;
    virtual std::optional<QVariant> variable(const QString& name) const = 0;
    virtual std::optional<QVariant> aggregate(const QString& function, const QString& argument,
                                              const QString& band) const = 0;
};

struct DisplayFormat
{
    enum Kind { Text, Numeric, DateTime, Boolean } kind = Text;
    QString formatStr;
    QString decimalSeparator;
};

QVariant evaluate(const QString& expression, const ExprContext& ctx, QStringList* warnings);
QString expandText(const QString& text, const ExprContext& ctx, const DisplayFormat& format, QStringList* warnings);
QString formatValue(const QVariant& value, const DisplayFormat& format);
bool paintBarcode(QPainter* painter, const QRectF& rect, const QString& barType, const QString& data, int rotation,
                  QString* warning);

}  // namespace report
