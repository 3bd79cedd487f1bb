#include "design/TagChips.h"

#include "design/TagView.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace pennafor;

TEST(TagChips, ChipsUpToTheLimitThenTheCountOfTheRest)
{
    struct Case {
        QStringList names;
        int limit;
        QStringList chips;
        QString more;
    };
    const QStringList five { "a", "b", "c", "d", "e" };
    for (const Case& c : { Case { five, 3, { "a", "b", "c" }, "+2" }, Case { five.mid(0, 3), 3, five.mid(0, 3), "" },
             Case { { "a" }, 1, { "a" }, "" }, Case { {}, 3, {}, "" }, Case { five.mid(0, 4), 0, {}, "+4" } }) {
        TagChips widget(c.names, c.limit);
        EXPECT_EQ(widget.shownNames(), c.chips) << c.names.join(',').toStdString() << c.limit;
        EXPECT_EQ(widget.moreText(), c.more);
        EXPECT_EQ(widget.findChildren<TagView*>().size(), c.chips.size());
        // The painted row takes room exactly when it shows something.
        EXPECT_EQ(TagChips::size(c.names, c.limit).width() > 0, !c.chips.isEmpty() || !c.more.isEmpty());
    }
}

TEST(TagChips, PaintedRowDrawsChips)
{
    QImage image(200, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        TagChips::paint(painter, { "Food", "Rent", "Fun", "X" }, 3, QPointF(0, 5), nullptr);
    }
    const QSizeF size = TagChips::size({ "Food", "Rent", "Fun", "X" }, 3);
    EXPECT_NE(image.pixel(3, 5 + int(size.height() / 2)), 0u); // inside the first chip
    EXPECT_EQ(image.pixel(int(size.width()) + 5, 15), 0u); // nothing after the row
}
