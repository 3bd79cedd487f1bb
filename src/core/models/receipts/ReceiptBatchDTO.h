#pragma once

#include "core/models/EventDTO.h"
#include "core/models/receipts/ReceiptCommitDTO.h"

namespace pennafor {

/// The events saved from one receipt scan, read back. Lenient reading with
/// nothing required; "receiptAmounts" and "discountPercent" never fail it.
struct ReceiptScanBatchDTO {
    QString scanId;
    QString groupId;
    QList<EventDTO> events;
    std::optional<QString> currencyCode; ///< the receipt's currency
    std::optional<double> receiptTotal;
    QMap<QString, double> receiptAmounts; ///< by event id, in the receipt's currency; empty when malformed
    std::optional<double> discountPercent;

    /// The one place where all located events were made: absent when no event
    /// has a location or any two located events differ at all.
    std::optional<GeoPointDTO> location() const;

    static ReceiptScanBatchDTO fromJson(const Json& json);
};

/// The edited batch. The three lists are always written, empty or not.
struct ReceiptScanBatchUpdateRequest {
    QString groupId;
    QList<ReceiptCommitTagRequest> newTags;
    QList<ReceiptCommitEventRequest> events;
    QStringList deletedEventIds;
    std::optional<QString> receiptCurrencyCode;
    std::optional<double> chargedAmount;

    Json toJson() const;
    /// The request as JSON text with keys sorted at every level: equal
    /// requests give equal text, so a review compares texts to see a change.
    std::string sortedText() const { return sortedJsonText(toJson()); }
};

/// The answer to a batch update. Lenient reading with nothing required.
struct ReceiptScanBatchUpdateResultDTO {
    QString scanId;
    QStringList updatedEventIds;
    QStringList deletedEventIds;
    QStringList tagIds;

    static ReceiptScanBatchUpdateResultDTO fromJson(const Json& json);
};

/// The answer to a batch deletion. Lenient reading with nothing required.
struct ReceiptScanBatchDeleteResultDTO {
    QString scanId;
    QStringList deletedEventIds;

    static ReceiptScanBatchDeleteResultDTO fromJson(const Json& json);
};

} // namespace pennafor
