#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace pennafor {

/// The totals of one scanned-receipt run: the plain sum when its events share
/// one currency, and the sum of what converts into the base currency.
struct ReceiptFooter {
    /// An amount of a currency in the base currency; none when it cannot be converted.
    using ToBase = std::function<std::optional<double>(double amount, const std::optional<QString>& code)>;
    struct Item {
        double amount = 0;
        std::optional<QString> code;
    };

    std::optional<double> total;
    std::optional<QString> currency;
    /// Only converted amounts; none without a base currency or when nothing converted.
    std::optional<double> baseTotal;
    std::optional<QString> baseCurrency;
    bool converted = false; ///< some event's currency is not the base currency
    bool partial = false; ///< some amount could not be converted and is left out of `baseTotal`

    static ReceiptFooter of(const QList<Item>& items, const std::optional<QString>& baseCurrency, const ToBase& toBase);
};

} // namespace pennafor
