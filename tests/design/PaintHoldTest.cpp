#include "design/lists/PaintHold.h"

#include "support/WaitLimit.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace pennafor;
using namespace std::chrono_literals;

namespace {

/// A widget that counts its paints.
class Counted : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

struct HoldCase {
    const char* what;
    std::function<void(QWidget& window, Counted& held)> act;
};

} // namespace

// A held widget is left out of what its window paints. Where it needs pixels
// it has not drawn yet, it paints at once rather than show the window's
// buffer there.
TEST(PaintHold, EndsAtOnceWhenTheWidgetNeedsPixelsItHasNotDrawn)
{
    const HoldCase cases[] = {
        { "the window resized", [](QWidget& window, Counted&) { window.resize(260, 120); } },
        { "the widget grown", [](QWidget&, Counted& held) { held.resize(140, 60); } },
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* held = new Counted;
        held->setParent(&window);
        held->setGeometry(0, 0, 100, 40);
        window.resize(200, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return held->paints > 0; }, test::kWaitLimitMs));
        PaintHold::forTime(held, 1h);
        ASSERT_TRUE(PaintHold::isHeld(held));
        const int before = held->paints;
        c.act(window, *held);
        EXPECT_FALSE(PaintHold::isHeld(held));
        EXPECT_TRUE(held->updatesEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return held->paints > before; }, test::kWaitLimitMs));
    }
}

TEST(PaintHold, HoldsNothingOutOfSight)
{
    QWidget window;
    auto* held = new Counted;
    held->setParent(&window);
    PaintHold::untilSettled(held);
    PaintHold::forTime(held, 1h);
    EXPECT_FALSE(PaintHold::isHeld(held));
    EXPECT_TRUE(held->updatesEnabled());
}
