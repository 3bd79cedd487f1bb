/*
 * Reads the answer to a receipt scan: the photo's quality, the header, the proposed events,
 * warnings and the check of the total. Status and outcome stay as raw text, which statusCase and
 * outcomeCase turn into enum values on demand.
 */
#include "core/models/receipts/ReceiptScanResultDTO.h"

namespace pennafor {

ReceiptScanQualityDTO ReceiptScanQualityDTO::fromJson(const Json& json)
{
    using Q = ReceiptScanQualityDTO;
    return readZeroFields(json, zeroField("isReceipt", &Q::isReceipt), zeroField("legibility", &Q::legibility),
        zeroField("issues", &Q::issues), zeroField("band", &Q::band));
}

ReceiptTotalCheckDTO ReceiptTotalCheckDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    ReceiptTotalCheckDTO c;
    c.status = r.zero<QString>("status");
    // The receipt's total and the difference may be unknown and stay absent then, while the
    // events' total falls back to 0.
    c.receiptTotal = r.optional<double>("receiptTotal");
    c.eventsTotal = r.zero<double>("eventsTotal");
    c.difference = r.optional<double>("difference");
    return c;
}

ReceiptScanResultDTO ReceiptScanResultDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    ReceiptScanResultDTO s;
    s.scanId = r.zero<QString>("scanId");
    s.outcome = r.zero<QString>("outcome");
    s.quality = r.optional<ReceiptScanQualityDTO>("quality");
    s.receipt = r.optional<ReceiptHeaderDTO>("receipt");
    s.events = r.zero<QList<ReceiptEventCandidateDTO>>("events");
    s.warnings = r.zero<QStringList>("warnings");
    s.totalCheck = r.optional<ReceiptTotalCheckDTO>("totalCheck");
    return s;
}

} // namespace pennafor
