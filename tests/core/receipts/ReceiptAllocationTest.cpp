/*
 * Checks how a charge in minor units is divided over weights, how decimal amounts become minor
 * units, and how such amounts are added up. Fixed rows pin the exact shares, and a random run then
 * checks the properties that must hold whatever the weights are: the sum, the length and the
 * zeros. A split or sum that cannot be given is an empty optional, which keeps a refusal apart
 * from a real result of 0.
 */
#include "core/receipts/ReceiptAllocation.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

using namespace pennafor;

namespace {

struct SplitCase {
    qint64 charge;
    QList<qint64> weights;
    std::optional<QList<qint64>> shares;
};

} // namespace

TEST(ReceiptAllocation, SplitChargeWorkedRows)
{
    // Three equal weights of 100 leave one spare unit, which goes to the first. Proportion alone
    // would split 10 over 1 and 1000 as 0 and 10, but the small weight still gets a unit, giving 1
    // and 9. Weights 50 and -50 add up to 0, so there is nothing to divide by.
    const QList<SplitCase> cases {
        { 100, { 1, 1, 1 }, QList<qint64> { 34, 33, 33 } },
        { -100, { -1, -1, -1 }, QList<qint64> { -34, -33, -33 } },
        { 10, { 1, 1000 }, QList<qint64> { 1, 9 } },
        { 5, { 0, 3, 3 }, QList<qint64> { 0, 3, 2 } },
        { 3, { 1, 1, 1, 1, 1 }, QList<qint64> { 1, 1, 1, 0, 0 } },
        { 1, { 1, 1 }, QList<qint64> { 1, 0 } },
        { 1000, { -200, 1200 }, QList<qint64> { -200, 1200 } },
        { 0, { 5, 5 }, QList<qint64> { 0, 0 } },
        { 100, { 50, -50 }, std::nullopt },
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(ReceiptAllocation::splitCharge(c.charge, c.weights), c.shares) << c.charge;
}

TEST(ReceiptAllocation, SplitChargeRefusesNoWeightsAndOverflow)
{
    EXPECT_FALSE(ReceiptAllocation::splitCharge(5, {}));
    // Charge times weight would be 1e30 here, far beyond the 9.2e18 that qint64 holds.
    const qint64 big = 1'000'000'000'000'000;
    EXPECT_FALSE(ReceiptAllocation::splitCharge(big, { big, 1 }));
}

TEST(ReceiptAllocation, SharesAlwaysSumToTheChargeAndKeepZeroWeightsAtZero)
{
    std::mt19937_64 random(24);
    std::uniform_int_distribution<int> count(1, 12);
    std::uniform_int_distribution<qint64> weight(-2000, 20000);
    std::uniform_int_distribution<qint64> charge(-500000, 500000);
    for (int round = 0; round < 2000; ++round) {
        QList<qint64> weights;
        const int n = count(random);
        // Every seventh round starts with a zero weight, which chance alone would rarely draw. If
        // it is the only weight, the sum is 0 and the refusal branch runs.
        for (int i = 0; i < n; ++i)
            weights.append(round % 7 == 0 && i == 0 ? 0 : weight(random));
        const qint64 c = charge(random);
        const auto shares = ReceiptAllocation::splitCharge(c, weights);
        if (std::accumulate(weights.begin(), weights.end(), qint64(0)) == 0) {
            EXPECT_FALSE(shares);
            continue;
        }
        ASSERT_TRUE(shares);
        ASSERT_EQ(shares->size(), weights.size());
        EXPECT_EQ(std::accumulate(shares->begin(), shares->end(), qint64(0)), c);
        for (qsizetype i = 0; i < weights.size(); ++i) {
            if (weights[i] == 0) {
                EXPECT_EQ((*shares)[i], 0);
            }
        }
    }
}

TEST(ReceiptAllocation, ToMinorRoundsHalvesAwayFromZeroAndCutsAt1e15)
{
    EXPECT_EQ(ReceiptAllocation::toMinor(2.5, 0), 3);
    EXPECT_EQ(ReceiptAllocation::toMinor(-2.5, 0), -3);
    EXPECT_EQ(ReceiptAllocation::toMinor(7, 3), 7000);
    // 1e13 with two digits is exactly 1e15, the last value accepted; 1e14 would be 1e16.
    EXPECT_EQ(ReceiptAllocation::toMinor(1e13, 2), qint64(1e15));
    EXPECT_FALSE(ReceiptAllocation::toMinor(1e14, 2));
    EXPECT_FALSE(ReceiptAllocation::toMinor(std::numeric_limits<double>::infinity(), 2));
    EXPECT_FALSE(ReceiptAllocation::toMinor(std::nan(""), 2));
}

TEST(ReceiptAllocation, SumMinorIsExactOrAbsent)
{
    // 9,223 of the largest amounts fit in 64 bits; one more does not.
    const qsizetype fitting = std::numeric_limits<qint64>::max() / qint64(1e15);
    const struct {
        const char* name;
        QList<double> values;
        std::optional<qint64> sum;
    } cases[] = {
        { "in whole cents", { 0.1, 0.2, -0.05 }, 25 },
        { "nothing", {}, 0 },
        { "an amount beyond cents", { 1, 1e14 }, std::nullopt },
        { "the largest amounts that fit", QList<double>(fitting, 1e13), fitting * qint64(1e15) },
        { "one more", QList<double>(fitting + 1, 1e13), std::nullopt },
        { "one more, spent", QList<double>(fitting + 1, -1e13), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReceiptAllocation::sumMinor(c.values, 2), c.sum) << c.name;
}
