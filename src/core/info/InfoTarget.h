#pragma once

#include "core/models/EventDTO.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pennafor {

class Session;

/// What the item information sheet is about: an account, a tag, or an event
/// subject with the details of the event it was opened from. A plain value;
/// two targets are equal only when every field is.
struct InfoTarget {
    enum class Kind { Account, Tag, Event };

    Kind kind = Kind::Event;
    QString id; ///< account id, tag id, or the subject text itself
    QString title;
    std::optional<QString> createdOn; ///< ISO 8601
    std::optional<QString> createdByUserID;
    QStringList tagNames;
    std::optional<qint64> quantity;
    std::optional<double> amount;
    std::optional<QString> currencyCode;
    bool isTransfer = false;
    bool isHidden = false;
    std::optional<QString> receiptScanId;
    bool canEditBatch = false;
    std::optional<QString> groupID;
    std::optional<QString> notes;
    std::optional<EventMeasuresDTO> measures;
    std::optional<GeoPointDTO> location;
    std::optional<double> discountPercent;

    /// "account", "tag" or "event".
    static QString kindText(Kind kind);
    /// The subject target of an event: its subject, its creation, the tag
    /// names the session knows (sorted) and the event's own details.
    static InfoTarget event(const EventDTO& e, const Session& session, bool canEditBatch);

    bool operator==(const InfoTarget&) const = default;
};

inline QString InfoTarget::kindText(Kind kind)
{
    switch (kind) {
    case Kind::Account:
        return QStringLiteral("account");
    case Kind::Tag:
        return QStringLiteral("tag");
    case Kind::Event:
        break;
    }
    return QStringLiteral("event");
}

} // namespace pennafor
