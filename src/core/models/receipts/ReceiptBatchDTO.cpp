/*
 * Reads back the events saved from one scan, writes the edited batch and reads the answers to an
 * update or a deletion. It also works out the single place a batch belongs to from its events'
 * locations.
 */
#include "core/models/receipts/ReceiptBatchDTO.h"

namespace pennafor {

std::optional<GeoPointDTO> ReceiptScanBatchDTO::location() const
{
    // Takes the first location found and compares each later one with it. Locations A, none, A
    // give A; A, B stop at the second and give nothing.
    std::optional<GeoPointDTO> common;
    for (const EventDTO& event : events) {
        if (!event.location)
            continue;
        if (!common)
            common = event.location;
        else if (!(*common == *event.location)) // exact: no tolerance
            return std::nullopt;
    }
    // Still empty when the batch has no events or none of them has a location.
    return common;
}

ReceiptScanBatchDTO ReceiptScanBatchDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    ReceiptScanBatchDTO b;
    b.scanId = r.zero<QString>("scanId");
    b.groupId = r.zero<QString>("groupId");
    b.events = r.zero<QList<EventDTO>>("events");
    b.currencyCode = r.optional<QString>("currencyCode");
    b.receiptTotal = r.optional<double>("receiptTotal");
    // The field is a plain map, so a malformed value ends up as an empty one and cannot be told
    // from a batch without amounts.
    b.receiptAmounts = r.trapped<QMap<QString, double>>("receiptAmounts").value_or(QMap<QString, double>());
    b.discountPercent = r.trapped<double>("discountPercent");
    return b;
}

Json ReceiptScanBatchUpdateRequest::toJson() const
{
    return FieldWriter()
        .always("groupId", groupId)
        .always("newTags", newTags)
        .always("events", events)
        .always("deletedEventIds", deletedEventIds)
        .omitIfAbsent("receiptCurrencyCode", receiptCurrencyCode)
        .omitIfAbsent("chargedAmount", chargedAmount)
        .take();
}

ReceiptScanBatchUpdateResultDTO ReceiptScanBatchUpdateResultDTO::fromJson(const Json& json)
{
    using U = ReceiptScanBatchUpdateResultDTO;
    return readZeroFields(json, zeroField("scanId", &U::scanId), zeroField("updatedEventIds", &U::updatedEventIds),
        zeroField("deletedEventIds", &U::deletedEventIds), zeroField("tagIds", &U::tagIds));
}

ReceiptScanBatchDeleteResultDTO ReceiptScanBatchDeleteResultDTO::fromJson(const Json& json)
{
    using D = ReceiptScanBatchDeleteResultDTO;
    return readZeroFields(json, zeroField("scanId", &D::scanId), zeroField("deletedEventIds", &D::deletedEventIds));
}

} // namespace pennafor
