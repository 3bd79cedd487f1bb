/*
 * Checks how invitations, notifications and the notification count are read, and which gaps they
 * tolerate. An id alone is enough for an invitation or a notification, whereas the count must be
 * given. Direct tests look at the fields, and the table at the end runs through the shared
 * RecordFailure body.
 */
#include "TestSupport.h"

#include "core/models/InvitationDTO.h"
#include "core/models/NotificationDTO.h"

using namespace pennafor;
using namespace pennafor::test;

TEST(InvitationDTO, OnlyIdIsNotPending)
{
    const auto i = read<InvitationDTO>(R"({"id":"i"})");
    EXPECT_TRUE(i.groupName.isEmpty());
    EXPECT_FALSE(i.invitedByUser);
    EXPECT_FALSE(i.inviteeRegistered);
    EXPECT_FALSE(i.respondedOn);
    EXPECT_FALSE(i.isPending());
}

TEST(InvitationDTO, PendingComparesExactly)
{
    EXPECT_TRUE(read<InvitationDTO>(R"({"id":"i","status":"pending"})").isPending());
    EXPECT_FALSE(read<InvitationDTO>(R"({"id":"i","status":"Pending"})").isPending());
}

// An explicit null reads the same as a missing key; a user object that is present is read in full.
TEST(InvitationDTO, NullsStayAbsent)
{
    const auto i = read<InvitationDTO>(R"({"id":"i","invitedByUser":null,"inviteeRegistered":null})");
    EXPECT_FALSE(i.invitedByUser);
    EXPECT_FALSE(i.inviteeRegistered);
    const auto j = read<InvitationDTO>(R"({"id":"i","invitedByUser":{"id":"u","name":"Ann"}})");
    ASSERT_TRUE(j.invitedByUser);
    EXPECT_EQ(j.invitedByUser->name, "Ann");
}

TEST(NotificationDTO, MissingActionIsZero)
{
    const auto n = read<NotificationDTO>(R"({"id":"n","payload":"{\"name\":\"Ann\"}"})");
    EXPECT_EQ(n.action, 0);
    // The payload is text that happens to hold JSON. Reading undoes one level of escaping and
    // leaves the result unparsed.
    EXPECT_EQ(n.payload, R"({"name":"Ann"})");
    EXPECT_EQ(read<NotificationCountDTO>(R"({"count":0})").count, 0);
}

TEST(NotificationDTO, OneBadNotificationFailsThePage)
{
    // The first notification is readable on its own, so the throw comes from the object given as
    // the second one's payload.
    EXPECT_THROW(fromJsonList<NotificationDTO>(parseJson(R"([{"id":"a"},{"id":"b","payload":{}}])")), DecodeError);
}

// A number in quotes is not converted, and a null count is reported differently from a missing
// one.
INSTANTIATE_TEST_SUITE_P(Notifications, RecordFailure,
    ::testing::Values(FailureCase { failureOf<InvitationDTO>, R"({"id":"i","invitedByUser":{"name":"Ann"}})",
                          "invitedByUser.id: key missing" },
        FailureCase { failureOf<InvitationDTO>, R"({"groupId":"g"})", "id: key missing" },
        FailureCase {
            failureOf<NotificationDTO>, R"({"id":"n","payload":{"a":1}})", "payload: expected text, found an object" },
        FailureCase {
            failureOf<NotificationDTO>, R"({"id":"n","action":"101"})", "action: expected an integer, found text" },
        FailureCase { failureOf<NotificationCountDTO>, "{}", "count: key missing" },
        FailureCase { failureOf<NotificationCountDTO>, R"({"count":null})", "count: value is null" }));
