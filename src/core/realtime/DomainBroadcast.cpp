/*
 * Sorts the hub's integer action codes into the client's kinds of change, and tells which kinds
 * make a report out of date.
 */
#include "core/realtime/DomainBroadcast.h"

namespace pennafor::DomainEvents {

std::optional<DomainEventType> fromAction(qint64 action)
{
    if (action == 100)
        return DomainEventType::EventCreated;
    if (action == 101)
        return DomainEventType::EventUpdated;
    if (action == 102)
        return DomainEventType::EventDeleted;
    // Bulk deletes and moves: individual notices can't be relied on.
    if (action == 103 || action == 104)
        return DomainEventType::Resync;
    // From here a whole hundred maps to one kind, so 250 gives a tag change; 105 lies between the
    // cases and gives none.
    if (action >= 200 && action <= 299)
        return DomainEventType::TagChanged;
    if (action >= 300 && action <= 399)
        return DomainEventType::AccountChanged;
    if (action >= 400 && action <= 499)
        return DomainEventType::GroupChanged;
    if (action >= 500 && action <= 599)
        return DomainEventType::LimitChanged;
    // 602 and 603 must be tested before the 600 to 699 range, which would otherwise take them as
    // synced.
    if (action == 602)
        return DomainEventType::NotificationSeen;
    if (action == 603)
        return DomainEventType::NotificationRetracted;
    if (action >= 600 && action <= 699)
        return DomainEventType::NotificationSynced;
    return std::nullopt;
}

bool staleReports(DomainEventType type)
{
    // `LimitChanged` isn't listed here, though `DashboardStore::reloadsOn` has it; for
    // `TagChanged` it is the other way round.
    switch (type) {
    case DomainEventType::EventCreated:
    case DomainEventType::EventUpdated:
    case DomainEventType::EventDeleted:
    case DomainEventType::TagChanged:
    case DomainEventType::AccountChanged:
    case DomainEventType::Resync:
        return true;
    default:
        return false;
    }
}

} // namespace pennafor::DomainEvents
