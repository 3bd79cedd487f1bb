#include "core/models/EventDTO.h"

namespace pennafor {

AttachmentDTO AttachmentDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    AttachmentDTO a;
    a.id = r.required<QString>("id");
    a.url = r.required<QString>("url");
    return a;
}

Json AttachmentDTO::toJson() const
{
    return FieldWriter().always("id", id).always("url", url).take();
}

GeoPointDTO GeoPointDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    GeoPointDTO p;
    p.latitude = r.zero<double>("latitude");
    p.longitude = r.zero<double>("longitude");
    return p;
}

Json GeoPointDTO::toJson() const
{
    return FieldWriter().always("latitude", latitude).always("longitude", longitude).take();
}

EventMeasuresDTO EventMeasuresDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    EventMeasuresDTO m;
    m.quantity = r.trapped<qint64>("quantity");
    m.weightGrams = r.trapped<double>("weightGrams");
    m.volumeMl = r.trapped<double>("volumeMl");
    return m;
}

Json EventMeasuresDTO::toJson() const
{
    return FieldWriter()
        .nullIfAbsent("quantity", quantity)
        .nullIfAbsent("weightGrams", weightGrams)
        .nullIfAbsent("volumeMl", volumeMl)
        .take();
}

EventDTO EventDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    EventDTO e;
    e.id = r.required<QString>("id");
    e.userId = r.zero<QString>("userId");
    e.groupId = r.zero<QString>("groupId");
    e.transactionAccountId = r.zero<QString>("transactionAccountId");
    e.forDate = r.zero<QString>("forDate");
    e.createdOn = r.zero<QString>("createdOn");
    e.subject = r.zero<QString>("subject");
    e.amount = r.zero<double>("amount");
    e.notes = r.zero<QString>("notes");
    e.tags = r.zero<QStringList>("tags");
    e.isHidden = r.zero<bool>("isHidden");
    e.transferFromAccountId = r.optional<QString>("transferFromAccountId");
    e.transferToAccountId = r.optional<QString>("transferToAccountId");
    e.attachments = r.optional<QList<AttachmentDTO>>("attachments");
    e.receiptScanId = r.optional<QString>("receiptScanId");
    e.measures = r.trapped<EventMeasuresDTO>("measures");
    e.location = r.trapped<GeoPointDTO>("location");
    e.discountPercent = r.trapped<double>("discountPercent");
    return e;
}

Json EventDTO::toJson() const
{
    return FieldWriter()
        .always("id", id)
        .always("userId", userId)
        .always("groupId", groupId)
        .always("transactionAccountId", transactionAccountId)
        .always("forDate", forDate)
        .always("createdOn", createdOn)
        .always("subject", subject)
        .always("amount", amount)
        .always("notes", notes)
        .always("tags", tags)
        .always("isHidden", isHidden)
        .omitIfAbsent("transferFromAccountId", transferFromAccountId)
        .omitIfAbsent("transferToAccountId", transferToAccountId)
        .omitIfAbsent("attachments", attachments)
        .omitIfAbsent("receiptScanId", receiptScanId)
        .omitIfAbsent("measures", measures)
        .omitIfAbsent("location", location)
        .omitIfAbsent("discountPercent", discountPercent)
        .take();
}

std::size_t EventDTO::hash() const
{
    return hashFields(id, userId, groupId, transactionAccountId, forDate, createdOn, subject, amount, notes, tags,
        isHidden, transferFromAccountId, transferToAccountId, attachments, receiptScanId, measures, location,
        discountPercent);
}

} // namespace pennafor
