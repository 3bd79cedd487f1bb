/*
 * Checks a scroller that brings a requested row to the middle of a table view. A request pairs a
 * row with a token; it is carried out on a later turn of the event loop and reported by a signal
 * with the clamped row. Tests therefore set a request, let the loop run, and only then read the
 * scroll bars. Without animation one turn is enough, while animated scrolls are awaited through
 * the signal.
 */
#include "support/TableScroller.h"
#include "support/AwaitTask.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace std::chrono_literals;

namespace {

// The model is declared before the view, so the view is destroyed first and never outlives its
// model.
struct Fixture {
    QStandardItemModel model;
    QTableView view;
    // Owned by the view, which deletes it; the fixture must not.
    TableScroller* scroller = nullptr;

    explicit Fixture(int rows)
        : model(rows, 2)
    {
        view.setModel(&model);
        // Scrolling per pixel makes scroll bar values pixels instead of rows: with rows of 20
        // pixels, a value of 800 is 40 rows down.
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.verticalHeader()->setDefaultSectionSize(20);
        view.resize(300, 200);
        view.show();
        scroller = new TableScroller(&view);
        scroller->setAnimationDuration(0ms);
    }

    /// Runs the request and returns the clamped row it scrolled to, or -1.
    int run(const TableScroller::Request& request)
    {
        QSignalSpy spy(scroller, &TableScroller::scrolled);
        scroller->setRequest(request);
        EXPECT_EQ(spy.count(), 0) << "the scroll waits for the next turn of the event loop";
        test::nextTurn();
        // Clamped rows start at 0, so -1 can only mean that no signal came.
        return spy.isEmpty() ? -1 : spy.first().first().toInt();
    }

    // Gives -1 when no row lies at the middle of the viewport.
    int middleRow() const { return view.rowAt(view.viewport()->height() / 2); }
};

} // namespace

TEST(TableScroller, ClampsTheRowIntoTheTable)
{
    struct Case {
        int requested;
        int expected;
    };
    // With 100 rows the last index is 99, so 100 is already one too far and becomes 99.
    for (const Case c : { Case { -5, 0 }, Case { 0, 0 }, Case { 42, 42 }, Case { 100, 99 }, Case { 5000, 99 } }) {
        Fixture f(100);
        EXPECT_EQ(f.run(TableScroller::Request::to(c.requested)), c.expected) << c.requested;
    }
}

TEST(TableScroller, CentresTheRowAndKeepsTheHorizontalPosition)
{
    Fixture f(100);
    // The column must be wider than the 300 pixel view, and the events processed before the bar
    // has a range; otherwise setting 37 would be cut to 0.
    f.view.setColumnWidth(0, 600);
    QCoreApplication::processEvents();
    f.view.horizontalScrollBar()->setValue(37);
    ASSERT_EQ(f.run(TableScroller::Request::to(50)), 50);
    EXPECT_EQ(f.middleRow(), 50);
    EXPECT_EQ(f.view.horizontalScrollBar()->value(), 37);
}

TEST(TableScroller, ARowNearTheTopScrollsToTheVeryTop)
{
    Fixture f(100);
    // Starts well down the table so that the move shows. The middle of row 1 is at pixel 30, too
    // close to the top to be centred, so the bar stops at 0.
    f.view.verticalScrollBar()->setValue(800);
    ASSERT_EQ(f.run(TableScroller::Request::to(1)), 1);
    EXPECT_EQ(f.view.verticalScrollBar()->value(), 0);
}

TEST(TableScroller, TheSameTokenScrollsOnceAndANewTokenScrollsAgain)
{
    Fixture f(100);
    // Kept for reuse, because the token decides whether a scroll is new: the last check calls
    // Request::to again for the same row and does scroll.
    const auto request = TableScroller::Request::to(60);
    ASSERT_EQ(f.run(request), 60);
    f.view.verticalScrollBar()->setValue(0);
    EXPECT_EQ(f.run(request), -1) << "re-applying a done request does nothing";
    EXPECT_EQ(f.run(TableScroller::Request { 10, request.token }), -1) << "another row under the same token";
    EXPECT_EQ(f.view.verticalScrollBar()->value(), 0);
    EXPECT_EQ(f.run(TableScroller::Request::to(60)), 60);
}

TEST(TableScroller, ARequestMeetingAnEmptyTableIsNotRetriedWhenRowsArrive)
{
    Fixture f(0);
    const auto request = TableScroller::Request::to(30);
    EXPECT_EQ(f.run(request), -1);
    // The token counts as used even though nothing was scrolled and no signal was sent, which is
    // why the same request stays without effect once there are rows.
    EXPECT_EQ(f.scroller->lastToken(), request.token);
    f.model.setRowCount(100);
    EXPECT_EQ(f.run(request), -1);
    EXPECT_EQ(f.view.verticalScrollBar()->value(), 0);
}

TEST(TableScroller, AnimatesTowardsTheCentre)
{
    Fixture f(100);
    f.scroller->setAnimationDuration(TableScroller::kDefaultAnimation);
    QSignalSpy spy(f.scroller, &TableScroller::scrolled);
    f.scroller->setRequest(TableScroller::Request::to(70));
    test::nextTurn();
    EXPECT_TRUE(spy.isEmpty()) << "still animating";
    ASSERT_TRUE(spy.wait(test::kWaitLimitMs));
    EXPECT_EQ(f.middleRow(), 70);
}

TEST(TableScroller, ARowTheEndKeptFromTheMiddleGoesThereWhenRowsArriveBelow)
{
    // Row 28 of 30 cannot reach the middle; rows loaded below it (an older
    // page) let it, unless the user has scrolled since or asked for another row.
    enum class Meanwhile { Nothing, UserScrolled, AnotherRequest };
    struct Case {
        const char* what;
        Meanwhile meanwhile;
        std::chrono::milliseconds animation;
        bool centred;
    };
    const Case cases[] = {
        { "rows below", Meanwhile::Nothing, 0ms, true },
        { "rows below, animated", Meanwhile::Nothing, TableScroller::kDefaultAnimation, true },
        { "the user scrolled", Meanwhile::UserScrolled, 0ms, false },
        { "another row asked for", Meanwhile::AnotherRequest, 0ms, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(30);
        f.scroller->setAnimationDuration(c.animation);
        QSignalSpy spy(f.scroller, &TableScroller::scrolled);
        f.scroller->setRequest(TableScroller::Request::to(28));
        ASSERT_TRUE(spy.wait(1000));
        QScrollBar* bar = f.view.verticalScrollBar();
        // Row 28 covers pixels 560 to 580 of 600, leaving 20 below it, far less than half the
        // viewport. The bar stops at its end and the row stays below the middle.
        ASSERT_EQ(bar->value(), bar->maximum());
        EXPECT_LT(f.middleRow(), 28);
        switch (c.meanwhile) {
        case Meanwhile::Nothing:
            break;
        case Meanwhile::UserScrolled:
            bar->setValue(bar->value() - 30);
            break;
        case Meanwhile::AnotherRequest:
            // Row 20 has enough rows on both sides to be centred at once, so it leaves nothing to
            // make up for when rows arrive.
            ASSERT_EQ(f.run(TableScroller::Request::to(20)), 20);
            break;
        }
        const int before = bar->value();
        f.model.setRowCount(60);
        // Waits past the animation time, so that a late move, wanted or not, has happened before
        // the position is read.
        QTest::qWait(int(c.animation.count()) + 100);
        if (c.centred) {
            EXPECT_EQ(f.middleRow(), 28);
        } else {
            EXPECT_EQ(bar->value(), before);
        }
        // The outer spy also counts the scroll made inside run, hence 2 for another request. The
        // later move to the middle sends no second signal.
        EXPECT_EQ(spy.count(), c.meanwhile == Meanwhile::AnotherRequest ? 2 : 1) << "one signal a request";
    }
}

TEST(TableScroller, AViewDeletedBeforeTheScrollIsLeftAlone)
{
    auto* view = new QTableView;
    QStandardItemModel model(10, 1);
    view->setModel(&model);
    auto* scroller = new TableScroller(view);
    scroller->setRequest(TableScroller::Request::to(5));
    delete view; // takes the scroller and its queued scroll with it
    // Lets the event loop turn, so a scroll still queued for the deleted objects would run here;
    // getting past it is the whole check.
    QTest::qWait(10);
    SUCCEED();
}
