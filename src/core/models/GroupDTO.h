#pragma once

#include "core/models/UserDTO.h"

namespace pennafor {

/// A group: one shared ledger. Strict reading; identified by `id`.
struct GroupDTO {
    QString id;
    QString name;
    QString createdOn; ///< ISO 8601 text

    static GroupDTO fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const GroupDTO&) const = default;
    std::size_t hash() const { return hashFields(id, name, createdOn); }
};

/// One membership of a user in a group. Strict reading (the nested user is
/// read leniently); identified by `id`.
struct GroupUserDTO {
    QString id;
    QString userId;
    QString groupId;
    std::optional<QString> addedByUserId;
    QString role; ///< "admin", "contributor" or "observer", compared exactly
    QString addedOn; ///< ISO 8601 text
    UserDTO user;

    static GroupUserDTO fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const GroupUserDTO&) const = default;
    std::size_t hash() const { return hashFields(id, userId, groupId, addedByUserId, role, addedOn, user); }
};

} // namespace pennafor

PENNAFOR_DECLARE_STD_HASH(pennafor::GroupDTO)
PENNAFOR_DECLARE_STD_HASH(pennafor::GroupUserDTO)
