#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// One photo attached to an event. Strict reading.
struct AttachmentDTO {
    QString id;
    QString url; ///< path appended to the API base address

    static AttachmentDTO fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const AttachmentDTO&) const = default;
    std::size_t hash() const { return hashFields(id, url); }
};

/// A point on the map. Both keys take zero, so `{}` reads as 0,0.
struct GeoPointDTO {
    double latitude = 0;
    double longitude = 0;

    static GeoPointDTO fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const GeoPointDTO&) const = default;
    std::size_t hash() const { return hashFields(latitude, longitude); }
};

/// Pieces, weight and volume of a purchase, in grams and millilitres. Each key
/// is read on its own (a bad one only makes that field absent); all three are
/// always written, an absent one as null.
struct EventMeasuresDTO {
    std::optional<qint64> quantity;
    std::optional<double> weightGrams;
    std::optional<double> volumeMl;

    static EventMeasuresDTO fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const EventMeasuresDTO&) const = default;
    std::size_t hash() const { return hashFields(quantity, weightGrams, volumeMl); }
    bool isEmpty() const { return !quantity && !weightGrams && !volumeMl; }
};

/// One event: an amount on a day in an account (spending negative), or one
/// leg of a transfer. Lenient reading; identified by `id`.
struct EventDTO {
    QString id;
    QString userId;
    QString groupId;
    QString transactionAccountId;
    QString forDate; ///< "yyyy-MM-dd"
    QString createdOn; ///< ISO 8601 text
    QString subject;
    double amount = 0;
    QString notes;
    QStringList tags;
    bool isHidden = false;
    std::optional<QString> transferFromAccountId;
    std::optional<QString> transferToAccountId;
    std::optional<QList<AttachmentDTO>> attachments;
    std::optional<QString> receiptScanId;
    std::optional<EventMeasuresDTO> measures;
    std::optional<GeoPointDTO> location;
    std::optional<double> discountPercent;

    bool isTransfer() const { return transferFromAccountId || transferToAccountId; }

    static EventDTO fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const EventDTO&) const = default;
    std::size_t hash() const;
};

} // namespace pennafor

PENNAFOR_DECLARE_STD_HASH(pennafor::AttachmentDTO)
PENNAFOR_DECLARE_STD_HASH(pennafor::GeoPointDTO)
PENNAFOR_DECLARE_STD_HASH(pennafor::EventMeasuresDTO)
PENNAFOR_DECLARE_STD_HASH(pennafor::EventDTO)
