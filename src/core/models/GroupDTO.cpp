#include "core/models/GroupDTO.h"

namespace pennafor {

GroupDTO GroupDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    GroupDTO g;
    g.id = r.required<QString>("id");
    g.name = r.required<QString>("name");
    g.createdOn = r.required<QString>("createdOn");
    return g;
}

Json GroupDTO::toJson() const
{
    return FieldWriter().always("id", id).always("name", name).always("createdOn", createdOn).take();
}

GroupUserDTO GroupUserDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    GroupUserDTO m;
    m.id = r.required<QString>("id");
    m.userId = r.required<QString>("userId");
    m.groupId = r.required<QString>("groupId");
    m.addedByUserId = r.optional<QString>("addedByUserId");
    m.role = r.required<QString>("role");
    m.addedOn = r.required<QString>("addedOn");
    m.user = r.required<UserDTO>("user");
    return m;
}

Json GroupUserDTO::toJson() const
{
    return FieldWriter()
        .always("id", id)
        .always("userId", userId)
        .always("groupId", groupId)
        .omitIfAbsent("addedByUserId", addedByUserId)
        .always("role", role)
        .always("addedOn", addedOn)
        .always("user", user)
        .take();
}

} // namespace pennafor
