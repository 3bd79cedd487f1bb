/*
 * Finds an account by id and reads its currency code through the currency list, or gives a
 * currency's fraction digits. Both searches scan plain lists, and a failed step ends in an absent
 * code or in 2 digits.
 */
#include "core/receipts/CurrencyLookup.h"

namespace pennafor {

std::optional<QString> SessionCurrencies::accountCurrency(const std::optional<QString>& accountID) const
{
    if (!accountID)
        return std::nullopt;
    const auto account = std::find_if(
        accounts.begin(), accounts.end(), [&](const TransactionAccountDTO& a) { return a.id == *accountID; });
    if (account == accounts.end() || !account->currencyId)
        return std::nullopt;
    const auto currency = std::find_if(
        currencies.begin(), currencies.end(), [&](const CurrencyDTO& c) { return c.id == *account->currencyId; });
    if (currency == currencies.end())
        return std::nullopt;
    return currency->code.toUpper();
}

int SessionCurrencies::digits(const std::optional<QString>& code) const
{
    // An absent code, an unlisted one and an entry without digits all end at 2.
    if (!code)
        return 2;
    for (const CurrencyDTO& currency : currencies) {
        if (currency.code == *code)
            return currency.decimalDigits ? int(*currency.decimalDigits) : 2;
    }
    return 2;
}

} // namespace pennafor
