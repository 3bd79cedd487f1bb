/*
 * Checks that the report DTOs agree on how they read the measure and on what stands in for missing
 * totals. One table of readers runs the same JSON through five report types, so a rule that
 * differs in one of them shows up under its name. Item information is tested apart because its
 * measure may stay absent. The last tests cover the titles and query tails of the measure and the
 * older keys that totals fall back to.
 */
#include "core/models/TestSupport.h"

#include "core/models/reports/EventGroupsDTO.h"
#include "core/models/reports/InfoReportDTO.h"
#include "core/models/reports/OverviewReportDTO.h"
#include "core/models/reports/PartnersReportDTO.h"
#include "core/models/reports/PatternsReportDTO.h"
#include "core/models/reports/TagsReportDTO.h"

using namespace pennafor;
using namespace pennafor::test;

namespace {

/// Reads `{"measure": <value>}` with one report's reader and gives the measure.
using MeasureOf = ReportMeasure (*)(const std::string& json);

// Each instantiation has the signature of MeasureOf, so readers for unrelated report types fit in
// one array.
template <class Report>
ReportMeasure measureOf(const std::string& json)
{
    return read<Report>(json.c_str()).measure;
}

// A report whose measure defaults to Outgo belongs here; the name appears in failure messages to
// show which reader broke the rule.
const std::pair<const char*, MeasureOf> kReaders[] = {
    { "overview", measureOf<OverviewReportDTO> },
    { "patterns", measureOf<PatternsReportDTO> },
    { "partners", measureOf<PartnersReportDTO> },
    { "tags", measureOf<TagsReportDTO> },
    { "event groups", measureOf<EventGroupsPageDTO> },
};

} // namespace

TEST(ReportMeasure, TextRuleIsTheSameInEveryReport)
{
    // Only the exact lower-case words select Income or Balance. Other text, an empty string, null
    // and a missing key all give Outgo. The values carry their own JSON quotes so that null can be
    // written bare.
    const struct {
        const char* value; // nullptr: key missing
        ReportMeasure expected;
    } cases[] = {
        { R"("income")", ReportMeasure::Income },
        { R"("balance")", ReportMeasure::Balance },
        { R"("outgo")", ReportMeasure::Outgo },
        { R"("Income")", ReportMeasure::Outgo },
        { R"("OUTGO")", ReportMeasure::Outgo },
        { R"("spending")", ReportMeasure::Outgo },
        { R"("")", ReportMeasure::Outgo },
        { "null", ReportMeasure::Outgo },
        { nullptr, ReportMeasure::Outgo },
    };
    for (const auto& [name, measure] : kReaders) {
        for (const auto& c : cases) {
            // A nullptr gives "{}", with no key at all, while the text "null" gives
            // {"measure":null}; the two are separate cases for a reader.
            const std::string json = c.value ? std::string(R"({"measure":)") + c.value + "}" : "{}";
            EXPECT_EQ(measure(json), c.expected) << name << " " << json;
        }
    }
}

TEST(ReportMeasure, ValueThatIsNotTextFailsEveryReport)
{
    // Leniency ends at the type: unknown text becomes Outgo, but a number, Boolean, object or list
    // throws. A list holding a valid word is not unwrapped.
    for (const char* value : { "1", "true", "{}", "[\"income\"]" }) {
        const std::string json = std::string(R"({"measure":)") + value + "}";
        for (const auto& [name, measure] : kReaders) {
            EXPECT_THROW(measure(json), DecodeError) << name << " " << json;
        }
        EXPECT_THROW(read<InfoReportDTO>(json.c_str()), DecodeError) << json;
    }
    EXPECT_EQ(failureOf<OverviewReportDTO>(R"({"measure":1})"), "measure: expected text, found a number");
}

TEST(ReportMeasure, ItemInformationKeepsMissingMeasureAbsent)
{
    // Absent and Outgo must stay distinct here: a missing or null measure is no measure, while
    // unknown text such as "spending" still becomes Outgo.
    EXPECT_FALSE(read<InfoReportDTO>("{}").measure);
    EXPECT_FALSE(read<InfoReportDTO>(R"({"measure":null})").measure);
    EXPECT_EQ(read<InfoReportDTO>(R"({"measure":"spending"})").measure, ReportMeasure::Outgo);
    EXPECT_EQ(read<InfoReportDTO>(R"({"measure":"outgo"})").measure, ReportMeasure::Outgo);
    EXPECT_EQ(read<InfoReportDTO>(R"({"measure":"income"})").measure, ReportMeasure::Income);
}

TEST(ReportMeasure, CasesTitlesAndQueryTails)
{
    EXPECT_EQ(enumCases<ReportMeasure>(),
        (QList<ReportMeasure> { ReportMeasure::Outgo, ReportMeasure::Income, ReportMeasure::Balance }));
    EXPECT_EQ(measureTitle(ReportMeasure::Outgo), "Spending");
    EXPECT_EQ(measureTitle(ReportMeasure::Income), "Income");
    EXPECT_EQ(measureTitle(ReportMeasure::Balance), "Balance");
    // Outgo adds nothing to the query, in line with the readers, which take a missing measure as
    // Outgo. The other tails start with "&", so they must follow an earlier parameter.
    EXPECT_TRUE(measureQueryTail(ReportMeasure::Outgo).isEmpty());
    EXPECT_EQ(measureQueryTail(ReportMeasure::Income), "&measure=income");
    EXPECT_EQ(measureQueryTail(ReportMeasure::Balance), "&measure=balance");
    EXPECT_EQ(enumFromRaw<ReportMeasure>(QStringLiteral("balance")), ReportMeasure::Balance);
    // The plain enum conversion has no fallback: "Balance" gives no value here, where the report
    // readers would turn it into Outgo.
    EXPECT_FALSE(enumFromRaw<ReportMeasure>(QStringLiteral("Balance")));
}

TEST(ReportTotals, MissingTotalsFallBack)
{
    // Each total falls back on its own outgo key when missing or null: total to outgo,
    // previousPeriodTotal to previousPeriodOutgo, totalDelta to outgoDelta. An explicit 0 is a
    // value and stays, so outgo 120.5 with total 0 gives 0. When both sets are given, as in the
    // last row, the total keys win.
    const struct {
        const char* json;
        double total;
        double previousTotal;
        double totalDelta;
    } overview[] = {
        { "{}", 0, 0, 0 },
        { R"({"outgo":120.5})", 120.5, 0, 0 },
        { R"({"outgo":120.5,"total":null})", 120.5, 0, 0 },
        { R"({"outgo":120.5,"total":0})", 0, 0, 0 },
        { R"({"outgo":1,"previousPeriodOutgo":2,"outgoDelta":-1})", 1, 2, -1 },
        { R"({"outgo":1,"previousPeriodOutgo":2,"outgoDelta":-1,"total":5,"previousPeriodTotal":6,"totalDelta":-7})", 5,
            6, -7 },
    };
    for (const auto& c : overview) {
        const OverviewReportDTO o = read<OverviewReportDTO>(c.json);
        EXPECT_EQ(o.total, c.total) << c.json;
        EXPECT_EQ(o.previousPeriodTotal, c.previousTotal) << c.json;
        EXPECT_EQ(o.totalDelta, c.totalDelta) << c.json;
    }

    // The same rule with a single pair of keys: totalOutgo stands in for a missing or null total,
    // but not for a 0.
    const struct {
        const char* json;
        double total;
    } partners[] = {
        { "{}", 0 },
        { R"({"totalOutgo":80})", 80 },
        { R"({"totalOutgo":80,"total":null})", 80 },
        { R"({"totalOutgo":80,"total":0})", 0 },
    };
    for (const auto& c : partners)
        EXPECT_EQ(read<PartnersReportDTO>(c.json).total, c.total) << c.json;

    // Without netAmountBase the sign comes from the measure: 120 becomes -120 for Outgo and stays
    // 120 for Income or Balance. The measure is resolved first, so "Income" in the wrong case
    // counts as Outgo and gives -120. A given net amount is taken as it is, including -5 and 0.
    const struct {
        const char* json;
        double net;
    } groups[] = {
        { "{}", 0 },
        { R"({"totalAmountBase":120})", -120 },
        { R"({"totalAmountBase":120,"measure":"Income"})", -120 },
        { R"({"totalAmountBase":120,"measure":"income"})", 120 },
        { R"({"totalAmountBase":120,"measure":"balance"})", 120 },
        { R"({"totalAmountBase":120,"measure":"balance","netAmountBase":-5})", -5 },
        { R"({"totalAmountBase":120,"netAmountBase":null})", -120 },
        { R"({"totalAmountBase":120,"netAmountBase":0})", 0 },
    };
    for (const auto& c : groups)
        EXPECT_EQ(read<EventGroupsPageDTO>(c.json).netAmountBase, c.net) << c.json;

    // The fallbacks cover missing and null only; text in place of a number fails the decode
    // instead of being replaced by the older key.
    EXPECT_EQ(
        failureOf<EventGroupsPageDTO>(R"({"netAmountBase":"5"})"), "netAmountBase: expected a number, found text");
    EXPECT_EQ(failureOf<OverviewReportDTO>(R"({"total":"5"})"), "total: expected a number, found text");
}
