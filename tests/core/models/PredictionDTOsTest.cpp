/*
 * Checks the reading of today's predictions, which mixes strict and lenient rules. The response
 * insists on an eligibility object and fails on a wrongly typed amount, naming the element, while
 * a prediction's pattern accepts any JSON value. The last test covers which field identifies a
 * prediction.
 */
#include "TestSupport.h"

#include "core/models/PredictionDTOs.h"

using namespace pennafor;
using namespace pennafor::test;

// The eligibility key must be there, but its object may be empty: it then reads as not eligible,
// with no reason and zero events.
TEST(TodayPredictionsResponseDTO, EligibilityIsRequired)
{
    const auto t = read<TodayPredictionsResponseDTO>(R"({"eligibility":{}})");
    EXPECT_FALSE(t.eligibility.eligible);
    EXPECT_FALSE(t.eligibility.reason);
    EXPECT_EQ(t.eligibility.totalEvents, 0);
    EXPECT_TRUE(t.predictions.isEmpty());
    EXPECT_EQ(failureOf<TodayPredictionsResponseDTO>(R"({"predictions":[]})"), "eligibility: key missing");
    EXPECT_EQ(failureOf<TodayPredictionsResponseDTO>(R"({"eligibility":{},"predictions":[{"expectedAmount":"9"}]})"),
        "predictions[0].expectedAmount: expected a number, found text");
}

// Whole numbers 0, 1 and 2 select a pattern, and 2.0 counts as whole. Names match in any letter
// case but are not trimmed, so " weekly" becomes Other, like every value not recognised.
TEST(PredictionDTO, PatternNeverFails)
{
    const struct {
        const char* value;
        PredictionPattern expected;
    } cases[] = {
        { "0", PredictionPattern::Monthly },
        { "1", PredictionPattern::Weekly },
        { "2", PredictionPattern::Daily },
        { "2.0", PredictionPattern::Daily },
        { "7", PredictionPattern::Other },
        { "-1", PredictionPattern::Other },
        { R"("Weekly")", PredictionPattern::Weekly },
        { R"("WEEKLY")", PredictionPattern::Weekly },
        { R"("daily")", PredictionPattern::Daily },
        { R"(" weekly")", PredictionPattern::Other },
        { R"("yearly")", PredictionPattern::Other },
        { "2.5", PredictionPattern::Other },
        { "true", PredictionPattern::Other },
        { "{}", PredictionPattern::Other },
        { "null", PredictionPattern::Other },
    };
    for (const auto& c : cases) {
        const std::string json
            = std::string(R"({"subject":"Rent","expectedAmount":-800,"patternType":)") + c.value + "}";
        const auto p = read<PredictionDTO>(json.c_str());
        EXPECT_EQ(p.patternType, c.expected) << c.value;
        // Shows that an odd pattern leaves the rest of the prediction readable.
        EXPECT_EQ(p.expectedAmount, -800) << c.value;
    }
    EXPECT_EQ(read<PredictionDTO>("{}").patternType, PredictionPattern::Other);
}

// The sample event's id wins when given; the subject only stands in when it is missing.
TEST(PredictionDTO, IdentityPrefersSampleEvent)
{
    EXPECT_EQ(read<PredictionDTO>(R"({"subject":"Rent"})").identity(), "Rent");
    EXPECT_EQ(read<PredictionDTO>(R"({"subject":"Rent","sampleEventId":"e"})").identity(), "e");
    EXPECT_EQ(read<PredictionDTO>(R"({"subject":"Rent","sampleEventId":""})").identity(), "");
}
