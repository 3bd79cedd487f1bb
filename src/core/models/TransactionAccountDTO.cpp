/*
 * Converts accounts from and to JSON with the same ten keys in both directions, so a field added
 * to one side belongs in the other too. Only the id is needed for reading; missing text, numbers
 * and flags become zero values.
 */
#include "core/models/TransactionAccountDTO.h"

namespace pennafor {

TransactionAccountDTO TransactionAccountDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    TransactionAccountDTO a;
    a.id = r.required<QString>("id");
    a.groupId = r.zero<QString>("groupId");
    // Read as optional to keep "no currency" apart from an empty id; toJson then leaves the key
    // out when there is none.
    a.currencyId = r.optional<QString>("currencyId");
    a.name = r.zero<QString>("name");
    a.description = r.zero<QString>("description");
    a.createdOn = r.zero<QString>("createdOn");
    a.createdByUserId = r.optional<QString>("createdByUserId");
    a.rating = r.zero<qint64>("rating");
    a.lifetimeBalance = r.zero<double>("lifetimeBalance");
    a.archived = r.zero<bool>("archived");
    return a;
}

Json TransactionAccountDTO::toJson() const
{
    return FieldWriter()
        .always("id", id)
        .always("groupId", groupId)
        .omitIfAbsent("currencyId", currencyId)
        .always("name", name)
        .always("description", description)
        .always("createdOn", createdOn)
        .omitIfAbsent("createdByUserId", createdByUserId)
        .always("rating", rating)
        .always("lifetimeBalance", lifetimeBalance)
        .always("archived", archived)
        .take();
}

} // namespace pennafor
