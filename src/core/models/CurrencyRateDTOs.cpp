#include "core/models/CurrencyRateDTOs.h"

namespace pennafor {

CurrencyRateDTO CurrencyRateDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    CurrencyRateDTO c;
    c.currencyCode = r.zero<QString>("currencyCode");
    c.rateToUsd = r.zero<double>("rateToUsd");
    return c;
}

CurrencyRatesResponseDTO CurrencyRatesResponseDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    CurrencyRatesResponseDTO c;
    c.fetchedOn = r.zero<QString>("fetchedOn");
    c.rates = r.zero<QList<CurrencyRateDTO>>("rates");
    return c;
}

} // namespace pennafor
