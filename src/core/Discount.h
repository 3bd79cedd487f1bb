#pragma once

// A discount on an event, typed as a percentage of the undiscounted price or
// as an amount of money, sent as a TransactionDiscountRequest and stored by
// the service as a percentage.

#include "core/models/JsonFields.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace pennafor {

/// The discount as sent with an event. As built by Discount::read exactly
/// one field is present; with both absent it tells the service to remove the
/// discount. Both keys are always written, an absent one as null.
struct TransactionDiscountRequest {
    std::optional<double> percent; ///< above 0 and below 100
    std::optional<double> amount; ///< in the event's currency, above 0

    Json toJson() const;
    bool operator==(const TransactionDiscountRequest&) const = default;
    std::size_t hash() const { return hashFields(percent, amount); }
};

/// Written only, inside the records that send a discount.
template <>
struct JsonCodec<TransactionDiscountRequest> {
    static Json write(const TransactionDiscountRequest& value) { return value.toJson(); }
};

namespace Discount {

enum class Mode { percent, amount };

/// The state of the discount input.
struct Draft {
    QString text;
    Mode mode = Mode::percent;

    bool operator==(const Draft&) const = default;
};

struct Reading {
    std::optional<TransactionDiscountRequest> discount;
    std::optional<QString> error; ///< localised message; nothing may be saved while present
};

/// Reads the input: an empty field is no discount and no message.
Reading read(const Draft& draft);

/// The discount as a percentage of the undiscounted price, rounded to 4
/// decimals; absent unless above 0 and below 100. `paid` is the event's
/// amount after the discount, of either sign.
std::optional<double> percent(const std::optional<TransactionDiscountRequest>& discount, double paid);

/// "12.5%", "33.33%", "25%" in English (12.5 meaning 12.5 %).
QString formatPercent(double percent, const QLocale& locale = QLocale());

/// "discounted 12.5%"; empty for an absent percentage or one of 0 or less.
QString discountedLabel(const std::optional<double>& percent, const QLocale& locale = QLocale());

} // namespace Discount

template <>
struct EnumText<Discount::Mode> {
    static constexpr std::array cases { EnumCase { Discount::Mode::percent, "percent" },
        EnumCase { Discount::Mode::amount, "amount" } };
};

} // namespace pennafor

PENNAFOR_DECLARE_STD_HASH(pennafor::TransactionDiscountRequest)
