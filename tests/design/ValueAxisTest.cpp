/*
 * Checks a chart's value axis in three stages: choosing round tick values for a range, writing
 * each as a short text, and painting grid lines with those texts beside the plot. The texts are
 * also parsed back into numbers, so that shortening cannot make a label state a different value
 * from its tick. The painting test reads pixels from an image, looking for ink where lines and
 * texts belong and for none in the gap between them.
 */
#include "design/charts/ValueAxis.h"

#include "design/theme/Theme.h"

#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace pennafor;

TEST(ValueAxis, TicksAreRoundStepsSpanningTheValuesWithZeroAmongThem)
{
    struct Case {
        double low;
        double high;
        int wanted;
        QList<double> ticks;
    };
    // The wanted number guides the step and is not a count of ticks: with 4, 0..95 gives five
    // ticks 25 apart, but 0..2600 gives four ticks 1000 apart. An empty, infinite or NaN range
    // falls back to 0 and 1.
    const Case cases[] = {
        { 0, 100, 3, { 0, 50, 100 } },
        { 0, 95, 4, { 0, 25, 50, 75, 100 } },
        { 0, 2600, 4, { 0, 1000, 2000, 3000 } },
        { 20, 60, 3, { 0, 20, 40, 60 } }, // zero is always on the axis
        { -40, 60, 3, { -50, 0, 50, 100 } },
        { -300, -20, 3, { -300, -200, -100, 0 } },
        { -0.3, 0, 3, { -0.3, -0.2, -0.1, 0 } },
        { 0, 0, 3, { 0, 1 } },
        { 0, INFINITY, 3, { 0, 1 } },
        { NAN, 5, 3, { 0, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.low << ".." << c.high);
        const QList<double> ticks = ValueAxis::ticks(c.low, c.high, c.wanted);
        // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
        ASSERT_EQ(ticks.size(), c.ticks.size());
        for (qsizetype i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-12) << i;
        EXPECT_TRUE(ticks.contains(0.0));
        // -0.0 equals 0.0, so contains() and indexOf() accept either; only the sign bit tells them
        // apart.
        EXPECT_FALSE(std::signbit(ticks[ticks.indexOf(0.0)])) << "a zero tick reads \"0\", not \"-0\"";
    }
}

TEST(ValueAxis, TicksTextsKeepToAFewCharacters)
{
    const std::pair<double, QString> cases[] = {
        { 0, "0" },
        { 50, "50" },
        { -300, "-300" },
        { 2500, "2.5k" },
        { 25000, "25k" },
        { 1'500'000, "1.5M" },
        { 3e9, "3.0B" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ValueAxis::tickText(value), text) << value;
}

TEST(ValueAxis, EveryTickTextReadsBackAsItsTickAndNoTwoShareOne)
{
    struct Case {
        double low;
        double high;
        int wanted;
        QStringList texts;
    };
    // Decimals grow where a tick needs them: 1000 is "1.0k", but 1250 needs "1.25k", because one
    // decimal would read back as 1200 or 1300.
    const Case cases[] = {
        { -7.5, 0, 3, { "-7.5", "-5", "-2.5", "0" } },
        { 0, 0.75, 3, { "0", "0.25", "0.5", "0.75" } },
        { -0.3, 0, 3, { "-0.3", "-0.2", "-0.1", "0" } }, // 3 × 0.1 is a hair above 0.3
        { 0, 1250, 5, { "0", "250", "500", "750", "1.0k", "1.25k" } },
        { 0, 12500, 5, { "0", "2.5k", "5.0k", "7.5k", "10k", "12.5k" } },
        { -12.5e6, 0, 5, { "-12.5M", "-10M", "-7.5M", "-5.0M", "-2.5M", "0" } },
        { 0, 3e9, 3, { "0", "1.0B", "2.0B", "3.0B" } },
    };
    // A text's number in its unit, read back.
    const auto readBack = [](QString text) {
        double unit = 1;
        const std::pair<QChar, double> units[] = { { u'k', 1e3 }, { u'M', 1e6 }, { u'B', 1e9 }, { u'T', 1e12 } };
        // At most one suffix is removed, since what remains then ends in a digit.
        for (const auto& [mark, size] : units) {
            if (text.endsWith(mark)) {
                text.chop(1);
                unit = size;
            }
        }
        bool ok = false;
        const double number = QLocale().toDouble(text, &ok);
        // NAN makes the EXPECT_NEAR below fail, so a text that does not parse cannot pass as a
        // number.
        return ok ? number * unit : NAN;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.low << ".." << c.high);
        const QList<double> ticks = ValueAxis::ticks(c.low, c.high, c.wanted);
        QStringList texts;
        for (double tick : ticks) {
            texts << ValueAxis::tickText(tick);
            // The tolerance grows with the tick, as rounding error does: 1e-9 up to 1, but 3 at
            // 3e9.
            EXPECT_NEAR(readBack(texts.last()), tick, 1e-9 * std::max(1.0, std::abs(tick)))
                << texts.last().toStdString();
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size()) << "two ticks read alike";
    }
}

TEST(ValueAxis, EachTickHasAGridLineAcrossThePlotAndItsTextBesideIt)
{
    QWidget host;
    const QList<double> ticks { -50, 0, 50, 100 };
    const QRectF plot(40, 10, 150, 80);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        ValueAxis::paint(painter, plot, ticks, 0, &host);
    }
    EXPECT_EQ(ValueAxis::yOf(-50, plot, ticks), plot.bottom());
    EXPECT_EQ(ValueAxis::yOf(100, plot, ticks), plot.top());
    auto inked = [&image](int x, int y) { return image.pixel(x, y) != qRgb(255, 255, 255); };
    for (double v : ticks) {
        SCOPED_TRACE(v);
        const int y = int(ValueAxis::yOf(v, plot, ticks));
        bool across = true;
        // Samples every tenth column from 41 to 181. Either of two rows may hold the ink, because
        // y is truncated to a whole pixel and a line may fall just above it.
        for (int x = int(plot.left()) + 1; x < int(plot.right()); x += 10)
            across = across && (inked(x, y) || inked(x, y - 1));
        EXPECT_TRUE(across) << "grid line";
        bool text = false;
        // Looks for text in columns 0 to 33, within four rows of the tick. With the plot from 10
        // to 90, these rows run from 6 to 94 at most and stay inside the 100-pixel image.
        for (int x = 0; x < int(plot.left()) - 6; ++x)
            for (int dy = -4; dy <= 4; ++dy)
                text = text || inked(x, y + dy);
        EXPECT_TRUE(text) << "tick text";
        bool gap = false;
        // Columns 35 to 39, directly left of the plot, must stay white.
        for (int x = int(plot.left()) - 5; x < int(plot.left()); ++x)
            for (int dy = -4; dy <= 4; ++dy)
                gap = gap || inked(x, y + dy);
        EXPECT_FALSE(gap) << "the text keeps 6 from the plot";
    }
}
