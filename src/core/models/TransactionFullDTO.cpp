/*
 * Reads one event with nested references and flattens it into the ordinary event shape. The nested
 * member, group, accounts and tags are read by their own fromJson, so a missing id inside a
 * required one fails the whole record. Flattening then works on the members alone and needs no
 * further JSON.
 */
#include "core/models/TransactionFullDTO.h"

namespace pennafor {

namespace {

// Keeps an absent reference absent instead of turning it into an empty id, so an event without
// transfer accounts stays without them after flattening.
std::optional<QString> idOf(const std::optional<TransactionFullDTO::Ref>& ref)
{
    return ref ? std::optional(ref->id) : std::nullopt;
}

} // namespace

TransactionFullDTO::Ref TransactionFullDTO::Ref::fromJson(const Json& json)
{
    FieldReader r(json);
    Ref ref;
    // Only the id is taken from the nested object, since flattening uses nothing else of it.
    ref.id = r.required<QString>("id");
    return ref;
}

TransactionFullDTO::TagRef TransactionFullDTO::TagRef::fromJson(const Json& json)
{
    FieldReader r(json);
    TagRef tag;
    tag.id = r.required<QString>("id");
    tag.name = r.required<QString>("name");
    tag.color = r.optional<QString>("color");
    return tag;
}

TransactionFullDTO TransactionFullDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    TransactionFullDTO t;
    t.id = r.required<QString>("id");
    t.user = r.required<Ref>("user");
    t.group = r.required<Ref>("group");
    t.transactionAccount = r.required<Ref>("transactionAccount");
    t.forDate = r.required<QString>("forDate");
    t.createdOn = r.required<QString>("createdOn");
    t.subject = r.required<QString>("subject");
    t.amount = r.required<double>("amount");
    t.notes = r.required<QString>("notes");
    t.tags = r.required<QList<TagRef>>("tags");
    t.isHidden = r.required<bool>("isHidden");
    // From here on the keys may be missing, and each field then stays without a value.
    t.transferFromAccount = r.optional<Ref>("transferFromAccount");
    t.transferToAccount = r.optional<Ref>("transferToAccount");
    t.attachments = r.optional<QList<AttachmentDTO>>("attachments");
    t.receiptScanId = r.optional<QString>("receiptScanId");
    t.measures = r.optional<EventMeasuresDTO>("measures");
    t.location = r.optional<GeoPointDTO>("location");
    t.discountPercent = r.optional<double>("discountPercent");
    return t;
}

EventDTO TransactionFullDTO::flattened() const
{
    EventDTO e;
    e.id = id;
    e.userId = user.id;
    e.groupId = group.id;
    e.transactionAccountId = transactionAccount.id;
    e.forDate = forDate;
    e.createdOn = createdOn;
    e.subject = subject;
    e.amount = amount;
    e.notes = notes;
    // Keeps the order of the tags: ids "b" and "a" arrive as "b", "a" in the event.
    for (const auto& tag : tags)
        e.tags.append(tag.id);
    e.isHidden = isHidden;
    e.transferFromAccountId = idOf(transferFromAccount);
    e.transferToAccountId = idOf(transferToAccount);
    e.attachments = attachments;
    e.receiptScanId = receiptScanId;
    e.measures = measures;
    e.location = location;
    e.discountPercent = discountPercent;
    return e;
}

} // namespace pennafor
