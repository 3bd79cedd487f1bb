#pragma once

#include "core/models/EventDTO.h"
#include "core/models/TagDTO.h"

namespace pennafor {

// The records that save a reviewed receipt. The requests are written only,
// keys in declaration order; the result is read only.

/// One event to save from a receipt, also used by a batch update. Value equality.
///
/// `amount` may be missing while the review has none for the event; such an
/// event cannot be written (the write fails) rather than being saved as 0.
struct ReceiptCommitEventRequest {
    QString id; ///< lower-case UUID made by the client, or the event's own id in an update
    QString subject;
    std::optional<double> amount; ///< signed, in the account's currency
    QString forDate; ///< "yyyy-MM-dd"
    QString notes;
    QString transactionAccountId;
    QStringList tags;
    bool isHidden = false;
    std::optional<double> receiptAmount; ///< signed, in the receipt's currency
    std::optional<EventMeasuresDTO> measures; ///< an empty record clears them (three nulls)
    std::optional<double> discountPercent;

    Json toJson() const;
    bool operator==(const ReceiptCommitEventRequest&) const = default;
    std::size_t hash() const;
};

/// One tag to create with a commit or a batch update. Value equality.
/// "iconId" is written as null when absent; "kind" is left out when absent.
struct ReceiptCommitTagRequest {
    QString id;
    QString name;
    std::optional<qint64> iconId; ///< the service's proposal icon, passed on unchanged
    std::optional<TagKind> kind; ///< set for a tag the user added in the review

    Json toJson() const;
    bool operator==(const ReceiptCommitTagRequest&) const = default;
    std::size_t hash() const { return hashFields(id, name, iconId, kind); }
};

/// One account to create with a commit.
struct ReceiptCommitAccountRequest {
    QString id;
    QString name;
    QString currencyCode;

    Json toJson() const;
};

/// The body of a receipt commit. The three lists are always written, empty or not.
struct ReceiptScanCommitRequest {
    QString groupId;
    QList<ReceiptCommitTagRequest> newTags;
    QList<ReceiptCommitAccountRequest> newAccounts;
    QList<ReceiptCommitEventRequest> events;
    std::optional<QString> receiptCurrencyCode;
    std::optional<double> chargedAmount; ///< only when the receipt's currency differs from the account's

    Json toJson() const;
};

/// The answer to a commit. Lenient reading with nothing required.
struct ReceiptScanCommitResultDTO {
    QString scanId;
    QStringList eventIds;
    QStringList tagIds;
    QStringList accountIds;

    static ReceiptScanCommitResultDTO fromJson(const Json& json);
};

} // namespace pennafor

PENNAFOR_DECLARE_STD_HASH(pennafor::ReceiptCommitEventRequest)
PENNAFOR_DECLARE_STD_HASH(pennafor::ReceiptCommitTagRequest)
