/*
 * Reads an invitation from JSON, failing on a missing or null `id` or any mistyped field.
 */
#include "core/models/InvitationDTO.h"

namespace pennafor {

InvitationDTO InvitationDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    InvitationDTO i;
    i.id = r.required<QString>("id");
    i.groupId = r.zero<QString>("groupId");
    i.groupName = r.zero<QString>("groupName");
    i.invitedByUser = r.optional<UserDTO>("invitedByUser");
    i.inviteeEmail = r.zero<QString>("inviteeEmail");
    // Not `zero`, which would turn a missing key into false.
    i.inviteeRegistered = r.optional<bool>("inviteeRegistered");
    i.role = r.zero<QString>("role");
    // Missing or null gives empty text, so isPending() is then false.
    i.status = r.zero<QString>("status");
    i.createdOn = r.zero<QString>("createdOn");
    i.respondedOn = r.optional<QString>("respondedOn");
    return i;
}

} // namespace pennafor
