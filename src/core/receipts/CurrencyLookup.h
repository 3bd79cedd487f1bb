#pragma once

#include "core/models/CurrencyDTO.h"
#include "core/models/TransactionAccountDTO.h"

#include <optional>

namespace pennafor {

/// The currency questions a receipt draft asks, so the draft needs no session.
class CurrencyLookup {
public:
    virtual ~CurrencyLookup() = default;
    /// The upper-case currency code of an account; absent when unknown.
    virtual std::optional<QString> accountCurrency(const std::optional<QString>& accountID) const = 0;
    /// The fraction digits of a currency; 2 when unknown.
    virtual int digits(const std::optional<QString>& code) const = 0;
};

/// The lookup over the session's accounts and currency list, taken as plain values.
class SessionCurrencies : public CurrencyLookup {
public:
    SessionCurrencies() = default;
    SessionCurrencies(QList<TransactionAccountDTO> accounts, QList<CurrencyDTO> currencies)
        : accounts(std::move(accounts))
        , currencies(std::move(currencies))
    { }

    std::optional<QString> accountCurrency(const std::optional<QString>& accountID) const override;
    int digits(const std::optional<QString>& code) const override;

    QList<TransactionAccountDTO> accounts;
    QList<CurrencyDTO> currencies;
};

} // namespace pennafor
