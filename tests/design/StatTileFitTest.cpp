/*
 * Checks how the figure in a stat tile gives way when room runs short: its font shrinks from 17
 * points to 70 % of that, 11.9, before any text is cut. One test brackets the font size at three
 * widths, one walks a tile through a range of widths and measures the text it draws, and one holds
 * the height hint steady while the figure shrinks. Each shows the tile and processes events before
 * it reads a result.
 */
#include "design/charts/StatTile.h"

#include "design/kit/AmountButton.h"
#include "design/kit/TokenLabel.h"
#include "support/DrawnFigure.h"

#include "support/Screenshots.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

#include <QApplication>

#include <gtest/gtest.h>

using namespace pennafor;

TEST(StatTile, ALongValueShrinksToSeventyPercentBeforeItIsCut)
{
    struct Case {
        int width;
        QString value;
        double minPoints;
        double maxPoints;
    };
    // The bounds are inclusive, give or take 0.01. The ceiling of 16.9 in the middle case is what
    // proves that the figure shrank at all, since full size is 17.
    const Case cases[] = {
        { 400, "€12.00", 17, 17 }, // room enough: full size
        { 130, "€12,345,678.90", 17 * 0.7, 16.9 }, // a little short: shrinks part way
        { 60, "€1,234,567,890.12", 17 * 0.7, 17 * 0.7 }, // far too narrow: 70 % and no smaller
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        StatTile::Data data { "Total" };
        data.valueText = c.value;
        StatTile tile(data);
        tile.resize(c.width, tile.sizeHint().height());
        tile.show();
        // Lets pending resize and layout events run, so that the size read next belongs to the new
        // width.
        QApplication::processEvents();
        EXPECT_GE(tile.valueSize(), c.minPoints - 0.01);
        EXPECT_LE(tile.valueSize(), c.maxPoints + 0.01);
    }
}

TEST(StatTile, ShowsItsWholeFigureWhereverItsShrinkRuleAllows)
{
    // Every width from the tile's least to its natural one: a figure that
    // shrinks fits whole, though the font draws some sizes a little wider
    // than in proportion (whole pixels).
    pennafor::testing::Screenshots::useAppLook();
    // Each case sets either an amount or a ready text, not both; the currency is filled in only
    // beside an amount.
    struct Case {
        std::optional<double> amount;
        std::optional<QString> text;
    };
    const Case cases[] = {
        { 153011.14, {} },
        { -153011.14, {} },
        { -1234567.89, {} },
        { 98765432.10, {} },
        { 4444.44, {} },
        { 12.5, {} },
        { {}, QString("51,234") },
    };
    for (const Case& c : cases) {
        StatTile::Data data { "Balance" };
        data.amount = c.amount;
        data.currency = c.amount ? std::optional<QString>("EUR") : std::nullopt;
        data.valueText = c.text;
        QWidget holder;
        holder.resize(600, 200);
        // The holder owns the tile and deletes it at the end of the case.
        auto* tile = new StatTile(data, &holder);
        holder.show();
        const int least = tile->minimumSizeHint().width();
        const int natural = tile->sizeHint().width();
        // Goes 8 pixels past the natural width, to cover a tile with room to spare as well.
        for (int width = least; width <= natural + 8; ++width) {
            tile->setGeometry(0, 0, width, tile->sizeHint().height());
            QApplication::processEvents();
            QWidget* value = tile->findChild<QWidget*>(QStringLiteral("tileValue"));
            ASSERT_NE(value, nullptr);
            // What the value draws, in the font it draws it in.
            const auto drawn = pennafor::testing::drawnFigure(value);
            // Must stop the test here, because the next line takes the optional apart.
            ASSERT_TRUE(drawn);
            const auto& [whole, shown, font] = *drawn;
            EXPECT_EQ(shown, whole) << "cut in a tile " << width << " wide";
            const qreal needed = QFontMetricsF(font).horizontalAdvance(shown);
            // Widget widths are whole pixels, so a text that needs 80.2 asks for 81.
            EXPECT_GE(value->width(), std::ceil(needed))
                << shown.toStdString() << " in a tile " << width << " wide at " << tile->valueSize();
            EXPECT_GE(tile->valueSize(), 17 * 0.7 - 0.01);
        }
    }
}

TEST(StatTile, AShrunkFigureKeepsTheTileItsFullHeight)
{
    // Tiles side by side must end level whatever their figures' sizes.
    pennafor::testing::Screenshots::useAppLook();
    // One figure comes from an amount and one from a ready text, so both ways of filling the tile
    // are covered.
    for (const std::optional<double> amount : { std::optional<double>(98765432.10), std::optional<double>() }) {
        StatTile::Data data { "Balance" };
        data.amount = amount;
        data.currency = amount ? std::optional<QString>("EUR") : std::nullopt;
        data.valueText = amount ? std::nullopt : std::optional<QString>("1,234,567,890");
        QWidget holder;
        holder.resize(600, 200);
        auto* tile = new StatTile(data, &holder);
        holder.show();
        // Taken before the tile is narrowed to its least width, as the height to compare with
        // afterwards.
        const int fullHeight = tile->sizeHint().height();
        tile->setGeometry(0, 0, tile->minimumSizeHint().width(), fullHeight);
        QApplication::processEvents();
        // Without a figure below 16.5 points the height check after it would prove nothing, so the
        // test stops here.
        ASSERT_LT(tile->valueSize(), 17 - 0.5) << "the figure shrank";
        EXPECT_EQ(tile->sizeHint().height(), fullHeight);
    }
}
