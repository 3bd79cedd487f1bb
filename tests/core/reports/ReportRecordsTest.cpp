/*
 * Pins down how report records are read from JSON, both the input they refuse and the input they
 * forgive. A parameterised table pairs a record type and a JSON text with the exact failure
 * message, so key path and wording are checked together. The plain tests after it feed empty
 * objects, nulls and half-filled records and look at the values that result. Read together they
 * draw the line: a missing or null field usually becomes zero, empty or unset, while a value of
 * the wrong type usually fails the whole record. The tests share no state, so they can run in any
 * order.
 */
#include "core/models/TestSupport.h"

#include "core/models/reports/CalendarDTO.h"
#include "core/models/reports/CurrencyTotalsReportDTO.h"
#include "core/models/reports/DashboardDTO.h"
#include "core/models/reports/EventGroupsDTO.h"
#include "core/models/reports/FlowReportDTO.h"
#include "core/models/reports/IncomeReportDTO.h"
#include "core/models/reports/InfoReportDTO.h"
#include "core/models/reports/OverviewReportDTO.h"
#include "core/models/reports/PartnersReportDTO.h"
#include "core/models/reports/PatternsReportDTO.h"
#include "core/models/reports/TagsReportDTO.h"
#include "core/models/reports/TopEventsDTO.h"

using namespace pennafor;
using namespace pennafor::test;

// ---------------------------------------------------------------------------
// A wrong type anywhere fails the whole report, and the message names the key path.

class ReportFailure : public ::testing::TestWithParam<FailureCase> { };

// Runs once per row of the table below. The whole message is compared, so a row fails if the path,
// an index or the wording after the colon changes. A new record type needs just another row,
// because the row itself carries the function that reads it.
TEST_P(ReportFailure, FailsWholeAndNamesThePath)
{
    EXPECT_EQ(GetParam().failure(GetParam().json), GetParam().message);
}

// Paths are made of keys joined by dots, with list positions counted from zero in brackets. For
// example, in {"cumulativeBalance":[{"balance":1},{"balance":"2"}]} the first entry is good and
// the second holds text, so the path is cumulativeBalance[1].balance. Numbers in quotes are not
// converted, and an integer field refuses a fraction such as 2.5 instead of rounding it. A
// required id has two distinct messages, one for a missing key and one for null.
INSTANTIATE_TEST_SUITE_P(Reports, ReportFailure,
    ::testing::Values(
        FailureCase { failureOf<DashboardDTO>, R"({"accounts":[{"name":"Cash"}]})", "accounts[0].id: key missing" },
        FailureCase { failureOf<DashboardDTO>, R"({"budgets":[{"id":null}]})", "budgets[0].id: value is null" },
        FailureCase { failureOf<DashboardDTO>, R"({"topEvents":{"out":[{"id":"e","tagNames":[1]}]}})",
            "topEvents.out[0].tagNames[0]: expected text, found a number" },
        FailureCase { failureOf<DashboardDTO>, R"({"eventCount":"3"})", "eventCount: expected an integer, found text" },
        FailureCase { failureOf<CalendarDTO>, R"({"count":2.5})", "count: expected an integer, found a fraction" },
        FailureCase { failureOf<CalendarDTO>, R"({"cells":{}})", "cells: expected a list, found an object" },
        FailureCase {
            failureOf<CalendarDTO>, R"({"cells":[{"count":"4"}]})", "cells[0].count: expected an integer, found text" },
        FailureCase { failureOf<EventGroupsPageDTO>, R"({"items":[{"percentage":true}]})",
            "items[0].percentage: expected a number, found a Boolean" },
        FailureCase { failureOf<EventGroupsPageDTO>, R"({"items":[{"tagIds":"a"}]})",
            "items[0].tagIds: expected a list, found text" },
        FailureCase { failureOf<TagTransactionItem>, R"({"subject":"x"})", "id: key missing" },
        FailureCase { failureOf<InfoReportDTO>, R"({"lifetimeTotalBase":"12.5"})",
            "lifetimeTotalBase: expected a number, found text" },
        FailureCase { failureOf<InfoReportDTO>, R"({"dailySpend":[{"amount":"1"}]})",
            "dailySpend[0].amount: expected a number, found text" },
        FailureCase {
            failureOf<TagsReportDTO>, R"({"eventCount":3.5})", "eventCount: expected an integer, found a fraction" },
        FailureCase { failureOf<TagsReportDTO>, R"({"topTransactions":[{"subject":"x"}]})",
            "topTransactions[0].id: key missing" },
        FailureCase { failureOf<TagsReportDTO>, R"({"partnerBreakdown":[{"amount":"1"}]})",
            "partnerBreakdown[0].amount: expected a number, found text" },
        FailureCase {
            failureOf<OverviewReportDTO>, R"({"eventCount":"3"})", "eventCount: expected an integer, found text" },
        FailureCase { failureOf<FlowReportDTO>, R"({"monthOverMonth":[{"isCurrent":"true"}]})",
            "monthOverMonth[0].isCurrent: expected a Boolean, found text" },
        FailureCase {
            failureOf<FlowReportDTO>, R"({"weeklyBars":{}})", "weeklyBars: expected a list, found an object" },
        FailureCase { failureOf<FlowReportDTO>, R"({"cumulativeBalance":[{"balance":1},{"balance":"2"}]})",
            "cumulativeBalance[1].balance: expected a number, found text" },
        FailureCase {
            failureOf<PatternsReportDTO>, R"({"busiestDay":"Mon"})", "busiestDay: expected an object, found text" },
        FailureCase { failureOf<PatternsReportDTO>, R"({"heatmap":[{"intensity":2.5}]})",
            "heatmap[0].intensity: expected an integer, found a fraction" },
        FailureCase { failureOf<PartnersReportDTO>, R"({"partners":[{"tagBreakdown":[{"amount":"1"}]}]})",
            "partners[0].tagBreakdown[0].amount: expected a number, found text" },
        FailureCase { failureOf<PartnersReportDTO>, R"({"measure":[]})", "measure: expected text, found a list" },
        FailureCase {
            failureOf<IncomeReportDTO>, R"({"eventCount":3.5})", "eventCount: expected an integer, found a fraction" },
        FailureCase { failureOf<CurrencyTotalsReportDTO>, R"({"items":[{"eventCount":"2"}]})",
            "items[0].eventCount: expected an integer, found text" }));

// ---------------------------------------------------------------------------

TEST(DashboardDTO, EmptyObjectIsZeroDashboard)
{
    // No top-level key is required here: texts and lists come out empty, and amounts and counts
    // come out as 0.
    const DashboardDTO d = read<DashboardDTO>("{}");
    EXPECT_TRUE(d.period.isEmpty() && d.groupName.isEmpty() && d.baseCurrency.isEmpty());
    EXPECT_EQ(d.totalSpending, 0);
    EXPECT_EQ(d.totalEventCount, 0);
    EXPECT_EQ(d.spendingThisWeek, 0);
    EXPECT_TRUE(d.spendingByTags.isEmpty() && d.accounts.isEmpty() && d.recentEvents.isEmpty());
    // These fields are optionals and stay unset when their key is missing, so a caller can tell
    // "not sent" from a real 0 or an empty list.
    EXPECT_FALSE(d.totalIncome || d.incomeThisMonth || d.incomeLastMonth || d.budgets || d.topEvents);
}

TEST(DashboardDTO, NestedRecordsKeepTheirOwnRules)
{
    const DashboardDTO d = read<DashboardDTO>(R"({"budgets":[],"topEvents":{},
        "spendingByTags":[{"tagName":"Food","amount":-3}],
        "accounts":[{"id":"a","spending":null,"balance":null}],
        "recentEvents":[{"id":"e1","subject":"Bread","quantity":"3"},{"id":"e2","quantity":3}]})");
    // An empty list or object that was sent still sets the optional. The assertion has to come
    // before the dereference on the next line, since reading an unset optional is undefined
    // behaviour.
    ASSERT_TRUE(d.budgets);
    EXPECT_TRUE(d.budgets->isEmpty());
    ASSERT_TRUE(d.topEvents);
    EXPECT_TRUE(d.topEvents->out.isEmpty() && d.topEvents->in.isEmpty() && d.topEvents->balance.isEmpty());
    // A tag share may arrive without an id, and id() is then empty. An account is stricter: the
    // table above shows that a missing accounts[0].id fails the whole report.
    EXPECT_TRUE(d.spendingByTags[0].id().isEmpty());
    // The same null gives two results, depending on the field: the optional spending stays unset,
    // while the plain balance becomes 0.
    EXPECT_FALSE(d.accounts[0].spending);
    EXPECT_EQ(d.accounts[0].balance, 0);
    // Quantity is an exception to the strict type rule. The text "3" leaves it unset instead of
    // failing the report, and the rest of the event, here its subject, is still read. The number 3
    // in the second event is kept.
    EXPECT_FALSE(d.recentEvents[0].quantity);
    EXPECT_EQ(d.recentEvents[0].subject, "Bread");
    EXPECT_EQ(d.recentEvents[1].quantity, 3);
    // For an optional list, null means the same as a missing key, unlike the [] above, which sets
    // it.
    EXPECT_FALSE(read<DashboardDTO>(R"({"budgets":null})").budgets);
    // A null flag reads as false. The id is given because a budget with a null id is refused.
    EXPECT_FALSE(read<BudgetSummaryDTO>(R"({"id":"b","isTriggered":null})").isTriggered);
}

TEST(CalendarDTO, EmptyObjectAndOptionalMonth)
{
    // A null list reads as an empty one, whereas an object in its place, as in the table's
    // {"cells":{}} row, is an error.
    const CalendarDTO c = read<CalendarDTO>(R"({"cells":null})");
    EXPECT_TRUE(c.view.isEmpty() && c.currencySymbol.isEmpty() && c.baseCurrencyCode.isEmpty());
    EXPECT_EQ(c.year, 0);
    // The month is optional although the year is a plain 0, so code that uses it must handle a
    // calendar without a month. Missing and null both leave it unset.
    EXPECT_FALSE(c.month);
    EXPECT_EQ(c.balance, 0);
    EXPECT_TRUE(c.cells.isEmpty());
    EXPECT_FALSE(read<CalendarDTO>(R"({"month":null})").month);
    EXPECT_EQ(read<CalendarDTO>(R"({"month":3})").month, 3);

    const CalendarDTO twoCells = read<CalendarDTO>(R"({"cells":[{},{"key":"2025-03-07","converted":null,"count":2}]})");
    // A cell takes its id() from its key. An empty cell is accepted and has an empty id, so ids
    // cannot be relied on to tell such cells apart.
    EXPECT_TRUE(twoCells.cells[0].id().isEmpty());
    EXPECT_EQ(twoCells.cells[1].id(), "2025-03-07");
    EXPECT_FALSE(twoCells.cells[1].converted);
    EXPECT_EQ(twoCells.cells[1].count, 2);
}

TEST(TopEventDTO, OnlyIdAndTrappedQuantity)
{
    // The id is the one value given here; the other keys are missing or null, and the event still
    // reads.
    const TopEventDTO e = read<TopEventDTO>(R"({"id":"e1","isOther":null})");
    EXPECT_TRUE(e.subject.isEmpty() && e.tagNames.isEmpty());
    EXPECT_EQ(e.baseAmount, 0);
    EXPECT_FALSE(e.isHidden || e.isOther);
    EXPECT_FALSE(e.partnerName || e.notes || e.quantity);

    // A quantity sent as text is dropped without harming the fields around it, the same tolerance
    // the dashboard's recent events show.
    const TopEventDTO q = read<TopEventDTO>(R"({"id":"e1","subject":"Tea","quantity":"2","notes":""})");
    EXPECT_FALSE(q.quantity);
    EXPECT_EQ(q.subject, "Tea");
    // Empty notes that were sent still count as present: an unset optional would not equal a
    // QString. Qt treats a null and an empty QString as equal, so either one passes.
    EXPECT_EQ(q.notes, QString());
    EXPECT_EQ(read<TopEventDTO>(R"({"id":"e1","quantity":2})").quantity, 2);
    EXPECT_TRUE(read<TopEventsDTO>(R"({"in":null})").in.isEmpty());
}

TEST(EventGroupsPageDTO, EmptyPageAndGroups)
{
    const EventGroupsPageDTO p = read<EventGroupsPageDTO>(R"({"items":[{},{"eventCount":1}]})");
    EXPECT_EQ(p.totalCount, 0);
    // A missing measure reads as Outgo, a default that other reports in these tests share.
    EXPECT_EQ(p.measure, ReportMeasure::Outgo);
    EXPECT_EQ(p.netAmountBase, 0);
    EXPECT_TRUE(p.items[0].id().isEmpty());
    // Both single-event fields stay unset for an empty group, and so does the id for a group that
    // counts one event. Code that opens an event must look at the id and not at the count.
    EXPECT_FALSE(p.items[0].singleEventId || p.items[0].singleEventDate);
    EXPECT_TRUE(p.items[0].tagIds.isEmpty());
    EXPECT_FALSE(p.items[1].singleEventId); // one event without an id opens as a list

    // Null notes and a quantity sent as text both end up unset, while the amount beside them is
    // kept.
    const TagTransactionItem t = read<TagTransactionItem>(R"({"id":"e","notes":null,"quantity":"1","amount":4})");
    EXPECT_FALSE(t.notes || t.quantity);
    EXPECT_EQ(t.amount, 4);
}

TEST(InfoReportDTO, EmptyObjectAndPresentZero)
{
    const InfoReportDTO i = read<InfoReportDTO>(R"({"dailySpend":null})");
    EXPECT_TRUE(i.kind.isEmpty() && i.title.isEmpty() && i.baseCurrencyCode.isEmpty());
    EXPECT_EQ(i.periodEventCount, 0);
    EXPECT_TRUE(i.dailySpend.isEmpty());
    // The dates, lifetime figures and measure are optional in this record. Its measure therefore
    // stays unset when missing, where the tags, overview and partners reports fall back to Outgo.
    EXPECT_FALSE(i.firstEventDate || i.lastEventDate || i.lifetimeTotalBase || i.lifetimeEventCount || i.lifetimeBalance
        || i.lifetimeBalanceCurrencyCode || i.lifetimeTotal || i.measure);
    // A lifetime count of 0 that was sent is a value: an unset optional would not compare equal to
    // 0.
    EXPECT_EQ(read<InfoReportDTO>(R"({"lifetimeEventCount":0})").lifetimeEventCount, 0);
}

TEST(TagsReportDTO, EmptyObjectAndListedTopTransactions)
{
    // Null is accepted for a plain number and reads as 0, just as null for a list reads as empty.
    const TagsReportDTO t = read<TagsReportDTO>(R"({"topTransactions":null,"avgPerEvent":null})");
    EXPECT_TRUE(t.tagId.isEmpty() && t.tagName.isEmpty() && t.baseCurrencyCode.isEmpty());
    EXPECT_EQ(t.avgPerEvent, 0);
    EXPECT_TRUE(t.dailySpend.isEmpty() && t.previousPeriodDailySpend.isEmpty() && t.topTransactions.isEmpty()
        && t.partnerBreakdown.isEmpty() && t.topEvents.isEmpty());
    EXPECT_EQ(t.measure, ReportMeasure::Outgo);

    Json twelve = Json::array();
    // The ids run from e0 to e11, so the first and last listed items show which part of the twelve
    // was taken.
    for (int i = 0; i < 12; ++i)
        twelve.push_back({ { "id", "e" + std::to_string(i) } });
    const TagsReportDTO many = fromJson<TagsReportDTO>(Json { { "topTransactions", twelve } });
    const QList<TopTransactionItem> listed = many.listedTopTransactions();
    // At most eight transactions are listed, in the order received: of e0 to e11, e0 to e7 stay
    // and the last four are left out.
    ASSERT_EQ(listed.size(), 8);
    EXPECT_EQ(listed.front().id, "e0");
    EXPECT_EQ(listed.back().id, "e7");
    // One entry in topEvents is enough to empty the list of transactions, even though twelve of
    // them are present.
    const TagsReportDTO withFull = fromJson<TagsReportDTO>(
        Json { { "topTransactions", twelve }, { "topEvents", Json::array({ { { "id", "x" } } }) } });
    EXPECT_TRUE(withFull.listedTopTransactions().isEmpty());
}

TEST(OverviewReportDTO, EmptyObjectAndEmptyTagShare)
{
    const OverviewReportDTO o = read<OverviewReportDTO>(R"({"tagBreakdown":[{}]})");
    EXPECT_EQ(o.income, 0);
    EXPECT_EQ(o.outgo, 0);
    EXPECT_EQ(o.eventCount, 0);
    EXPECT_TRUE(o.baseCurrencyCode.isEmpty());
    EXPECT_EQ(o.measure, ReportMeasure::Outgo);
    // An empty tag share still counts as an entry and is not filtered out while reading. Checking
    // the size first keeps the index below in range.
    ASSERT_EQ(o.tagBreakdown.size(), 1);
    EXPECT_TRUE(o.tagBreakdown[0].id().isEmpty() && o.tagBreakdown[0].tagName.isEmpty());
    EXPECT_EQ(o.tagBreakdown[0].percentage, 0);
}

TEST(FlowReportDTO, EmptyObjectAndSharedLabels)
{
    const FlowReportDTO f = read<FlowReportDTO>(R"({"weeklyBars":null})");
    EXPECT_EQ(f.net, 0);
    EXPECT_TRUE(f.weeklyBars.isEmpty() && f.cumulativeBalance.isEmpty() && f.monthOverMonth.isEmpty());
    EXPECT_TRUE(f.baseCurrencyCode.isEmpty());

    const FlowReportDTO weeks = read<FlowReportDTO>(R"({"weeklyBars":[{"label":"W1","income":1},{"label":"W1"}],
        "monthOverMonth":[{"label":"Jan"},{"label":"Feb","isCurrent":null},{"label":"Mar","isCurrent":true}]})");
    // The id comes from the label, so two weeks both labelled W1 have equal ids. A view that needs
    // unique keys cannot rely on id() alone.
    EXPECT_EQ(weeks.weeklyBars[0].id(), weeks.weeklyBars[1].id());
    // A missing flag and a null flag both read as false; in this input just March is marked as
    // current.
    EXPECT_FALSE(weeks.monthOverMonth[0].isCurrent || weeks.monthOverMonth[1].isCurrent);
    EXPECT_TRUE(weeks.monthOverMonth[2].isCurrent);
}

TEST(PatternsReportDTO, EmptyObjectAndInsights)
{
    const PatternsReportDTO p = read<PatternsReportDTO>(R"({"busiestDay":null,"quietestDay":{}})");
    EXPECT_TRUE(p.heatmap.isEmpty() && p.dayOfWeekAverages.isEmpty());
    // A day given as null is unset, while one given as {} is present with an empty name and a zero
    // average. Callers must be ready for both forms.
    EXPECT_FALSE(p.busiestDay || p.biggestSingleDay);
    ASSERT_TRUE(p.quietestDay);
    EXPECT_TRUE(p.quietestDay->day.isEmpty());
    EXPECT_EQ(p.quietestDay->average, 0);
    EXPECT_EQ(p.zeroSpendDays + p.totalDays + p.underBudgetStreak, 0);
    EXPECT_EQ(p.dailyAvgTarget, 0);

    const PatternsReportDTO days = read<PatternsReportDTO>(R"({"heatmap":[{"date":"2025-03-07"},
        {"date":"2025-03-07","intensity":3}]})");
    EXPECT_EQ(days.heatmap[0].intensity, 0);
    // The date serves as the id, so two heatmap cells for the same date have equal ids, and both
    // are kept.
    EXPECT_EQ(days.heatmap[0].id(), days.heatmap[1].id());
}

TEST(PartnersReportDTO, EmptyObjectAndEmptyMember)
{
    const PartnersReportDTO p = read<PartnersReportDTO>(R"({"partners":[{}]})");
    EXPECT_EQ(p.fairSplitDelta, 0);
    EXPECT_EQ(p.measure, ReportMeasure::Outgo);
    ASSERT_EQ(p.partners.size(), 1);
    // A partner without any fields is accepted, with an empty id, name and tag list.
    EXPECT_TRUE(p.partners[0].id().isEmpty() && p.partners[0].userName.isEmpty());
    EXPECT_TRUE(p.partners[0].tagBreakdown.isEmpty());
    // Reading the text "income" shows that the measure is really parsed and is not stuck at its
    // Outgo default.
    EXPECT_EQ(read<PartnersReportDTO>(R"({"measure":"income"})").measure, ReportMeasure::Income);
}

TEST(IncomeReportDTO, EmptyObjectAndEmptySource)
{
    const IncomeReportDTO i = read<IncomeReportDTO>(R"({"sources":[{}],"monthOverMonth":[{}],"eventCount":null})");
    EXPECT_EQ(i.eventCount, 0);
    EXPECT_EQ(i.savingsRatePercent, 0);
    EXPECT_TRUE(i.baseCurrencyCode.isEmpty());
    // A source and a month that are both {} are accepted inside their lists; their fields fall
    // back in the same way as the top-level ones.
    EXPECT_TRUE(i.sources[0].id().isEmpty());
    EXPECT_EQ(i.sources[0].totalAmountBase, 0);
    EXPECT_FALSE(i.monthOverMonth[0].isCurrent);
    EXPECT_TRUE(read<IncomeReportDTO>("{}").sources.isEmpty());
}

TEST(CurrencyTotalsReportDTO, NetBaseDoesNotFallBackToNet)
{
    EXPECT_TRUE(read<CurrencyTotalsReportDTO>(R"({"items":null})").items.isEmpty());
    const CurrencyTotalsReportDTO r = read<CurrencyTotalsReportDTO>(R"({"items":[{"currencyCode":"EUR","net":12}]})");
    EXPECT_EQ(r.items[0].id(), "EUR");
    EXPECT_EQ(r.items[0].net, 12);
    // With a net of 12 and no netBase, the base figure stays 0 and does not borrow the 12. A
    // caller that wants a fallback has to make it itself.
    EXPECT_EQ(r.items[0].netBase, 0);
}
