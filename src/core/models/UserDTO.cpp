/*
 * Maps a user record to JSON and back. Both directions name the same five keys, so a field added
 * to one needs adding to the other.
 */
#include "core/models/UserDTO.h"

namespace pennafor {

UserDTO UserDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    UserDTO u;
    // The only key read as required, because the id identifies the user.
    u.id = r.required<QString>("id");
    u.email = r.zero<QString>("email");
    u.name = r.zero<QString>("name");
    u.createdOn = r.zero<QString>("createdOn");
    u.storeReviewDone = r.zero<bool>("storeReviewDone");
    return u;
}

Json UserDTO::toJson() const
{
    return FieldWriter()
        .always("id", id)
        .always("email", email)
        .always("name", name)
        .always("createdOn", createdOn)
        .always("storeReviewDone", storeReviewDone)
        .take();
}

} // namespace pennafor
