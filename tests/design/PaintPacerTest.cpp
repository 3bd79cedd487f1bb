/*
 * Checks how a widget's repaints are spaced out: a change after a quiet spell paints at once,
 * while changes soon after a paint are held and shown in one. A clock moved by hand decides what
 * counts as soon, but a hold ends during real waiting in the event loop, with that clock standing
 * still. The pacer must hear of a change before the update is asked for.
 */
#include "design/lists/PaintPacer.h"

#include "support/WaitLimit.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace pennafor;
using namespace std::chrono_literals;

namespace {

/// A widget that counts its paints and remembers the value it last showed.
class Shown : public QWidget {
public:
    int paints = 0;
    int value = 0;
    // Starts unlike value, so a widget that has not painted yet cannot pass for up to date.
    int painted = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        painted = value;
    }
};

struct Fixture {
    QWidget window;
    Shown* shown = new Shown;
    PaintPacer* pacer = nullptr;
    std::chrono::steady_clock::time_point now {};

    explicit Fixture(std::chrono::milliseconds interval = 1s)
    {
        shown->setParent(&window);
        shown->setGeometry(0, 0, 100, 40);
        pacer = new PaintPacer(shown, shown, interval);
        pacer->setClock([this] { return now; });
        window.resize(100, 40);
        window.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown->paints > 0; }, test::kWaitLimitMs));
    }

    /// A change as a caller makes one: announced, then its update asked for.
    void change()
    {
        pacer->changing();
        ++shown->value;
        shown->update();
        QApplication::processEvents();
    }
};

} // namespace

TEST(PaintPacer, AChangeAfterAQuietSpellPaintsAtOnce)
{
    Fixture f;
    f.now += 5s;
    const int before = f.shown->paints;
    f.change();
    EXPECT_FALSE(f.pacer->holding());
    EXPECT_EQ(f.shown->paints, before + 1);
    EXPECT_EQ(f.shown->painted, f.shown->value);
}

TEST(PaintPacer, ChangesSoonAfterAPaintShowTogetherInOnePaintOnceTheIntervalIsOver)
{
    Fixture f;
    f.now += 5s;
    f.change(); // paints at once, and starts the interval
    const int before = f.shown->paints;
    for (int i = 0; i < 5; ++i) {
        f.now += 10ms;
        f.change();
        EXPECT_TRUE(f.pacer->holding());
        EXPECT_EQ(f.shown->paints, before) << i;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.pacer->holding(); }, test::kWaitLimitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.shown->paints > before; }, test::kWaitLimitMs));
    // One more turn, so that a second paint still waiting would show up in the exact count below.
    QApplication::processEvents();
    EXPECT_EQ(f.shown->paints, before + 1);
    // One change before the loop and five in it make the value 6, and the single late paint shows
    // that last one.
    EXPECT_EQ(f.shown->painted, f.shown->value);
    EXPECT_TRUE(f.shown->updatesEnabled());
}

TEST(PaintPacer, AHoldEndingWhileAnAncestorIsHeldPaintsWhenTheAncestorLetsGo)
{
    Fixture f(10ms);
    // This is 5 ms into the 10 ms interval, so the next change is held.
    f.now += 5ms;
    // No turn of the event loop until the ancestor is held: the hold cannot end first.
    f.pacer->changing();
    ++f.shown->value;
    f.shown->update();
    ASSERT_TRUE(f.pacer->holding());
    f.window.setUpdatesEnabled(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.pacer->holding(); }, test::kWaitLimitMs));
    EXPECT_FALSE(f.shown->updatesEnabled());
    const int before = f.shown->paints;
    f.window.setUpdatesEnabled(true);
    // Turning a parent's updates on leaves out children switched off themselves, so this fails if
    // the ended hold left the widget's own updates off.
    EXPECT_TRUE(f.shown->updatesEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.shown->paints > before; }, test::kWaitLimitMs));
    EXPECT_EQ(f.shown->painted, f.shown->value);
}
