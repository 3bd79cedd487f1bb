#pragma once

#include "core/models/reports/ReportMeasure.h"

namespace pennafor {

/// One tag's share of a report's measure. Lenient reading with nothing
/// required; identified by `tagId` (the empty text when missing).
struct TagBreakdownItem {
    QString tagId;
    QString tagName;
    double amount = 0;
    double percentage = 0;

    const QString& id() const { return tagId; }
    static TagBreakdownItem fromJson(const Json& json);
    bool operator==(const TagBreakdownItem&) const = default;
};

/// The overview of one period: the pulse figures and the tag shares. Lenient
/// reading with nothing required. The three totals of the chosen measure fall
/// back to the spending figures when the service leaves them out.
struct OverviewReportDTO {
    double income = 0;
    double outgo = 0; ///< positive
    double balance = 0;
    qint64 eventCount = 0;
    double previousPeriodOutgo = 0;
    double outgoDelta = 0;
    QList<TagBreakdownItem> tagBreakdown;
    QString baseCurrencyCode;
    ReportMeasure measure = ReportMeasure::Outgo;
    double total = 0;
    double previousPeriodTotal = 0;
    double totalDelta = 0;

    static OverviewReportDTO fromJson(const Json& json);
    bool operator==(const OverviewReportDTO&) const = default;
};

} // namespace pennafor
