#include "design/layout/HeightReveal.h"
#include "design/theme/DefaultMotion.h"
#include "support/WaitLimit.h"

#include <QLayout>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

/// A column: a row 40 high in a reveal, and a line under it.
struct Column {
    QWidget window;
    QWidget* row = new QWidget;
    HeightReveal* reveal = nullptr;
    QWidget* below = new QWidget;

    Column()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        row->setFixedHeight(40);
        reveal = new HeightReveal(row, &window);
        layout->addWidget(reveal);
        below->setFixedHeight(20);
        layout->addWidget(below);
        layout->addStretch(1);
        window.resize(200, 200);
    }

    /// Where the line under the row stands once the column is laid out.
    int belowTop()
    {
        window.layout()->activate();
        return below->y();
    }
};

} // namespace

TEST(HeightReveal, EasesARowOutAndInAsTheAppsOwnMotionsGo)
{
    Column c;
    c.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.window));
    EXPECT_EQ(c.belowTop(), 40);
    EXPECT_EQ(c.reveal->motion()->duration(), DefaultMotion::kDurationMs);
    EXPECT_EQ(c.reveal->motion()->easingCurve().type(), DefaultMotion::kCurve);

    c.reveal->setShown(false);
    // It sets off from where it stood: nothing has jumped.
    EXPECT_TRUE(c.row->isVisible());
    EXPECT_EQ(c.belowTop(), 40);

    // Halfway, half the row shows: the row keeps its height, cut off at the
    // reveal's edge, and the line under it has come up as far.
    c.reveal->motion()->pause();
    c.reveal->motion()->setCurrentTime(c.reveal->motion()->duration() / 2);
    EXPECT_EQ(c.belowTop(), 20);
    EXPECT_EQ(c.reveal->height(), 20);
    EXPECT_EQ(c.row->height(), 40);
    // Asked again on its way, it carries on from there.
    c.reveal->setShown(false);
    EXPECT_EQ(c.reveal->motion()->currentTime(), c.reveal->motion()->duration() / 2);
    c.reveal->motion()->resume();

    ASSERT_TRUE(QTest::qWaitFor([&] { return c.reveal->isHidden(); }, test::kWaitLimitMs));
    EXPECT_EQ(c.belowTop(), 0);
    EXPECT_FALSE(c.row->isVisible()) << "a hidden row is out of the keyboard's way";

    c.reveal->setShown(true);
    EXPECT_TRUE(c.reveal->isShownOrShowing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.reveal->level() == 1.0; }, test::kWaitLimitMs));
    EXPECT_TRUE(c.row->isVisible());
    EXPECT_EQ(c.belowTop(), 40);
    EXPECT_EQ(c.row->height(), 40);
}

TEST(HeightReveal, NotYetOnScreenItIsShownOrHiddenAtOnce)
{
    // A sheet sets its rows up before it opens: nobody is there to see them move.
    Column c;
    c.reveal->setShown(false);
    EXPECT_EQ(c.reveal->motion()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(c.reveal->level(), 0.0);
    c.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.window));
    EXPECT_TRUE(c.reveal->isHidden());
    EXPECT_EQ(c.belowTop(), 0);
}

TEST(HeightReveal, ACallersOwnMotionSetsHowMuchShows)
{
    Column c;
    c.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.window));
    c.reveal->setShown(false);
    c.reveal->setLevel(0.25);
    EXPECT_EQ(c.reveal->motion()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(c.belowTop(), 10);
    c.reveal->setLevel(0);
    EXPECT_TRUE(c.reveal->isHidden());
    c.reveal->setLevel(1);
    EXPECT_EQ(c.belowTop(), 40);
}
