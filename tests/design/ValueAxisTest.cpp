#include "design/charts/ValueAxis.h"

#include "design/Theme.h"

#include <QImage>
#include <QPainter>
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
        ASSERT_EQ(ticks.size(), c.ticks.size());
        for (qsizetype i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-12) << i;
        EXPECT_TRUE(ticks.contains(0.0));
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

TEST(ValueAxis, EachTickHasAGridLineAcrossThePlotAndItsTextBesideIt)
{
    QWidget host;
    const QList<double> ticks { -50, 0, 50, 100 };
    const QRectF plot(40, 10, 150, 80);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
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
        for (int x = int(plot.left()) + 1; x < int(plot.right()); x += 10)
            across = across && (inked(x, y) || inked(x, y - 1));
        EXPECT_TRUE(across) << "grid line";
        bool text = false;
        for (int x = 0; x < int(plot.left()) - 6; ++x)
            for (int dy = -4; dy <= 4; ++dy)
                text = text || inked(x, y + dy);
        EXPECT_TRUE(text) << "tick text";
        bool gap = false;
        for (int x = int(plot.left()) - 5; x < int(plot.left()); ++x)
            for (int dy = -4; dy <= 4; ++dy)
                gap = gap || inked(x, y + dy);
        EXPECT_FALSE(gap) << "the text keeps 6 from the plot";
    }
}
