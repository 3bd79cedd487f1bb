/*
 * Gives a report measure its three outward forms: a localised title, a query text for requests and
 * the value read back from a report.
 */
#include "core/models/reports/ReportMeasure.h"

#include <QCoreApplication>

namespace pennafor {

namespace {
// Shared by both readers below so that they look up the same key.
constexpr const char* kMeasureKey = "measure";
}

QString measureTitle(ReportMeasure measure)
{
    switch (measure) {
    case ReportMeasure::Outgo:
        return QCoreApplication::translate("ReportMeasure", "Spending");
    case ReportMeasure::Income:
        return QCoreApplication::translate("ReportMeasure", "Income");
    case ReportMeasure::Balance:
        return QCoreApplication::translate("ReportMeasure", "Balance");
    }
    // Reached only by a value outside the three enumerators, which yields an empty title.
    return {};
}

QString measureQueryTail(ReportMeasure measure)
{
    if (measure == ReportMeasure::Outgo)
        return {};
    // Income gives "&measure=income". The leading ampersand means the path must already hold a
    // query.
    return QStringLiteral("&measure=") + enumRawText(measure);
}

ReportMeasure readMeasure(const FieldReader& reader)
{
    return reader.textEnumeration(kMeasureKey, ReportMeasure::Outgo);
}

std::optional<ReportMeasure> readOptionalMeasure(const FieldReader& reader)
{
    return reader.optionalTextEnumeration(kMeasureKey, ReportMeasure::Outgo);
}

} // namespace pennafor
