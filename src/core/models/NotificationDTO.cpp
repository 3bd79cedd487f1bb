/*
 * Reads feed entries and the unseen counter from JSON, each through its own FieldReader. An entry
 * needs only its id, while the counter has nothing to fall back on.
 */
#include "core/models/NotificationDTO.h"

namespace pennafor {

NotificationDTO NotificationDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    NotificationDTO n;
    n.id = r.required<QString>("id");
    n.groupId = r.zero<QString>("groupId");
    n.actorUserId = r.zero<QString>("actorUserId");
    n.action = r.zero<qint64>("action");
    n.subjectEntityId = r.optional<QString>("subjectEntityId");
    n.payload = r.zero<QString>("payload");
    n.isDismissed = r.zero<bool>("isDismissed");
    n.createdOn = r.zero<QString>("createdOn");
    return n;
}

NotificationCountDTO NotificationCountDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    NotificationCountDTO c;
    // Required, so that a reply without the key fails instead of passing for zero unseen
    // notifications.
    c.count = r.required<qint64>("count");
    return c;
}

} // namespace pennafor
