/*
 * Checks the vocabulary of live updates: how numeric action codes map to DomainEventType, which
 * kinds make reports stale, how a kind is read from its raw text, and which fields a broadcast
 * made on this side carries. The first two are tables, so a new kind or code needs its row there.
 */
#include "core/realtime/DomainBroadcast.h"

#include <gtest/gtest.h>

using namespace pennafor;

TEST(DomainEvents, ActionCodeTable)
{
    using T = DomainEventType;
    // Codes 100 to 104 are mapped one by one, and 105 to 199 mean nothing. The blocks 200, 300,
    // 400 and 500 each map whole. In the 600 block, 602 and 603 have their own kinds and the other
    // codes tested are NotificationSynced. Rows at both ends of a block catch an error of one.
    const std::vector<std::pair<qint64, std::optional<T>>> table = {
        { -1, std::nullopt },
        { 0, std::nullopt },
        { 99, std::nullopt },
        { 100, T::EventCreated },
        { 101, T::EventUpdated },
        { 102, T::EventDeleted },
        { 103, T::Resync },
        { 104, T::Resync },
        { 105, std::nullopt },
        { 199, std::nullopt },
        { 200, T::TagChanged },
        { 299, T::TagChanged },
        { 300, T::AccountChanged },
        { 399, T::AccountChanged },
        { 400, T::GroupChanged },
        { 499, T::GroupChanged },
        { 500, T::LimitChanged },
        { 599, T::LimitChanged },
        { 600, T::NotificationSynced },
        { 601, T::NotificationSynced },
        { 602, T::NotificationSeen },
        { 603, T::NotificationRetracted },
        { 604, T::NotificationSynced },
        { 699, T::NotificationSynced },
        { 700, std::nullopt },
    };
    for (const auto& [action, expected] : table)
        EXPECT_EQ(DomainEvents::fromAction(action), expected) << action;
}

TEST(DomainEvents, ReportsGoStaleOnEventTagAndAccountChanges)
{
    const std::pair<DomainEventType, bool> table[] = {
        { DomainEventType::EventCreated, true },
        { DomainEventType::EventUpdated, true },
        { DomainEventType::EventDeleted, true },
        { DomainEventType::TagChanged, true },
        { DomainEventType::AccountChanged, true },
        { DomainEventType::Resync, true },
        { DomainEventType::GroupChanged, false },
        { DomainEventType::LimitChanged, false },
        { DomainEventType::Notification, false },
        { DomainEventType::NotificationSeen, false },
    };
    for (const auto& [type, stale] : table)
        EXPECT_EQ(DomainEvents::staleReports(type), stale) << enumRawText(type).toStdString();
}

TEST(DomainEvents, RawTextIsExact)
{
    // Matching is on the full text and its case; "event" is no kind by itself.
    EXPECT_EQ(enumFromRaw<DomainEventType>(std::string_view("resync")), DomainEventType::Resync);
    EXPECT_FALSE(enumFromRaw<DomainEventType>(std::string_view("Resync")));
    EXPECT_FALSE(enumFromRaw<DomainEventType>(std::string_view("event")));
}

TEST(DomainBroadcast, LocalCreateLooksLikeHydratedNotice)
{
    EventDTO e;
    e.id = "e1";
    e.groupId = "g1";
    e.userId = "u1";
    // The broadcast takes its ids from the event: groupId, id as the entity and userId as the
    // actor. It carries the event too, so receivers need not fetch it.
    const auto b = DomainBroadcast::eventCreated(e);
    EXPECT_EQ(b.type, DomainEventType::EventCreated);
    EXPECT_EQ(b.groupId, "g1");
    EXPECT_EQ(b.entityId, "e1");
    EXPECT_EQ(b.actorUserId, "u1");
    EXPECT_EQ(b.event, e);
    const auto r = DomainBroadcast::resync();
    // Checks presence: a resync made without a group names no target at all.
    EXPECT_FALSE(r.groupId || r.entityId || r.actorUserId || r.event);
}
