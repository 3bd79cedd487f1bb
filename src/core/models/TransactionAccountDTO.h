#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// An account of a group, archived ones included. Lenient reading; identified by `id`.
struct TransactionAccountDTO {
    QString id;
    QString groupId;
    std::optional<QString> currencyId; ///< id (not code) of the account's CurrencyDTO
    QString name;
    QString description;
    QString createdOn; ///< ISO 8601 text
    std::optional<QString> createdByUserId;
    qint64 rating = 0; ///< account choices are ordered by it, highest first
    double lifetimeBalance = 0;
    bool archived = false;

    static TransactionAccountDTO fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const TransactionAccountDTO&) const = default;
    std::size_t hash() const
    {
        return hashFields(
            id, groupId, currencyId, name, description, createdOn, createdByUserId, rating, lifetimeBalance, archived);
    }
};

} // namespace pennafor

PENNAFOR_DECLARE_STD_HASH(pennafor::TransactionAccountDTO)
