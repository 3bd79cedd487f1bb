/*
 * Converts amounts between currencies using a list of rates. `toBase` settles the cases that need
 * no rates, then hands over to `convert`; a missing piece gives no result instead of a wrong
 * figure.
 */
#include "core/session/CurrencyConversion.h"

#include <cmath>

namespace pennafor::CurrencyConversion {

namespace {
bool usable(const std::optional<double>& rate)
{
    return rate && std::isfinite(*rate) && *rate > 0;
}
} // namespace

std::optional<double> rateOf(const CurrencyRatesResponseDTO& rates, const QString& code)
{
    for (const auto& rate : rates.rates) {
        if (rate.currencyCode == code)
            return rate.rateToUsd;
    }
    return std::nullopt;
}

std::optional<double> toBase(double amount, const std::optional<QString>& currencyCode,
    const std::optional<UserPreferencesDTO>& preferences, const std::optional<CurrencyRatesResponseDTO>& rates)
{
    if (!currencyCode || !preferences || !preferences->baseCurrency)
        return std::nullopt;
    // Tested before the rates, so an amount already in the base currency works even when none are
    // loaded.
    if (*currencyCode == *preferences->baseCurrency)
        return amount;
    if (!rates)
        return std::nullopt;
    return convert(amount, *currencyCode, *preferences->baseCurrency, *rates);
}

std::optional<double> convert(double amount, const QString& from, const QString& to,
    const CurrencyRatesResponseDTO& rates)
{
    const auto fromRate = rateOf(rates, from);
    const auto toRate = rateOf(rates, to);
    // Only the rate divided by must be above zero; the other just has to be listed and finite.
    if (!usable(fromRate) || !toRate || !std::isfinite(*toRate))
        return std::nullopt;
    // With rates 2 and 3, an amount of 10 becomes 10 / 2 × 3 = 15.
    return amount / *fromRate * *toRate;
}

} // namespace pennafor::CurrencyConversion
