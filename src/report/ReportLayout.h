#pragma once

#include "LaidOut.h"
#include "ReportTemplate.h"

namespace report {

/// Lays out a template with its data: bands in order (titles, page headers and footers,
/// master/detail/sub-detail data with headers, footers and groups, child bands, summary),
/// stretched bands, page breaks and new pages, every expression evaluated. Data sets are
/// matched to the template's names without regard to case. Needs a QGuiApplication (fonts).
/// Problems (an unknown data set, a picture that is not an image, an expression that
/// cannot be computed, a report cut short at its size limits) go to @p warnings.
LaidOutReport layoutReport(const ReportTemplate& report, const QList<ReportDataSet>& dataSets,
                           QStringList* warnings);

}  // namespace report
