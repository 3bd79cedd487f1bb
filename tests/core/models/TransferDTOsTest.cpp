/*
 * Checks the requests that create and update a transfer, and the reply that names its two sides.
 * The requests are only written, so the tests compare their JSON text or keys; the reply is only
 * read, through the shared RecordFailure table.
 */
#include "TestSupport.h"

#include "core/models/TransferDTOs.h"

using namespace pennafor;
using namespace pennafor::test;

namespace {

// Leaves destinationAmount unset, along with the notes, hidden flag and tags, so those show their
// defaults.
CreateTransferRequest sameCurrencyTransfer()
{
    CreateTransferRequest r;
    r.id = "t1";
    r.groupId = "g";
    r.sourceAccountId = "a";
    r.destinationAccountId = "b";
    r.amount = 100;
    r.forDate = "2026-03-01";
    return r;
}

} // namespace

TEST(TransferDTOs, DestinationAmountOnlyAcrossCurrencies)
{
    CreateTransferRequest r = sameCurrencyTransfer();
    EXPECT_EQ(r.toJson().dump(),
        R"({"id":"t1","groupId":"g","sourceAccountId":"a","destinationAccountId":"b","amount":100,)"
        R"("forDate":"2026-03-01","notes":"","isHidden":false,"tags":[]})");
    // Once set, the second amount is written directly after amount, not at the end.
    r.destinationAmount = 91.25;
    r.tags = { "x" };
    EXPECT_EQ(r.toJson().dump(),
        R"({"id":"t1","groupId":"g","sourceAccountId":"a","destinationAccountId":"b","amount":100,)"
        R"("destinationAmount":91.25,"forDate":"2026-03-01","notes":"","isHidden":false,"tags":["x"]})");
}

TEST(TransferDTOs, UpdateStartsWithDebitId)
{
    UpdateTransferRequest r;
    r.debitId = "d";
    r.amount = 5;
    const Json json = r.toJson();
    EXPECT_EQ(json.begin().key(), "debitId");
    EXPECT_FALSE(json.contains("id"));
    // Nine keys, as in a create request without destinationAmount, with debitId in the place of
    // id.
    EXPECT_EQ(json.size(), 9u);
}

// JSON has no form for NaN, so toJson itself throws, before any text is produced.
TEST(TransferDTOs, NonFiniteAmountIsNotWritten)
{
    CreateTransferRequest r = sameCurrencyTransfer();
    r.destinationAmount = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(r.toJson(), EncodeError);
}

INSTANTIATE_TEST_SUITE_P(Transfers, RecordFailure,
    ::testing::Values(FailureCase { failureOf<TransferCreatedDTO>, R"({"debitId":"d"})", "creditId: key missing" },
        FailureCase { failureOf<TransferCreatedDTO>, R"({"debitId":1,"creditId":"c"})",
            "debitId: expected text, found a number" },
        FailureCase { failureOf<TransferCreatedDTO>, R"({"debitId":"d","creditId":2})",
            "creditId: expected text, found a number" }));
