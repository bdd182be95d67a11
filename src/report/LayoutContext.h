#pragma once

// The layout's side of expression evaluation: current rows of the data sets,
// page and line numbers, report variables and the rows behind aggregates.

#include "Barcode.h"
#include "DisplayFormat.h"
#include "Expression.h"
#include "LaidOut.h"
#include "ReportTemplate.h"

#include <QHash>
#include <QSet>

namespace report {

/// Stands for the total page count until pagination is over.
inline const QString TotalPagesMark = QStringLiteral("\u0001TotalPages\u0001");

/// An expression as conditions hold it, with or without the [ ] of memo text.
inline QString bareExpression(QString expression)
{
    expression = expression.trimmed();
    if (expression.startsWith(QLatin1Char('[')) && expression.endsWith(QLatin1Char(']')))
        expression = expression.mid(1, expression.size() - 2);
    return expression;
}

class LayoutContext : public ExprContext
{
public:
    using Snapshot = QList<int>;  ///< current row of every data set

    LayoutContext(const QList<ReportDataSet>& dataSets, const QList<ReportVariable>& variables);

    std::optional<QVariant> field(const QString& dataSet, const QString& field) const override;
    std::optional<QVariant> variable(const QString& name) const override;
    std::optional<QVariant> aggregate(const QString& function, const QString& argument,
                                      const QString& band) const override;

    /// Index of a data set by name (any case), -1 when unknown.
    int dataSetIndex(const QString& name) const;
    int rowCount(int dataSet) const { return int(m_sets[dataSet]->rows.size()); }
    void setRow(int dataSet, int row) { m_rows[dataSet] = row; }

    void setPage(int page) { m_page = page; }
    void setLine(int line) { m_line = line; }
    /// Page bands sum over the page's rows, all others over their group or report.
    void setPageScope(bool page) { m_pageScope = page; }
    QStringList* warnings = nullptr;

    /// Aggregate scopes: the report, each data band run and each group push one.
    void pushScope() { m_scopes.append(openScope()); }
    void popScope() { m_scopes.removeLast(); }
    void startPage();
    /// Records that @p band printed a row (the current rows of all data sets).
    void recordRow(const QString& band);
    /// The row @p band recorded last did not fit: it counts on the next page, not this one.
    void moveLastRowToNextPage(const QString& band) { m_movedBand = band.toLower(); }

    QVariant evaluateExpression(const QString& expression) const;

private:
    /// A running aggregate over the rows of one band in one scope.
    struct Tally
    {
        qsizetype upto = 0;  ///< rows of the band already added
        double sum = 0;
        std::optional<double> min, max;
    };
    /// Rows of a band in a scope are those recorded after the scope opened.
    struct Scope
    {
        QHash<QString, qsizetype> start;  ///< lower-case band → its row count when the scope opened
        QHash<QString, Tally> tallies;    ///< band and argument → running aggregate
    };
    Scope openScope() const;
    /// The argument's value on every recorded row of @p band, each row evaluated once.
    std::optional<QList<double>> valuesOf(const QString& band, const QString& argument) const;

    QList<const ReportDataSet*> m_sets;
    QList<QHash<QString, int>> m_fieldIndex;  ///< lower-case field name → column
    Snapshot m_rows;
    QHash<QString, QString> m_variables;      ///< lower-case name → expression
    QHash<QString, QList<Snapshot>> m_bandRows;  ///< lower-case band → every row it printed, in order
    mutable QHash<QString, QList<double>> m_values;  ///< band and argument → value per recorded row
    mutable QSet<QString> m_computing;            ///< values being computed, against self-reference
    mutable QList<Scope> m_scopes;
    mutable Scope m_pageTallies;
    QString m_movedBand;  ///< lower-case band whose last row waits for the next page
    int m_page = 1, m_line = 1;
    bool m_pageScope = false;
    mutable int m_depth = 0;  ///< guards variables that refer to themselves
};

}  // namespace report
