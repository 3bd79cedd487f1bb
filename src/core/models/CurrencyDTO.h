#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// A currency the service knows. Strict reading; identified by `id`.
struct CurrencyDTO {
    QString id;
    QString code; ///< "EUR"
    QString description;
    std::optional<qint64> decimalDigits;

    static CurrencyDTO fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const CurrencyDTO&) const = default;
    std::size_t hash() const { return hashFields(id, code, description, decimalDigits); }
};

} // namespace pennafor

PENNAFOR_DECLARE_STD_HASH(pennafor::CurrencyDTO)
