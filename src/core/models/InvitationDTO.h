#pragma once

#include "core/models/UserDTO.h"

namespace pennafor {

/// An invitation of an e-mail address to join a group with a role. Lenient
/// reading; identified by `id`; read only.
struct InvitationDTO {
    QString id;
    QString groupId;
    QString groupName;
    std::optional<UserDTO> invitedByUser;
    QString inviteeEmail;
    std::optional<bool> inviteeRegistered; ///< absent counts like true
    QString role;
    QString status;
    QString createdOn; ///< ISO 8601 text
    std::optional<QString> respondedOn;

    /// Only an exact "pending" awaits an answer; lists of invitations show no other.
    bool isPending() const { return status == QLatin1String("pending"); }

    static InvitationDTO fromJson(const Json& json);
    bool operator==(const InvitationDTO&) const = default;
};

} // namespace pennafor
