/*
 * Checks how much of a progress bar is filled, both as the width worked out from value, total and
 * track, and as the red pixels a grabbed bar really shows. Values that have no sensible share must
 * fill nothing. The last test reads a bar through Qt's accessibility interface, where the raw
 * value and total appear.
 */
#include "design/kit/LinearProgress.h"

#include "design/theme/Theme.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QImage>

#include <gtest/gtest.h>

#include <limits>

using namespace pennafor;

namespace {

/// How many columns of the bar's middle row show mostly its red fill.
int paintedColumns(LinearProgress& bar)
{
    const QImage image = bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int columns = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor shown = image.pixelColor(x, image.height() / 2);
        // Half-covered edge columns stay out: red mixed evenly with white is about (255, 128,
        // 128), and its green is over the limit.
        if (shown.red() > 160 && shown.green() < 110 && shown.blue() < 110)
            ++columns;
    }
    return columns;
}

} // namespace

TEST(LinearProgress, FillsExactlyTheShareDoneAndNothingForNone)
{
    // A budget's bar: the smaller of the share spent and 100, out of 100, on a 200 track.
    struct Case {
        double percent;
        qreal width;
    };
    const Case cases[] = { { 0, 0 }, { 0.5, 1 }, { 1, 2 }, { 45, 90 }, { 100, 200 }, { 153.9, 200 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_DOUBLE_EQ(LinearProgress::fillWidth(c.percent, 100, 200), c.width);

        LinearProgress bar;
        bar.setTotal(100);
        bar.setValue(c.percent);
        bar.setTint(ThemeColor([](Appearance, const QPalette&) { return QColor(Qt::red); }));
        bar.resize(200, LinearProgress::kHeight);
        // No least width: a thin share is as thin as it is, none draws nothing.
        EXPECT_NEAR(paintedColumns(bar), c.width, 1.0);
        // The tolerance of one column above would let a stray sliver pass for 0, so none is
        // checked exactly.
        if (c.percent == 0) {
            EXPECT_EQ(paintedColumns(bar), 0);
        }
    }
}

TEST(LinearProgress, ValuesThatCannotBeShownFillNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(LinearProgress::fillWidth(-5, 100, 200), 0);
    EXPECT_EQ(LinearProgress::fillWidth(nan, 100, 200), 0);
    // Infinity counts as no value at all, so it gives 0 where a finite 153.9 of 100 fills the
    // track.
    EXPECT_EQ(LinearProgress::fillWidth(inf, 100, 200), 0);
    EXPECT_EQ(LinearProgress::fillWidth(50, 0, 200), 0);
    EXPECT_EQ(LinearProgress::fillWidth(50, -1, 200), 0);
    EXPECT_EQ(LinearProgress::fillWidth(0.95, 1, 300), 285);

    LinearProgress bar;
    bar.setValue(nan);
    // NaN equals nothing, itself included, so this holds only if 0 is reported in its place.
    EXPECT_EQ(bar.value(), 0);
}

TEST(LinearProgress, IsAProgressBarWithItsValueToAssistiveTechnology)
{
    LinearProgress bar;
    bar.setTotal(50);
    bar.setValue(12);
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->role(), QAccessible::ProgressBar);
    QAccessibleValueInterface* value = shown->valueInterface();
    ASSERT_NE(value, nullptr);
    // The value is read as it was set, 12 of 50, not as a share of 24 percent.
    EXPECT_EQ(value->currentValue().toDouble(), 12);
    EXPECT_EQ(value->maximumValue().toDouble(), 50);
    EXPECT_EQ(value->minimumValue().toDouble(), 0);
}
