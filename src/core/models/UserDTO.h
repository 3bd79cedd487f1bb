#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// A user of the service. Lenient reading; identified by `id`.
struct UserDTO {
    QString id;
    QString email;
    QString name;
    QString createdOn; ///< ISO 8601 text
    bool storeReviewDone = false;

    static UserDTO fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const UserDTO&) const = default;
    std::size_t hash() const { return hashFields(id, email, name, createdOn, storeReviewDone); }
};

} // namespace pennafor

PENNAFOR_DECLARE_STD_HASH(pennafor::UserDTO)
