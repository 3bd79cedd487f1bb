#pragma once

#include <QString>

#include <optional>

namespace pennafor {

/// Where a notification leads when it is opened.
struct NotificationDestination {
    enum class Kind { Event, InventoryTag, InventoryAccount, Budget, EventsFeed, Groups, Notifications };

    Kind kind = Kind::Notifications;
    /// The event, tag, account or budget id, where the kind has one.
    std::optional<QString> id;
    /// The event's wire day, for `Event` only.
    std::optional<QString> forDate;

    bool operator==(const NotificationDestination&) const = default;
};

} // namespace pennafor
