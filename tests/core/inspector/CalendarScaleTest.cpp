/*
 * Checks the arithmetic that turns a period's cells into colours, dots and short amounts. The
 * lowest and highest counts and balances are gathered first as Extremes, and tint, shade and dots
 * then rate one value against them. Fitting an amount into a cell is separate and depends only on
 * the number, the font sizes, the width and the locale.
 */
#include "core/events/CalendarScale.h"

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::CalendarScale;

namespace {

CalendarCellDTO cell(const QString& key, double balance, qint64 count)
{
    CalendarCellDTO c;
    c.key = key;
    c.balance = balance;
    c.count = count;
    return c;
}

} // namespace

TEST(CalendarScale, EmptyCellsGiveZeroExtremesAndNoShade)
{
    const Extremes e = extremes({});
    EXPECT_EQ(e, Extremes {});
    EXPECT_EQ(tint(-12, e).strength, 0);
    EXPECT_EQ(dots(3, e), 0);
    EXPECT_FALSE(shade(-12, e, ScalePalette::light()));
}

TEST(CalendarScale, AllNegativeBalances)
{
    const Extremes e = extremes({ cell("a", -100, 2), cell("b", -50, 1) });
    EXPECT_EQ(e.maxBalance, 0);
    EXPECT_EQ(e.minBalance, -100);
    EXPECT_DOUBLE_EQ(tint(-100, e).strength, 1.0);
    // Strength starts at 0.15 and grows with the share of the extreme: 0.15 + 0.85 * 50 / 100 =
    // 0.575.
    EXPECT_DOUBLE_EQ(tint(-50, e).strength, 0.575);
    EXPECT_EQ(tint(-50, e).sign, -1);
    // The highest balance is 0, so a positive value has nothing to be measured against and gets no
    // sign.
    EXPECT_EQ(tint(30, e).sign, 0);
}

TEST(CalendarScale, InkByContrastInLightAndDark)
{
    const Extremes e { 1, 1, -100, 100 };
    struct Case {
        const char* what;
        ScalePalette palette;
        double balance;
        quint32 background;
        quint32 ink;
    };
    // The background is mixed from a base colour towards the full one by strength, and the ink is
    // black or white, whichever contrasts more. A balance of 82.35 gives strength 0.85; on light,
    // red is then 255 * 0.15 + 30 * 0.85 = 63.75, rounded to 0x40. That slightly paler green
    // already flips the ink from white to black.
    const Case cases[] = {
        { "light full negative", ScalePalette::light(), -100, 0xC0392B, 0xFFFFFF },
        { "light faintest negative", ScalePalette::light(), -1e-9, 0xF6E1DF, 0x000000 },
        { "light full positive", ScalePalette::light(), 100, 0x1E7A3A, 0xFFFFFF },
        { "light positive at 0.85", ScalePalette::light(), 100 * (0.85 - 0.15) / 0.85, 0x408E58, 0x000000 },
        { "dark full negative", ScalePalette::dark(), -100, 0xF87171, 0x000000 },
        { "dark full positive", ScalePalette::dark(), 100, 0x22C55E, 0x000000 },
        { "dark faintest negative", ScalePalette::dark(), -1e-9, 0x3F2A2A, 0xFFFFFF },
        { "dark faintest positive", ScalePalette::dark(), 1e-9, 0x1F3728, 0xFFFFFF },
    };
    for (const Case& c : cases) {
        const auto s = shade(c.balance, e, c.palette);
        ASSERT_TRUE(s) << c.what;
        EXPECT_EQ(s->background, c.background) << c.what << QString::number(s->background, 16).toStdString();
        EXPECT_EQ(s->ink, c.ink) << c.what;
    }
}

TEST(CalendarScale, DotsFollowCounts)
{
    const Extremes spread { 1, 13, 0, 0 };
    // Counts spread linearly over 1 to 7 dots: 1 + 6 * (7 - 1) / (13 - 1) = 4.
    EXPECT_EQ(dots(7, spread), 4);
    EXPECT_EQ(dots(1, spread), 1);
    EXPECT_EQ(dots(13, spread), 7);
    EXPECT_EQ(dots(0, spread), 0);
    const Extremes same { 3, 3, 0, 0 };
    // With equal lowest and highest counts there is no range to divide by, so the full 7 dots are
    // given.
    EXPECT_EQ(dots(3, same), 7);
}

TEST(CalendarScale, Mix)
{
    // Each channel comes to 127.5, which rounds up to 0x80.
    EXPECT_EQ(mix(0x000000, 0xFFFFFF, 0.5), 0x808080u);
    EXPECT_EQ(mix(0x102030, 0x405060, 0), 0x102030u);
}

TEST(CalendarScale, FittingInEnglish)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QString approx = QString(QChar(0x2248)) + QLatin1Char(' ');
    struct Case {
        double magnitude;
        bool converted;
        QString text;
        double size;
    };
    // The larger size wins if the text fits in 65. 2,500,000.00 is about 72.7 wide at 12 but 60.6
    // at 10. 123,456,789.12 is too wide even at 10, about 72.2, so the decimals go; ten billion is
    // too long without them as well and turns compact.
    const Case cases[] = {
        { 1234.5, false, "1,234.50", 12 },
        { 12345.67, true, approx + "12,345.67", 10 },
        { 999.5, false, "999.50", 12 },
        { 1.5e5, false, "150,000.00", 12 },
        { 2.5e6, false, "2,500,000.00", 10 },
        { 123456789.12, false, "123,456,789", 10 },
        { 1e10, false, "10B", 12 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fit(-c.magnitude, c.converted, { 12, 10 }, 65, en), (Fitted { c.text, c.size }))
            << c.magnitude << " got " << fit(c.magnitude, c.converted, { 12, 10 }, 65, en).text.toStdString();
    }
    // Six digits at 0.58 and two separators at 0.28, times 12: (3.48 + 0.56) * 12 = 48.48.
    EXPECT_NEAR(estimateWidth("1,234.50", 12, 0.58), 48.48, 1e-9);
    EXPECT_NEAR(estimateWidth(approx + "12,345.67", 12, 0.58), 66.24, 1e-9);
}

TEST(CalendarScale, CompactMagnitude)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(compactMagnitude(1234.5, en), "1.2k");
    EXPECT_EQ(compactMagnitude(12345.67, en), "12.3k");
    EXPECT_EQ(compactMagnitude(2.5e8, en), "250M");
    EXPECT_EQ(compactMagnitude(1.2e13, en), "12T");
    EXPECT_EQ(compactMagnitude(150000, en), "150k");
    // The suffix is chosen before rounding: 999.6 is under 1,000, so it gets no k although it
    // rounds up to 1,000.
    EXPECT_EQ(compactMagnitude(999.6, en), "1,000");
}
