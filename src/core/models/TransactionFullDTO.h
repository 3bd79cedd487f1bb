#pragma once

#include "core/models/EventDTO.h"

namespace pennafor {

/// The answer of the single-event fetch: an event whose member, group,
/// accounts and tags are nested references. Strict reading, read only; callers
/// only ever see its `flattened()` event.
struct TransactionFullDTO {
    /// A member, group or account. Strict reading.
    struct Ref {
        QString id;

        static Ref fromJson(const Json& json);
    };

    /// A tag with its display data. Strict reading.
    struct TagRef {
        QString id;
        QString name;
        std::optional<QString> color;

        static TagRef fromJson(const Json& json);
    };

    QString id;
    Ref user;
    Ref group;
    Ref transactionAccount;
    QString forDate;
    QString createdOn;
    QString subject;
    double amount = 0;
    QString notes;
    QList<TagRef> tags;
    bool isHidden = false;
    std::optional<Ref> transferFromAccount;
    std::optional<Ref> transferToAccount;
    std::optional<QList<AttachmentDTO>> attachments;
    std::optional<QString> receiptScanId;
    std::optional<EventMeasuresDTO> measures; ///< unlike in EventDTO, a bad value fails the record
    std::optional<GeoPointDTO> location;
    std::optional<double> discountPercent;

    static TransactionFullDTO fromJson(const Json& json);

    /// The ordinary event: references become their ids, tag names and colours are dropped.
    EventDTO flattened() const;
};

} // namespace pennafor
