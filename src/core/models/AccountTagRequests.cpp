#include "core/models/AccountTagRequests.h"

namespace pennafor {

Json SaveAccountRequest::toJson() const
{
    return FieldWriter()
        .always("id", id)
        .always("groupId", groupId)
        .omitIfAbsent("currencyId", currencyId)
        .always("name", name)
        .always("description", description)
        .take();
}

Json SaveTagRequest::toJson() const
{
    return FieldWriter()
        .always("id", id)
        .always("groupId", groupId)
        .always("name", name)
        .omitIfAbsent("icon", icon)
        .omitIfAbsent("isPriorityIcon", isPriorityIcon)
        .omitIfAbsent("kind", kind)
        .take();
}

Json ArchiveAccountRequest::toJson() const
{
    return FieldWriter().always("id", id).always("groupId", groupId).always("archived", archived).take();
}

Json DeleteAccountRequest::toJson() const
{
    return FieldWriter()
        .always("id", id)
        .always("groupId", groupId)
        .always("eventStrategy", eventStrategy)
        .omitIfAbsent("moveToAccountId", moveToAccountId)
        .take();
}

Json DeleteTagRequest::toJson() const
{
    return FieldWriter()
        .always("id", id)
        .always("groupId", groupId)
        .always("orphanStrategy", orphanStrategy)
        .omitIfAbsent("moveToTagId", moveToTagId)
        .take();
}

DeleteAccountPreCheckResponse DeleteAccountPreCheckResponse::fromJson(const Json& json)
{
    FieldReader r(json);
    DeleteAccountPreCheckResponse p;
    p.eventCount = r.zero<qint64>("eventCount");
    p.foreignEventCount = r.zero<qint64>("foreignEventCount");
    p.requiresAdmin = r.zero<bool>("requiresAdmin");
    p.hasEvents = r.required<bool>("hasEvents");
    p.isLastActiveAccount = r.zero<bool>("isLastActiveAccount");
    return p;
}

DeleteTagPreCheckResponse DeleteTagPreCheckResponse::fromJson(const Json& json)
{
    FieldReader r(json);
    DeleteTagPreCheckResponse p;
    p.orphanedEventCount = r.zero<qint64>("orphanedEventCount");
    p.hasOrphanedEvents = r.required<bool>("hasOrphanedEvents");
    return p;
}

} // namespace pennafor
