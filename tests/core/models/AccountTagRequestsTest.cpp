/*
 * Checks the JSON written by the account, tag and scan terms requests, and how the replies about
 * deletion and scan availability are read. Written requests are compared as text, so the order of
 * keys counts as well as their presence. Replies that must parse go through read, and those that
 * must be refused run as failure cases that give the expected message.
 */
#include "TestSupport.h"

#include "core/models/AccountTagRequests.h"
#include "core/models/ReceiptScanTermsDTOs.h"

using namespace pennafor;
using namespace pennafor::test;

TEST(AccountTagRequests, WritersLeaveAbsentKeysOut)
{
    // The two tag requests differ in the optional flag: without a value its key is left out, while
    // false is a value and is written.
    SaveTagRequest quick { "t", "g", "Cafe", std::nullopt, std::nullopt, TagKind::Shop };
    SaveTagRequest edited { "t", "g", "Cafe", std::nullopt, false, TagKind::Category };
    // An empty description is written as "", unlike the missing third field, which leaves no key.
    SaveAccountRequest account { "a", "g", std::nullopt, "Cash", "" };
    DeleteAccountRequest deleteAccount { "a", "g", "delete", std::nullopt };
    DeleteTagRequest moveTag { "t", "g", "move", "t2" };
    ArchiveAccountRequest archive { "a", "g", true };
    // Accepting the terms writes the version the availability states, here 3; without an
    // availability it falls back to 1.
    const struct {
        Json written;
        const char* expected;
    } cases[] = {
        { quick.toJson(), R"({"id":"t","groupId":"g","name":"Cafe","kind":"shop"})" },
        { edited.toJson(), R"({"id":"t","groupId":"g","name":"Cafe","isPriorityIcon":false,"kind":"category"})" },
        { account.toJson(), R"({"id":"a","groupId":"g","name":"Cash","description":""})" },
        { deleteAccount.toJson(), R"({"id":"a","groupId":"g","eventStrategy":"delete"})" },
        { moveTag.toJson(), R"({"id":"t","groupId":"g","orphanStrategy":"move","moveToTagId":"t2"})" },
        { archive.toJson(), R"({"id":"a","groupId":"g","archived":true})" },
        { AcceptReceiptScanTermsRequest::accepting(std::nullopt).toJson(), R"({"version":1})" },
        { AcceptReceiptScanTermsRequest::accepting(ReceiptScanAvailabilityDTO { "enabled", false, 3, std::nullopt })
                .toJson(),
            R"({"version":3})" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.written.dump(), c.expected);
}

// A pre-check that does not say whether events are affected must not look
// safe to delete: it fails like any other unreadable reply.
TEST(DeletePreCheck, MissingEventsFlagFailsTheCheck)
{
    // Only hasEvents is required. The count that is left out reads as 0 and the other flags as
    // false.
    const auto account = read<DeleteAccountPreCheckResponse>(R"({"hasEvents":false})");
    EXPECT_EQ(account.eventCount, 0);
    EXPECT_FALSE(account.requiresAdmin || account.hasEvents || account.isLastActiveAccount);
    const auto tag = read<DeleteTagPreCheckResponse>(R"({"hasOrphanedEvents":true,"orphanedEventCount":4})");
    EXPECT_TRUE(tag.hasOrphanedEvents);
    EXPECT_EQ(tag.orphanedEventCount, 4);
}

// The flag that matters must be present and not null. A field that may be missing still fails when
// it has the wrong type, such as a count sent as "3".
INSTANTIATE_TEST_SUITE_P(PreChecks, RecordFailure,
    ::testing::Values(FailureCase { failureOf<DeleteAccountPreCheckResponse>, "{}", "hasEvents: key missing" },
        FailureCase { failureOf<DeleteAccountPreCheckResponse>, R"({"hasEvents":null,"eventCount":0})",
            "hasEvents: value is null" },
        FailureCase { failureOf<DeleteAccountPreCheckResponse>, R"({"hasEvents":true,"eventCount":"3"})",
            "eventCount: expected an integer, found text" },
        FailureCase {
            failureOf<DeleteTagPreCheckResponse>, R"({"orphanedEventCount":0})", "hasOrphanedEvents: key missing" },
        FailureCase { failureOf<ReceiptScanAvailabilityDTO>, R"({"termsVersion":"2"})",
            "termsVersion: expected an integer, found text" }));

TEST(ReceiptScanAvailabilityDTO, ReadsLenientlyAndComparesAllFields)
{
    const auto empty = read<ReceiptScanAvailabilityDTO>("{}");
    EXPECT_EQ(empty, (ReceiptScanAvailabilityDTO { "", false, 0, std::nullopt }));
    EXPECT_FALSE(empty.isEnabled());
    // A null termsAccepted reads as false, just like a missing one.
    const auto open = read<ReceiptScanAvailabilityDTO>(R"({"state":"enabled","termsAccepted":null})");
    EXPECT_TRUE(open.isEnabled());
    EXPECT_FALSE(open.termsAccepted);
    // The state is compared with its exact case, so "Enabled" does not count as enabled.
    EXPECT_FALSE(read<ReceiptScanAvailabilityDTO>(R"({"state":"Enabled"})").isEnabled());
    EXPECT_NE(read<ReceiptScanAvailabilityDTO>(R"({"state":"off","message":"a"})"),
        read<ReceiptScanAvailabilityDTO>(R"({"state":"off","message":"b"})"));
    // A missing message differs from one with text, so equality must compare the optional too.
    EXPECT_NE(read<ReceiptScanAvailabilityDTO>(R"({"state":"off","message":"a"})"),
        read<ReceiptScanAvailabilityDTO>(R"({"state":"off"})"));
}
