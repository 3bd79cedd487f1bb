/*
 * Reads a per-currency breakdown from JSON, where the report holds the list of currency records
 * plus the code of the base currency that their converted figures refer to.
 */
#include "core/models/reports/CurrencyTotalsReportDTO.h"

namespace pennafor {

CurrencyTotalItem CurrencyTotalItem::fromJson(const Json& json)
{
    using C = CurrencyTotalItem;
    // Each pair binds a JSON key to the member that receives it, so renaming a member must leave
    // the quoted key unchanged.
    return readZeroFields(json, zeroField("currencyCode", &C::currencyCode), zeroField("income", &C::income),
        zeroField("outgo", &C::outgo), zeroField("net", &C::net), zeroField("eventCount", &C::eventCount),
        zeroField("netBase", &C::netBase));
}

CurrencyTotalsReportDTO CurrencyTotalsReportDTO::fromJson(const Json& json)
{
    using R = CurrencyTotalsReportDTO;
    return readZeroFields(json, zeroField("items", &R::items), zeroField("baseCurrencyCode", &R::baseCurrencyCode));
}

} // namespace pennafor
