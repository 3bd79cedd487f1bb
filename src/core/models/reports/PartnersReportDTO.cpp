/*
 * Reads how a period's amounts divide between members. Each member's split carries its own tag
 * breakdown, reusing the record of the overview report, while PartnerTagShare describes a member's
 * part of one tag.
 */
#include "core/models/reports/PartnersReportDTO.h"

namespace pennafor {

PartnerTagShare PartnerTagShare::fromJson(const Json& json)
{
    using S = PartnerTagShare;
    return readZeroFields(json, zeroField("userId", &S::userId), zeroField("userName", &S::userName),
        zeroField("amount", &S::amount), zeroField("percentage", &S::percentage));
}

PartnerSplit PartnerSplit::fromJson(const Json& json)
{
    using S = PartnerSplit;
    return readZeroFields(json, zeroField("userId", &S::userId), zeroField("userName", &S::userName),
        zeroField("amount", &S::amount), zeroField("percentage", &S::percentage),
        zeroField("tagBreakdown", &S::tagBreakdown));
}

PartnersReportDTO PartnersReportDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    PartnersReportDTO p;
    p.totalOutgo = r.zero<double>("totalOutgo");
    p.partners = r.zero<QList<PartnerSplit>>("partners");
    p.fairSplitDelta = r.zero<double>("fairSplitDelta");
    p.baseCurrencyCode = r.zero<QString>("baseCurrencyCode");
    p.measure = readMeasure(r);
    // Must follow the read of "totalOutgo", which supplies the fallback: a report with
    // "totalOutgo" 200 and no "total" ends with a total of 200.
    p.total = r.zero<double>("total", p.totalOutgo);
    return p;
}

} // namespace pennafor
