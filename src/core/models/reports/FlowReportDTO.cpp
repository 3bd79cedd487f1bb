/*
 * Reads the flow report: the period's totals and three chart series of weekly bars, running
 * balance and monthly spending. DailySpendPoint is read here too, although the flow report itself
 * does not hold it. Nothing is required anywhere, so a partial report still yields a usable
 * record.
 */
#include "core/models/reports/FlowReportDTO.h"

namespace pennafor {

WeeklyFlowItem WeeklyFlowItem::fromJson(const Json& json)
{
    using W = WeeklyFlowItem;
    return readZeroFields(
        json, zeroField("label", &W::label), zeroField("income", &W::income), zeroField("outgo", &W::outgo));
}

CumulativeBalancePoint CumulativeBalancePoint::fromJson(const Json& json)
{
    using P = CumulativeBalancePoint;
    return readZeroFields(json, zeroField("label", &P::label), zeroField("balance", &P::balance));
}

MonthOverMonthItem MonthOverMonthItem::fromJson(const Json& json)
{
    using M = MonthOverMonthItem;
    // A missing "isCurrent" reads as false, so a series may arrive with no month marked as
    // current.
    return readZeroFields(
        json, zeroField("label", &M::label), zeroField("outgo", &M::outgo), zeroField("isCurrent", &M::isCurrent));
}

DailySpendPoint DailySpendPoint::fromJson(const Json& json)
{
    using P = DailySpendPoint;
    return readZeroFields(json, zeroField("date", &P::date), zeroField("amount", &P::amount));
}

FlowReportDTO FlowReportDTO::fromJson(const Json& json)
{
    using F = FlowReportDTO;
    // The net is taken as sent and not computed from income and outgo, so a missing "net" gives 0
    // even when the other two are present.
    return readZeroFields(json, zeroField("income", &F::income), zeroField("outgo", &F::outgo),
        zeroField("net", &F::net), zeroField("weeklyBars", &F::weeklyBars),
        zeroField("cumulativeBalance", &F::cumulativeBalance), zeroField("monthOverMonth", &F::monthOverMonth),
        zeroField("baseCurrencyCode", &F::baseCurrencyCode));
}

} // namespace pennafor
