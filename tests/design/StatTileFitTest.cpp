#include "design/charts/StatTile.h"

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
        QApplication::processEvents();
        EXPECT_GE(tile.valueSize(), c.minPoints - 0.01);
        EXPECT_LE(tile.valueSize(), c.maxPoints + 0.01);
    }
}
