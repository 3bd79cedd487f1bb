#pragma once

#include "core/models/EventDTO.h"

#include <QMetaType>

#include <optional>

namespace pennafor {

/// The kinds of change the app-wide notice carries. The raw texts are the
/// client's own vocabulary; the hub sends integer action codes instead.
enum class DomainEventType {
    EventCreated,
    EventUpdated,
    EventDeleted,
    TagChanged,
    AccountChanged,
    GroupChanged,
    LimitChanged,
    Notification,
    NotificationSynced,
    NotificationSeen,
    NotificationRetracted,
    Resync,
};

template <>
struct EnumText<DomainEventType> {
    static constexpr std::array cases {
        EnumCase { DomainEventType::EventCreated, "event.created" },
        EnumCase { DomainEventType::EventUpdated, "event.updated" },
        EnumCase { DomainEventType::EventDeleted, "event.deleted" },
        EnumCase { DomainEventType::TagChanged, "tag.changed" },
        EnumCase { DomainEventType::AccountChanged, "account.changed" },
        EnumCase { DomainEventType::GroupChanged, "group.changed" },
        EnumCase { DomainEventType::LimitChanged, "limit.changed" },
        EnumCase { DomainEventType::Notification, "notification" },
        EnumCase { DomainEventType::NotificationSynced, "notification.synced" },
        EnumCase { DomainEventType::NotificationSeen, "notification.seen" },
        EnumCase { DomainEventType::NotificationRetracted, "notification.retracted" },
        EnumCase { DomainEventType::Resync, "resync" },
    };
};

namespace DomainEvents {
/// Maps a hub action code to its kind; none for codes the client ignores.
std::optional<DomainEventType> fromAction(qint64 action);
/// Whether a report over the group's events, tags and accounts goes stale.
bool staleReports(DomainEventType type);
} // namespace DomainEvents

/// One app-wide change notice: what changed, where, by whom, and for created
/// or updated events the event itself. A resync carries no entity and no actor.
struct DomainBroadcast {
    DomainEventType type = DomainEventType::Resync;
    std::optional<QString> groupId;
    std::optional<QString> entityId;
    std::optional<QString> actorUserId;
    std::optional<EventDTO> event;

    static DomainBroadcast resync(std::optional<QString> groupId = std::nullopt)
    {
        return { DomainEventType::Resync, std::move(groupId), std::nullopt, std::nullopt, std::nullopt };
    }
    /// The broadcast a locally saved new event gives, as a hydrated hub notice would.
    static DomainBroadcast eventCreated(const EventDTO& event)
    {
        return { DomainEventType::EventCreated, event.groupId, event.id, event.userId, event };
    }
    /// A change this window made to a group's events. The hub tells every other
    /// connection but not the one that made it, so the app tells itself: screens
    /// that show balances or reports reload. It names no actor (no toast for one's
    /// own change) and carries the saved event when there is one.
    static DomainBroadcast changedHere(
        DomainEventType type, QString groupId, std::optional<EventDTO> event = std::nullopt)
    {
        std::optional<QString> id = event ? std::optional(event->id) : std::nullopt;
        return { type, std::move(groupId), std::move(id), std::nullopt, std::move(event) };
    }
    /// An event this window deleted, told as `changedHere` tells, naming the
    /// event so that lists showing it drop its row.
    static DomainBroadcast deletedHere(const EventDTO& event)
    {
        return { DomainEventType::EventDeleted, event.groupId, event.id, std::nullopt, std::nullopt };
    }
    bool operator==(const DomainBroadcast&) const = default;
};

} // namespace pennafor

Q_DECLARE_METATYPE(pennafor::DomainBroadcast)
