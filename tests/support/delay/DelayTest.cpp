#include "support/Delay.h"
#include "support/WaitLimit.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTest>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace std::chrono_literals;

TEST(RealDelay, HoldsOfSecondsNeverEndEarly)
{
    // Seen ending early with the system's coarse timers: the inventory's
    // 2.5 s highlight, the sidebar's 2.2 s spotlight. A busy machine may only
    // make a hold longer, so each is checked against its least length.
    const std::chrono::milliseconds holds[] = { 2000ms, 2200ms, 2500ms };
    QObject context;
    QElapsedTimer clock;
    std::vector<qint64> endedAt(std::size(holds), -1);
    const Delay delay = realDelay();
    clock.start();
    for (size_t i = 0; i < std::size(holds); ++i)
        delay(holds[i], &context, [&endedAt, &clock, i] { endedAt[i] = clock.elapsed(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return endedAt.back() >= 0; }, test::kWaitLimitMs));
    for (size_t i = 0; i < std::size(holds); ++i) {
        SCOPED_TRACE(holds[i].count());
        ASSERT_GE(endedAt[i], 0) << "ran before the longest hold";
        EXPECT_GE(endedAt[i], holds[i].count());
    }
}

TEST(RealDelay, ADelayWhoseContextIsGoneNeverRuns)
{
    auto gone = std::make_unique<QObject>();
    QObject kept;
    bool goneRan = false;
    bool keptRan = false;
    const Delay delay = realDelay();
    delay(20ms, gone.get(), [&goneRan] { goneRan = true; });
    // Due after the first: once it has run, the first would have too.
    delay(60ms, &kept, [&keptRan] { keptRan = true; });
    gone.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keptRan; }, test::kWaitLimitMs));
    EXPECT_FALSE(goneRan);
}
