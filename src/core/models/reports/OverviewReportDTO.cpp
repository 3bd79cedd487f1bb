/*
 * Reads the overview of one period together with its tag shares. Totals for the chosen measure are
 * read last, because they borrow the spending figures when the JSON lacks them.
 */
#include "core/models/reports/OverviewReportDTO.h"

namespace pennafor {

TagBreakdownItem TagBreakdownItem::fromJson(const Json& json)
{
    using T = TagBreakdownItem;
    return readZeroFields(json, zeroField("tagId", &T::tagId), zeroField("tagName", &T::tagName),
        zeroField("amount", &T::amount), zeroField("percentage", &T::percentage));
}

OverviewReportDTO OverviewReportDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    OverviewReportDTO o;
    // Spending first: the totals below fall back to these values.
    o.outgo = r.zero<double>("outgo");
    o.previousPeriodOutgo = r.zero<double>("previousPeriodOutgo");
    o.outgoDelta = r.zero<double>("outgoDelta");
    o.income = r.zero<double>("income");
    o.balance = r.zero<double>("balance");
    o.eventCount = r.zero<qint64>("eventCount");
    o.tagBreakdown = r.zero<QList<TagBreakdownItem>>("tagBreakdown");
    o.baseCurrencyCode = r.zero<QString>("baseCurrencyCode");
    o.measure = readMeasure(r);
    // The second argument is the fallback: with "outgo" 80 and no "total", the total becomes 80.
    // Moving these three lines above the spending reads would make them fall back to the initial
    // 0.
    o.total = r.zero<double>("total", o.outgo);
    o.previousPeriodTotal = r.zero<double>("previousPeriodTotal", o.previousPeriodOutgo);
    o.totalDelta = r.zero<double>("totalDelta", o.outgoDelta);
    return o;
}

} // namespace pennafor
