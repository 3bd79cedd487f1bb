/*
 * Checks how ChartsPeriod turns a preset and an anchor date into a from/to pair of ISO day
 * strings, both ends included. Presets work out the range from the anchor, while Custom reads
 * customFrom and customTo instead. Stepping and zooming change that state in place, so several
 * tests call range() again after each move to see the result.
 */
#include "core/charts/ChartsPeriod.h"

#include <gtest/gtest.h>

using namespace pennafor;
using Preset = ChartsPeriod::Preset;

namespace {

QDateTime at(int y, int m, int d, int hour = 10)
{
    return QDateTime(QDate(y, m, d), QTime(hour, 0), QTimeZone::systemTimeZone());
}

// The anchor goes in through the constructor and the preset is written afterwards, so the range is
// worked out from both only when range() is called.
ChartsPeriod period(Preset preset, const QDateTime& anchor)
{
    ChartsPeriod p(anchor);
    p.preset = preset;
    return p;
}

} // namespace

TEST(ChartsPeriod, RangeByPreset)
{
    struct Case {
        Preset preset;
        QDateTime anchor;
        QString from;
        QString to;
    };
    // The anchors sit on awkward days. February 2024 is a leap month and ends on the 29th;
    // LastMonth from 31 March must land in February, which has no 31st; SixMonths ends with the
    // anchor's own month, so March 2025 reaches back to October 2024.
    const Case cases[] = {
        { Preset::Month, at(2024, 2, 10), "2024-02-01", "2024-02-29" },
        { Preset::Month, at(2025, 2, 10), "2025-02-01", "2025-02-28" },
        { Preset::LastMonth, at(2025, 3, 31), "2025-02-01", "2025-02-28" },
        { Preset::Quarter, at(2025, 1, 1), "2025-01-01", "2025-03-31" },
        { Preset::Quarter, at(2025, 5, 15), "2025-04-01", "2025-06-30" },
        { Preset::Quarter, at(2025, 12, 31), "2025-10-01", "2025-12-31" },
        { Preset::SixMonths, at(2025, 3, 5), "2024-10-01", "2025-03-31" },
        { Preset::SixMonths, at(2025, 6, 5), "2025-01-01", "2025-06-30" },
        { Preset::Year, at(2025, 6, 5), "2025-01-01", "2025-12-31" },
    };
    for (const auto& c : cases) {
        const auto r = period(c.preset, c.anchor).range();
        EXPECT_EQ(r.from, c.from) << ChartsPeriod::rawValue(c.preset).toStdString();
        EXPECT_EQ(r.to, c.to) << ChartsPeriod::rawValue(c.preset).toStdString();
    }
}

TEST(ChartsPeriod, StepKeepsTheDayOrClampsIt)
{
    auto p = period(Preset::Month, at(2025, 1, 31));
    p.step(1);
    EXPECT_EQ(p.anchor.date(), QDate(2025, 2, 28));
    EXPECT_EQ(p.range().to, "2025-02-28");
    // The clamped day replaces the old one: 31 January became 28 February, and the next step gives
    // 28 March, not 31 March.
    p.step(1);
    EXPECT_EQ(p.anchor.date(), QDate(2025, 3, 28));
    EXPECT_EQ(p.range().from, "2025-03-01");

    auto year = period(Preset::Year, at(2025, 6, 1));
    year.step(-1);
    EXPECT_EQ(year.range().from, "2024-01-01");
    EXPECT_EQ(year.range().to, "2024-12-31");
}

TEST(ChartsPeriod, CustomStepsByItsLengthAndIsNeverReordered)
{
    ChartsPeriod p(at(2025, 1, 15));
    p.preset = Preset::Custom;
    p.customFrom = at(2025, 1, 1);
    p.customTo = at(2025, 1, 31);
    // 1 to 31 January is 31 days with both ends counted, so both ends move by 31 days: 1 February
    // to 3 March. Two steps back are 62 days, which gives 1 to 31 December.
    p.step(1);
    EXPECT_EQ(p.range(), (ChartsPeriod::Range { "2025-02-01", "2025-03-03" }));
    p.step(-2);
    EXPECT_EQ(p.range(), (ChartsPeriod::Range { "2024-12-01", "2024-12-31" }));

    p.customFrom = at(2025, 5, 5);
    p.customTo = at(2025, 5, 5);
    // A range that starts and ends on the same day has length one, so it moves by one day rather
    // than staying put.
    p.step(1);
    EXPECT_EQ(p.range(), (ChartsPeriod::Range { "2025-05-06", "2025-05-06" }));

    // A start after the end is handed back as it stands, without swapping the two.
    p.customFrom = at(2025, 5, 9);
    EXPECT_EQ(p.range(), (ChartsPeriod::Range { "2025-05-09", "2025-05-06" }));
}

TEST(ChartsPeriod, FreshCustomCoversTheLast31Days)
{
    ChartsPeriod p(at(2025, 3, 31));
    p.preset = Preset::Custom;
    EXPECT_EQ(p.range(), (ChartsPeriod::Range { "2025-03-01", "2025-03-31" }));
}

TEST(ChartsPeriod, ZoomCountsBackFromTheRangesLastMonth)
{
    auto p = period(Preset::SixMonths, at(2025, 6, 10));
    // The first argument is the month's index and the second the number of months shown. Index 0
    // of 6 lies five months before June, which is January; index 5 is June itself.
    p.zoomToMonth(0, 6);
    EXPECT_EQ(p.preset, Preset::Month);
    EXPECT_EQ(p.range().from, "2025-01-01");
    auto q = period(Preset::SixMonths, at(2025, 6, 10));
    q.zoomToMonth(5, 6);
    EXPECT_EQ(q.range().from, "2025-06-01");
    auto y = period(Preset::Year, at(2025, 4, 10));
    // Counting starts at December, the last month of the year's range, and not at the anchor's
    // April. The anchor moves to that month's last day.
    y.zoomToMonth(0, 1);
    EXPECT_EQ(y.anchor.date(), QDate(2025, 12, 31));
    EXPECT_EQ(y.range().from, "2025-12-01");
}

TEST(ChartsPeriod, SeedCopiesTheRangeAtMidnight)
{
    auto p = period(Preset::Quarter, at(2025, 5, 15));
    p.seedCustomFromCurrentRange();
    // The anchor is at 10 o'clock but the seeded ends are at hour 0. Seeding fills only the custom
    // dates and leaves the preset on Quarter.
    EXPECT_EQ(p.customFrom, at(2025, 4, 1, 0));
    EXPECT_EQ(p.customTo, at(2025, 6, 30, 0));
    EXPECT_EQ(p.preset, Preset::Quarter);
}

TEST(ChartsPeriod, LabelInEnglishUnitedStates)
{
    const auto p = period(Preset::Month, at(2025, 1, 20));
    const QString label = p.label(QLocale(QLocale::English, QLocale::UnitedStates));
    // Within one month, the month and year are written once; the range across New Year below
    // spells out both sides. Thin spaces stand around the en dash.
    EXPECT_EQ(label, QString::fromUtf8("Jan 1\u2009\u2013\u200931, 2025"));
    auto custom = period(Preset::Custom, at(2025, 1, 20));
    custom.customFrom = at(2024, 12, 30);
    custom.customTo = at(2025, 1, 2);
    EXPECT_EQ(custom.label(QLocale(QLocale::English, QLocale::UnitedStates)),
        QString::fromUtf8("Dec 30, 2024\u2009\u2013\u2009Jan 2, 2025"));
}
