#pragma once

#include "core/models/CurrencyRateDTOs.h"
#include "core/models/UserPreferencesDTO.h"

#include <QString>

#include <optional>

namespace pennafor {

namespace CurrencyConversion {

/// The rate of `code` among `rates` (the first entry of that code); none when unlisted.
std::optional<double> rateOf(const CurrencyRatesResponseDTO& rates, const QString& code);

/// `amount` in the user's base currency: amount / rate(from) × rate(base).
/// None when it cannot be converted (no currency, no base currency, no rates,
/// an unlisted currency, a rate that is not above zero), so an unconverted
/// amount is never passed off as a base-currency one.
std::optional<double> toBase(double amount, const std::optional<QString>& currencyCode,
    const std::optional<UserPreferencesDTO>& preferences, const std::optional<CurrencyRatesResponseDTO>& rates);

/// `amount` from one listed currency to another: amount / rate(from) × rate(to).
/// None when either is unlisted or the rate to divide by is not above zero.
std::optional<double> convert(double amount, const QString& from, const QString& to,
    const CurrencyRatesResponseDTO& rates);

} // namespace CurrencyConversion
} // namespace pennafor
