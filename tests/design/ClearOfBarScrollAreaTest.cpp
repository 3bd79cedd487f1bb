/*
 * Checks how much width the scroll area keeps free beside its viewport for a scroll bar that
 * floats over the content. A table of cases sets the room rule, the kind of bar and the content's
 * height, and roomRightOfViewport measures the result. A second test changes the height of living
 * content and expects the room to come and go. Layout settles through the event loop, so the
 * measurements are waited for.
 */
#include "design/layout/ClearOfBarScrollArea.h"
#include "support/FloatingScrollBarStyle.h"
#include "support/WaitLimit.h"

#include <QProxyStyle>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

/// The room kept free right of the viewport.
int roomRightOfViewport(const QScrollArea& area)
{
    // QRect::right is the last column inside, hence the 1. In an area 200 wide, a viewport ending
    // at column 175 leaves 199 - 175 = 24.
    return area.width() - 1 - area.viewport()->geometry().right();
}

} // namespace

TEST(ClearOfBarScrollArea, KeepsAFloatingBarsWidthFreeAlwaysOrWhileThereIsAnythingToScroll)
{
    using Room = ClearOfBarScrollArea::Room;
    struct Case {
        Room room;
        bool floating;
        int contentHeight;
        int free;
    };
    // The area is 200 tall, so content of 50 fits and content of 800 has to scroll.
    const Case cases[] = {
        { Room::Always, true, 50, 24 },
        { Room::Always, true, 800, 24 },
        { Room::WhileScrollable, true, 50, 0 },
        { Room::WhileScrollable, true, 800, 24 },
        { Room::Always, false, 50, 0 }, // a bar of its own room is left to the scroll area
        { Room::WhileScrollable, false, 50, 0 },
    };
    // A widget does not own the style set on it, so the style is declared before the areas and
    // outlives them.
    pennafor::testing::FloatingScrollBarStyle floating;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.room == Room::Always ? "always" : "while scrollable")
            + (c.floating ? ", floating, " : ", ") + std::to_string(c.contentHeight) + " tall");
        ClearOfBarScrollArea area(c.room);
        area.setFrameShape(QFrame::NoFrame);
        area.setWidgetResizable(true);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        content->setMinimumHeight(c.contentHeight);
        area.setWidget(content);
        if (c.floating) {
            area.setStyle(&floating);
            // A style set on a widget is not handed down to its children, so the bar needs it as
            // well.
            area.verticalScrollBar()->setStyle(&floating);
        }
        area.resize(200, 200);
        area.show();
        (void)QTest::qWaitFor([&] { return roomRightOfViewport(area) == c.free; }, test::kWaitLimitMs);
        // The result of the wait is dropped because this check also prints the room that was
        // found.
        EXPECT_EQ(roomRightOfViewport(area), c.free);
    }
}

TEST(ClearOfBarScrollArea, WhileScrollableFollowsTheContentGrowingAndShrinking)
{
    pennafor::testing::FloatingScrollBarStyle floating;
    ClearOfBarScrollArea area(ClearOfBarScrollArea::Room::WhileScrollable);
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    auto* content = new QWidget;
    content->setMinimumHeight(50);
    area.setWidget(content);
    area.setStyle(&floating);
    area.verticalScrollBar()->setStyle(&floating);
    area.resize(200, 200);
    area.show();
    // The room must be gone before the content grows, or the next wait would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return roomRightOfViewport(area) == 0; }, test::kWaitLimitMs));

    content->setMinimumHeight(800);
    EXPECT_TRUE(QTest::qWaitFor([&] { return roomRightOfViewport(area) == 24; }, test::kWaitLimitMs));
    content->setMinimumHeight(50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return roomRightOfViewport(area) == 0; }, test::kWaitLimitMs));
}
