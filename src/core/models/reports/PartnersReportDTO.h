#pragma once

#include "core/models/reports/OverviewReportDTO.h"

namespace pennafor {

// The records of the partners report, all read leniently with nothing
// required; the members are identified by `userId` (the empty text when missing).

/// One member's share of a single tag (held by the tags report).
struct PartnerTagShare {
    QString userId;
    QString userName;
    double amount = 0;
    double percentage = 0;

    const QString& id() const { return userId; }
    static PartnerTagShare fromJson(const Json& json);
    bool operator==(const PartnerTagShare&) const = default;
};

/// One member's amount and share, with the member's own tag breakdown.
struct PartnerSplit {
    QString userId;
    QString userName;
    double amount = 0;
    double percentage = 0;
    QList<TagBreakdownItem> tagBreakdown;

    const QString& id() const { return userId; }
    static PartnerSplit fromJson(const Json& json);
    bool operator==(const PartnerSplit&) const = default;
};

/// One period's amounts split between the group's members. `total` falls back
/// to `totalOutgo` when the service leaves it out.
struct PartnersReportDTO {
    double totalOutgo = 0;
    QList<PartnerSplit> partners;
    double fairSplitDelta = 0;
    QString baseCurrencyCode;
    ReportMeasure measure = ReportMeasure::Outgo;
    double total = 0;

    static PartnersReportDTO fromJson(const Json& json);
    bool operator==(const PartnersReportDTO&) const = default;
};

} // namespace pennafor
