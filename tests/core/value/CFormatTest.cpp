/*
 * Holds cFormat and the chart texts to C library rounding, where an exact half goes to the even
 * digit.
 */
#include "core/CFormat.h"
#include "core/charts/ChartDerivations.h"

#include <gtest/gtest.h>

using namespace pennafor;

TEST(CFormat, HalvesRoundAsTheCLibraryRoundsThem)
{
    struct Case {
        QString shown;
        QString expected;
    };
    // So 12.5 shows 12, but 13.5 shows 14.
    const Case cases[] = {
        { ChartMath::delta(12.5, true).text, "+12%" },
        { ChartMath::delta(-2.5, true).text, "-2%" },
        { ChartMath::delta(13.5, true).text, "+14%" },
        { ChartMath::percentText(0.25), "0.2%" },
        { ChartMath::percentText(12.5), "12%" },
        { cFormat("%.0f%% used", 80.5), "80% used" },
        { cFormat("%.2f", 2.675), "2.67" }, // 2.675 is stored a little below the half
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, c.expected);
}

TEST(CFormat, LongResultsAreWrittenWhole)
{
    // 1e80 has 81 digits before the point, and none may be cut off.
    EXPECT_EQ(cFormat("%.0f", 1e80).size(), 81);
}
