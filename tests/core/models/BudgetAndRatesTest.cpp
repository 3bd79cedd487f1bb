/*
 * Checks how budgets and currency rates are read, and how a budget is written for saving. Missing
 * fields read as zero, false or empty, while a value of the wrong type is an error that fails the
 * whole list or table it stands in.
 */
#include "TestSupport.h"

#include "core/models/CurrencyRateDTOs.h"
#include "core/models/LimitDTO.h"

using namespace pennafor;
using namespace pennafor::test;

TEST(LimitDTO, OnlyIdReadsAsEmptyBudget)
{
    const auto l = read<LimitDTO>(R"({"id":"b"})");
    EXPECT_TRUE(l.name.isEmpty());
    EXPECT_EQ(l.amountLimit, 0);
    EXPECT_EQ(l.triggerPercentage, 0);
    EXPECT_TRUE(l.transactionAccountIds.isEmpty());
    EXPECT_TRUE(l.tagIds.isEmpty());
    EXPECT_EQ(l.currentSpending, 0);
    EXPECT_FALSE(l.isTriggered);
    EXPECT_FALSE(l.isMonthly());
}

TEST(LimitDTO, MonthlyComparesExactly)
{
    EXPECT_TRUE(read<LimitDTO>(R"({"id":"b","type":"monthly"})").isMonthly());
    EXPECT_FALSE(read<LimitDTO>(R"({"id":"b","type":"Monthly"})").isMonthly());
}

TEST(LimitDTO, TagOrderBreaksEquality)
{
    const auto a = read<LimitDTO>(R"({"id":"b","tagIds":["x","y"],"amountLimit":100})");
    // The tag ids are compared as a list, so the same ids in another order make a different
    // budget.
    EXPECT_NE(a, read<LimitDTO>(R"({"id":"b","tagIds":["y","x"],"amountLimit":100})"));
    // 100 and 100.0 read as the same number; equal budgets must also hash alike, or hashed
    // containers would miss them.
    const auto same = read<LimitDTO>(R"({"id":"b","tagIds":["x","y"],"amountLimit":100.0})");
    EXPECT_EQ(a, same);
    EXPECT_EQ(std::hash<LimitDTO> {}(a), std::hash<LimitDTO> {}(same));
}

TEST(LimitDTO, OneBadBudgetFailsTheList)
{
    EXPECT_THROW(fromJsonList<LimitDTO>(parseJson(R"([{"id":"a"},{"id":"b","amountLimit":"100"}])")), DecodeError);
}

TEST(SaveLimitRequest, MonthlyWritesStartDayTwice)
{
    SaveLimitRequest r;
    r.id = "b";
    r.groupId = "g";
    r.name = " \tFood\n ";
    // Spaces and tabs are trimmed from the ends but line breaks are not: trimming stops at the
    // newline, which leaves "Food\n".
    r.amountLimit = 250.5;
    r.triggerPercentage = 80;
    r.startDate = "2025-03-10";
    r.endDate = "2025-04-30";
    r.scope = "group";
    r.type = "monthly";
    // A monthly budget writes its start date as the end date too, and 2025-04-30 is ignored. Any
    // change in key order fails this comparison.
    EXPECT_EQ(r.toJson().dump(),
        R"({"id":"b","groupId":"g","name":"Food\n","amountLimit":250.5,"triggerPercentage":80,)"
        R"("startDate":"2025-03-10","endDate":"2025-03-10","scope":"group","type":"monthly",)"
        R"("transactionAccountIds":[],"tagIds":[]})");
    r.type = "fixed";
    EXPECT_EQ(r.toJson()["endDate"], "2025-04-30");
}

TEST(CurrencyRatesResponseDTO, ReadsLeniently)
{
    const auto empty = read<CurrencyRatesResponseDTO>("{}");
    EXPECT_TRUE(empty.fetchedOn.isEmpty());
    EXPECT_TRUE(empty.rates.isEmpty());

    const auto table = read<CurrencyRatesResponseDTO>(
        R"({"fetchedOn":"today","rates":[{"currencyCode":"EUR","rateToUsd":0.9},{"currencyCode":"XXX"},)"
        R"({"currencyCode":"EUR","rateToUsd":0.95}]})");
    // Repeated currencies are kept as they come, and an entry without a rate reads as 0 instead of
    // failing.
    ASSERT_EQ(table.rates.size(), 3);
    EXPECT_EQ(table.rates[1].rateToUsd, 0);
    EXPECT_EQ(table.rates[2].currencyCode, "EUR");
    EXPECT_EQ(table.rates[2].rateToUsd, 0.95);
}

INSTANTIATE_TEST_SUITE_P(Rates, RecordFailure,
    ::testing::Values(
        FailureCase { failureOf<CurrencyRatesResponseDTO>, R"({"rates":[{"currencyCode":"EUR","rateToUsd":"0.9"}]})",
            "rates[0].rateToUsd: expected a number, found text" }));
