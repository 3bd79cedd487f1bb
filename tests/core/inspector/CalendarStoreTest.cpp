/*
 * Drives CalendarStore through load, shift, setView and scroll while the test decides when and how
 * each request ends. PendingReplies numbers the requests in the order they were sent, from 0, so a
 * test can answer an old one after a newer one has started. The store shows a period from its
 * cache or from the latest request, and replies that have been overtaken must not change what is
 * on show.
 */
#include "core/events/CalendarStore.h"

#include "support/PendingReplies.h"

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::PendingReplies;

namespace {

CalendarDTO month(int year, int month)
{
    CalendarDTO d;
    d.view = QStringLiteral("month");
    d.year = year;
    d.month = month;
    return d;
}

CalendarDTO yearView(int year)
{
    CalendarDTO d;
    d.view = QStringLiteral("year");
    d.year = year;
    return d;
}

// The store is declared last because its constructor takes replies.fetch() and a clock that reads
// now through this. A test moves time by assigning now. The captured pointer also means a Fixture
// must stay where it was built.
struct Fixture {
    PendingReplies<CalendarDTO> replies;
    QDateTime now = QDateTime(QDate(2024, 6, 10), QTime(12, 0));
    CalendarStore store;

    explicit Fixture(std::optional<QString> anchor = QStringLiteral("2024-03-15"), QString group = "g1")
        : store(group, anchor, replies.fetch(), [this] { return now; })
    { }
};

} // namespace

TEST(CalendarStore, AnchorGivesYearAndMonth)
{
    struct Case {
        std::optional<QString> anchor;
        int year;
        int month;
    };
    // Without an anchor, or with one that doesn't parse as a date, the clock decides: June 2024.
    const Case cases[] = {
        { QStringLiteral("2024-03-15"), 2024, 3 },
        { std::nullopt, 2024, 6 },
        { QStringLiteral("abcd-ef-gh"), 2024, 6 },
    };
    for (const Case& c : cases) {
        Fixture f(c.anchor);
        EXPECT_EQ(f.store.year(), c.year);
        EXPECT_EQ(f.store.month(), c.month);
    }
}

TEST(CalendarStore, ShiftsAcrossYears)
{
    struct Case {
        QString anchor;
        int step;
        int year;
        int month;
    };
    // Months carry over into years in both directions: January 2024 less 13 months is December
    // 2022, and March 2024 plus 10 is January 2025.
    const Case cases[] = {
        { "2024-03-15", -3, 2023, 12 },
        { "2024-03-15", 10, 2025, 1 },
        { "2024-01-15", -13, 2022, 12 },
    };
    for (const Case& c : cases) {
        Fixture f(c.anchor);
        f.store.shift(c.step);
        EXPECT_EQ(f.store.year(), c.year) << c.anchor.toStdString() << c.step;
        EXPECT_EQ(f.store.month(), c.month);
    }
    Fixture f;
    f.store.setView(QStringLiteral("year"));
    // In the year view a step is a whole year, and the month is kept for the way back to the month
    // view.
    f.store.shift(-1);
    EXPECT_EQ(f.store.year(), 2023);
    EXPECT_EQ(f.store.month(), 3);
}

TEST(CalendarStore, KeysAndPaths)
{
    Fixture f(QStringLiteral("2024-05-01"));
    EXPECT_EQ(f.store.key(), "month|2024|5");
    EXPECT_EQ(f.store.path(), "/groups/g1/calendar?view=month&year=2024&month=5");
    f.store.setView(QStringLiteral("year"));
    // The year view puts 0 in the month's place in the key, and its path has no month at all.
    EXPECT_EQ(f.store.key(), "year|2024|0");
    EXPECT_EQ(f.store.path(), "/groups/g1/calendar?view=year&year=2024");
}

TEST(CalendarStore, CacheHitShowsAtOnceAndTickRefetches)
{
    Fixture f;
    f.store.load(false);
    f.replies.answer(0, month(2024, 3));
    ASSERT_TRUE(f.store.current());
    f.store.shift(1);
    f.replies.answer(1, month(2024, 4));
    f.store.shift(-1);
    // Going back to March sent nothing, so the count stays at the two first loads. The tick below
    // asks again although March is cached.
    EXPECT_EQ(f.replies.count(), 2u);
    ASSERT_TRUE(f.store.current());
    EXPECT_EQ(*f.store.current()->month, 3);
    f.store.realtimeTick();
    EXPECT_EQ(f.replies.count(), 3u);
}

TEST(CalendarStore, CacheHitOutdatesRunningRequestAndEndsLoading)
{
    Fixture f;
    f.store.load(false);
    f.replies.answer(0, month(2024, 3));
    f.store.shift(1); // April: request 1 runs
    EXPECT_TRUE(f.store.loading());
    f.store.shift(-1); // March from the cache
    // The hit has to end loading itself, since the reply to request 1 no longer counts and would
    // leave the spinner running.
    EXPECT_FALSE(f.store.loading());
    f.replies.answer(1, month(2024, 4));
    ASSERT_TRUE(f.store.current());
    EXPECT_EQ(*f.store.current()->month, 3);
    EXPECT_FALSE(f.store.loading());
}

TEST(CalendarStore, SupersededReplyAndFailureChangeNothing)
{
    Fixture f;
    f.store.load(false); // March
    f.store.shift(1); // April
    f.replies.answer(0, month(2024, 3));
    // The reply to request 0 is for March while April is on show, so it is neither shown nor
    // allowed to end the loading of request 1.
    EXPECT_FALSE(f.store.data());
    EXPECT_TRUE(f.store.loading());
    f.store.shift(1); // May
    f.replies.fail(1);
    // Request 1 was overtaken by May, so its failure is ignored; only the failure of request 2
    // counts.
    EXPECT_FALSE(f.store.failed());
    f.replies.fail(2);
    EXPECT_TRUE(f.store.failed());
    EXPECT_FALSE(f.store.loading());
}

TEST(CalendarStore, EmptyGroupFailsBeforeSending)
{
    Fixture f(QStringLiteral("2024-03-15"), QString());
    f.store.load(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.replies.count(), 0u);
    EXPECT_TRUE(f.store.failed());
    EXPECT_FALSE(f.store.loading());
}

TEST(CalendarStore, HorizontalScrollStepsOncePerFortyPoints)
{
    Fixture f;
    f.store.load(false);
    // Horizontal movement is summed: -15 three times makes -45, past the 40 needed, and a negative
    // sum moves forward. The first two calls return true although no step follows yet.
    EXPECT_TRUE(f.store.handleScroll(-15, 2));
    EXPECT_TRUE(f.store.handleScroll(-15, 2));
    EXPECT_EQ(f.store.month(), 3);
    EXPECT_TRUE(f.store.handleScroll(-15, 0));
    EXPECT_EQ(f.store.month(), 4);
    // Scrolls that are mainly vertical, or equal both ways as in the next line, are not taken.
    EXPECT_FALSE(f.store.handleScroll(5, 20));
    EXPECT_FALSE(f.store.handleScroll(10, -10));
    // Within 0.4 s of the last step a full sum is dropped.
    EXPECT_TRUE(f.store.handleScroll(45, 0));
    EXPECT_EQ(f.store.month(), 4);
    // 500 ms is past the 0.4 s pause, so the next 45 steps back to March.
    f.now = f.now.addMSecs(500);
    EXPECT_TRUE(f.store.handleScroll(45, 0));
    EXPECT_EQ(f.store.month(), 3);
}

TEST(CalendarStore, CurrentOnlyForThePeriodOnShow)
{
    Fixture f;
    f.store.load(false);
    f.replies.answer(0, month(2024, 3));
    EXPECT_TRUE(f.store.current());
    f.store.setView(QStringLiteral("year"));
    // The March answer is still held but belongs to another view, so nothing is current until
    // request 1 brings the year.
    EXPECT_FALSE(f.store.current());
    f.replies.answer(1, yearView(2024));
    EXPECT_TRUE(f.store.current());
}
