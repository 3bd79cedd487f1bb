/*
 * Checks the luminance of a colour, the contrast ratio of two colours and the choice of ink on a
 * background. The ratio runs from 1 for equal colours to 21 for black and white, whichever comes
 * first, and the ink with the higher ratio is chosen.
 */
#include "core/ColorContrast.h"

#include <gtest/gtest.h>

using namespace pennafor;

TEST(ColorContrast, LuminanceAndRatioSpanBlackToWhite)
{
    EXPECT_DOUBLE_EQ(ColorContrast::luminance(Qt::white), 1.0);
    EXPECT_DOUBLE_EQ(ColorContrast::luminance(Qt::black), 0.0);
    // With luminances 1 and 0, (1 + 0.05) / (0 + 0.05) gives 21.
    EXPECT_DOUBLE_EQ(ColorContrast::ratio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(ColorContrast::ratio(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(ColorContrast::ratio(QColor(0x15803D), QColor(0x15803D)), 1.0);
    // Only the colour counts, not how opaque it is.
    QColor faint(0x15803D);
    faint.setAlphaF(0.2f);
    EXPECT_DOUBLE_EQ(ColorContrast::luminance(faint), ColorContrast::luminance(QColor(0x15803D)));
}

TEST(ColorContrast, TheInkThatReadsBetterWins)
{
    const QColor white(Qt::white);
    const QColor deep(0x0C1A0D);
    QColor halfWhite(Qt::white);
    // Has the luminance of white yet compares unequal to it as a QColor, so the tie case can tell
    // which of the two inks came back.
    halfWhite.setAlphaF(0.5f);
    const struct {
        const char* what;
        QColor background, preferred, other, wanted;
    } cases[] = {
        { "white ground", white, white, Qt::black, Qt::black },
        { "black ground", Qt::black, white, Qt::black, white },
        { "deep green", QColor(0x15803D), white, deep, white },
        { "bright green", QColor(0x22C55E), white, deep, deep },
        { "bright red", QColor(0xF87171), white, deep, deep },
        { "strong red", QColor(0xC0392B), white, Qt::black, white },
        { "faint red", QColor(0xF6E1DF), white, Qt::black, Qt::black },
        // A tie keeps the preferred ink: the same white, once opaque and once half clear.
        { "a tie", QColor(0x808080), white, halfWhite, white },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorContrast::inkOn(c.background, c.preferred, c.other), c.wanted) << c.what;
}
