/*
 * Reads the income report: the period's totals, the sources that make up the income and a series
 * of months to compare with. Each reader maps keys straight onto members and no key is required.
 */
#include "core/models/reports/IncomeReportDTO.h"

namespace pennafor {

IncomeSourceItem IncomeSourceItem::fromJson(const Json& json)
{
    using S = IncomeSourceItem;
    return readZeroFields(json, zeroField("subject", &S::subject), zeroField("eventCount", &S::eventCount),
        zeroField("totalAmountBase", &S::totalAmountBase), zeroField("percentage", &S::percentage));
}

MonthlyIncomeItem MonthlyIncomeItem::fromJson(const Json& json)
{
    using M = MonthlyIncomeItem;
    return readZeroFields(
        json, zeroField("label", &M::label), zeroField("income", &M::income), zeroField("isCurrent", &M::isCurrent));
}

IncomeReportDTO IncomeReportDTO::fromJson(const Json& json)
{
    using I = IncomeReportDTO;
    // Averages, deltas and rates are copied as sent rather than worked out here, so an event count
    // of 0 needs no guard against division. With "totalIncome" present and "avgPerEvent" missing,
    // the average stays 0.
    return readZeroFields(json, zeroField("totalIncome", &I::totalIncome), zeroField("totalOutgo", &I::totalOutgo),
        zeroField("eventCount", &I::eventCount), zeroField("avgPerEvent", &I::avgPerEvent),
        zeroField("previousPeriodIncome", &I::previousPeriodIncome), zeroField("deltaPercent", &I::deltaPercent),
        zeroField("sources", &I::sources), zeroField("monthOverMonth", &I::monthOverMonth),
        zeroField("savingsRatePercent", &I::savingsRatePercent), zeroField("baseCurrencyCode", &I::baseCurrencyCode));
}

} // namespace pennafor
