/*
 * Checks the rows of slots that CalendarGrid builds for a month or a year from an optional answer,
 * a palette, a locale and a given day as today. A slot is an optional cell, empty where a week has
 * no day of the month. Because today and the locale are passed in as fixed values, neither the
 * clock nor the machine's settings can change a result.
 */
#include "core/events/CalendarGrid.h"

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

const QLocale en(QLocale::English, QLocale::UnitedStates);

// Counts the empty slots ahead of day 1. The grid must have at least one row, since first() needs
// an element; a first row without any day would give 7.
int blanksBefore(const QList<CalendarGrid::Row>& grid)
{
    int n = 0;
    for (const auto& slot : grid.first()) {
        if (slot)
            break;
        ++n;
    }
    return n;
}

} // namespace

TEST(CalendarGrid, MonthShapes)
{
    struct Case {
        int year;
        int month;
        int blanks;
        int rows;
        int days;
    };
    // Weeks run from Monday. 1 March 2024 is a Friday, so 4 blanks and 31 days take 35 slots, 5
    // rows. 1 December 2024 is a Sunday, so 6 + 31 = 37 slots need a sixth row. February 2021
    // starts on a Monday and fills exactly 4 rows.
    const Case cases[]
        = { { 2024, 3, 4, 5, 31 }, { 2021, 2, 0, 4, 28 }, { 2024, 12, 6, 6, 31 }, { 2024, 2, 3, 5, 29 } };
    for (const Case& c : cases) {
        const auto grid = CalendarGrid::month(
            c.year, c.month, std::nullopt, CalendarScale::ScalePalette::light(), QDate(2024, 6, 1), en);
        EXPECT_EQ(grid.size(), c.rows) << c.year << "-" << c.month;
        EXPECT_EQ(blanksBefore(grid), c.blanks);
        int days = 0;
        for (const auto& row : grid) {
            EXPECT_EQ(row.size(), 7);
            for (const auto& slot : row)
                days += slot ? 1 : 0;
        }
        EXPECT_EQ(days, c.days);
    }
}

TEST(CalendarGrid, KeysTodayAndFuture)
{
    const auto grid
        = CalendarGrid::month(2024, 3, std::nullopt, CalendarScale::ScalePalette::light(), QDate(2024, 3, 15), en);
    // Row 2, column 4 is slot 2 * 7 + 4 = 18; less the 4 leading blanks that is index 14, the
    // 15th.
    const auto& fifteenth = *grid[2][4];
    EXPECT_EQ(fifteenth.key, "2024-03-15");
    EXPECT_EQ(fifteenth.label, "15");
    EXPECT_TRUE(fifteenth.today);
    EXPECT_FALSE(fifteenth.future);
    EXPECT_TRUE(grid[2][5]->future);
    EXPECT_EQ(CalendarGrid::pickedDay("2024-03-15"), "2024-03-15");
    EXPECT_EQ(CalendarGrid::pickedDay("2024-03"), "2024-03-01");

    const auto year
        = CalendarGrid::year(2024, std::nullopt, CalendarScale::ScalePalette::light(), QDate(2024, 3, 15), en);
    // Twelve months lie in 4 rows of 3, so [0][2] is March and [1][0] is April. A wrong size must
    // stop the test here, before the indexing below.
    ASSERT_EQ(year.size(), 4);
    EXPECT_EQ(year[0][2]->key, "2024-03");
    EXPECT_EQ(year[0][2]->label, "Mar");
    EXPECT_TRUE(year[0][2]->today);
    EXPECT_TRUE(year[1][0]->future);
    EXPECT_FALSE(year[0][1]->future);
}

TEST(CalendarGrid, CellsFromTheAnswer)
{
    CalendarDTO answer;
    answer.view = "month";
    answer.year = 2024;
    answer.month = 3;
    auto cell = [](const QString& key, double balance, qint64 count, bool converted = false) {
        CalendarCellDTO c;
        c.key = key;
        c.balance = balance;
        c.count = count;
        c.converted = converted;
        return c;
    };
    answer.cells = { cell("2024-03-01", -100, 4), cell("2024-03-02", 0, 2), cell("2024-03-03", -20, 0),
        cell("2024-03-04", 50, 1, true), cell("2024-03-01", 999, 9) };
    const auto grid = CalendarGrid::month(2024, 3, answer, CalendarScale::ScalePalette::light(), QDate(2024, 6, 1), en);
    // Finds a day by its label, skipping blanks, and returns a copy. A day that isn't in the grid
    // gives a default Cell.
    auto at = [&grid](int day) {
        for (const auto& row : grid)
            for (const auto& slot : row)
                if (slot && slot->label == QString::number(day))
                    return *slot;
        return CalendarGrid::Cell {};
    };
    // The repeated key keeps its first entry.
    EXPECT_EQ(at(1).amount->text, "100.00");
    ASSERT_TRUE(at(1).shade);
    EXPECT_EQ(at(1).shade->background, 0xC0392Bu);
    // Netting to zero: plain, but with its amount and dots.
    EXPECT_FALSE(at(2).shade);
    EXPECT_EQ(at(2).amount->text, "0.00");
    EXPECT_GT(at(2).dots, 0);
    // An entry without events: shaded, no amount, no dots.
    EXPECT_TRUE(at(3).shade);
    EXPECT_FALSE(at(3).amount);
    EXPECT_EQ(at(3).dots, 0);
    // A converted sum is marked with the almost-equal sign, U+2248, and a space.
    EXPECT_EQ(at(4).amount->text, QString(QChar(0x2248)) + " 50.00");
    EXPECT_FALSE(at(5).amount);
}

TEST(CalendarGrid, WeekStartsOnMonday)
{
    EXPECT_EQ(CalendarGrid::weekdayLabels(en), (QStringList { "MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN" }));
    EXPECT_EQ(CalendarGrid::cellWidth(7), 73);
    EXPECT_EQ(CalendarGrid::cellWidth(3), 176);
}
