#include "design/ClearOfBarScrollArea.h"

#include <QProxyStyle>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

/// Scroll bars that float over the content, 24 wide.
class FloatingBarStyle : public QProxyStyle {
public:
    int styleHint(
        StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ScrollBar_Transient)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return 24;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

/// The room kept free right of the viewport.
int roomRightOfViewport(const QScrollArea& area)
{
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
    const Case cases[] = {
        { Room::Always, true, 50, 24 },
        { Room::Always, true, 800, 24 },
        { Room::WhileScrollable, true, 50, 0 },
        { Room::WhileScrollable, true, 800, 24 },
        { Room::Always, false, 50, 0 }, // a bar of its own room is left to the scroll area
        { Room::WhileScrollable, false, 50, 0 },
    };
    FloatingBarStyle floating;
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
            area.verticalScrollBar()->setStyle(&floating);
        }
        area.resize(200, 200);
        area.show();
        QTest::qWait(20);
        EXPECT_EQ(roomRightOfViewport(area), c.free);
    }
}

TEST(ClearOfBarScrollArea, WhileScrollableFollowsTheContentGrowingAndShrinking)
{
    FloatingBarStyle floating;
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
    QTest::qWait(20);
    ASSERT_EQ(roomRightOfViewport(area), 0);

    content->setMinimumHeight(800);
    EXPECT_TRUE(QTest::qWaitFor([&] { return roomRightOfViewport(area) == 24; }, 1000));
    content->setMinimumHeight(50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return roomRightOfViewport(area) == 0; }, 1000));
}
