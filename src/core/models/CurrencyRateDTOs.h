#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// One currency priced against the US dollar. Lenient reading; no key is required.
struct CurrencyRateDTO {
    QString currencyCode;
    double rateToUsd = 0; ///< units of this currency one US dollar buys; 0 when unknown

    static CurrencyRateDTO fromJson(const Json& json);
};

/// The service's table of current rates. Lenient reading; no key is required.
struct CurrencyRatesResponseDTO {
    QString fetchedOn; ///< shown verbatim
    QList<CurrencyRateDTO> rates; ///< in the order received, duplicates kept

    static CurrencyRatesResponseDTO fromJson(const Json& json);
};

} // namespace pennafor
