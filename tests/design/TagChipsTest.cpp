/*
 * Checks a row of tag chips, as a widget and as painted by static functions: some chips, then "+N"
 * for the names left out. A name joins that count because it lies past the limit or because its
 * chip would not fit whole. The limit is tested first, then the fitting rule on bare widths, and
 * last a laid out widget that is narrowed step by step while its child chips are inspected. In the
 * widget tests the shown names and the count together make up the whole list.
 */
#include "design/records/TagChips.h"

#include "design/records/TagView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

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
    // A count appears only when something is left out: three names with a limit of 3 give no text,
    // while a limit of 0 shows no chip and counts all four names.
    for (const Case& c : { Case { five, 3, { "a", "b", "c" }, "+2" }, Case { five.mid(0, 3), 3, five.mid(0, 3), "" },
             Case { { "a" }, 1, { "a" }, "" }, Case { {}, 3, {}, "" }, Case { five.mid(0, 4), 0, {}, "+4" } }) {
        TagChips widget(c.names, c.limit);
        EXPECT_EQ(widget.shownNames(), c.chips) << c.names.join(',').toStdString() << c.limit;
        EXPECT_EQ(widget.moreText(), c.more);
        // Names past the limit get no child widget at all, unlike chips that lack the width, which
        // stay as hidden children.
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
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        TagChips::paint(painter, { "Food", "Rent", "Fun", "X" }, 3, QPointF(0, 5), nullptr);
    }
    const QSizeF size = TagChips::size({ "Food", "Rent", "Fun", "X" }, 3);
    // The row is painted from y 5, so its middle lies at 5 plus half its height. A pixel of 0 is
    // fully transparent, as the image was filled.
    EXPECT_NE(image.pixel(3, 5 + int(size.height() / 2)), 0u); // inside the first chip
    EXPECT_EQ(image.pixel(int(size.width()) + 5, 15), 0u); // nothing after the row
}

TEST(TagChips, ChipsThatWouldNotShowWholeJoinTheCount)
{
    // Three chips 40 wide, 4 apart, then "+N": every row is checked against its own sums.
    const QList<qreal> widths { 40, 40, 40 };
    // Measured rather than written as numbers, because the width of the count depends on the font.
    const qreal plusTwo = TagChips::countSize("+2").width();
    const qreal plusThree = TagChips::countSize("+3").width();
    const qreal plusFour = TagChips::countSize("+4").width();
    struct Case {
        // The names already past the limit. The count to make room for is this plus the chips that
        // do not fit: with 1 here and two of three chips shown, it reads "+2".
        qsizetype more;
        qreal width;
        qsizetype shown;
    };
    // Three chips need 3 * 40 + 2 * 4 = 128. One pixel less drops the third, and the count that
    // then appears needs room of its own after the second.
    for (const Case& c : {
             Case { 0, 128, 3 }, // whole row, no count
             Case { 0, 127, 2 }, // the third would be cut: "+1" after two
             Case { 1, 40 + 4 + 40 + 4 + 40 + 4 + TagChips::countSize("+1").width(), 3 },
             Case { 1, 40 + 4 + 40 + 4 + plusTwo, 2 },
             Case { 1, 40 + 4 + plusThree, 1 },
             Case { 1, 40 + 4 + plusThree - 1, 0 }, // not even the first: only "+4"
             Case { 1, plusFour - 1, 0 },
             Case { 1, 10, 0 },
             Case { 0, 0, 0 },
         }) {
        SCOPED_TRACE(QStringLiteral("more %1 width %2").arg(c.more).arg(c.width).toStdString());
        EXPECT_EQ(TagChips::fitting(widths, c.more, c.width), c.shown);
    }
    // With no chips the answer is 0, even though three names are counted and there is no width.
    EXPECT_EQ(TagChips::fitting({}, 3, 0), 0);
}

TEST(TagChips, TheRowPacksFromTheLeadingEdgeAndNarrowsIntoTheCount)
{
    const QStringList names { "Groceries", "Household", "Weekly shop", "Family", "Pets" };
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* chips = new TagChips(names, 3, &host);
    column->addWidget(chips); // stretched across the host, as a form row stretches it
    const int natural = chips->sizeHint().width();
    struct Case {
        int width;
        QString more;
    };
    // One pixel less than this leaves no chip whole, so all five names go into the count.
    const int first = TagView::chipSize("Groceries", std::nullopt).width();
    for (const Case& c : { Case { natural + 200, "+2" }, Case { natural, "+2" }, Case { natural - 1, "+3" },
             Case { first + 30, "+4" }, Case { first - 1, "+5" } }) {
        SCOPED_TRACE(c.width);
        host.resize(c.width, 40);
        host.show();
        QApplication::processEvents();
        EXPECT_EQ(chips->moreText(), c.more);
        // The digits after the plus sign tell how many names are left out: "+3" leaves the first 5
        // - 3 = 2.
        EXPECT_EQ(chips->shownNames(), names.mid(0, 5 - c.more.mid(1).toInt()));
        // Shown chips sit whole, 4 apart from the leading edge; the others are hidden.
        int x = 0;
        // The running x relies on findChildren listing the chips in the order they were added to
        // the row.
        for (TagView* chip : chips->findChildren<TagView*>()) {
            if (!chip->isVisible())
                continue;
            EXPECT_EQ(chip->x(), x) << chip->name().toStdString();
            EXPECT_EQ(chip->size(), chip->sizeHint()) << chip->name().toStdString();
            x += chip->width() + int(TagChips::kSpacing);
        }
        // x stands one gap past the last chip, so that gap is taken off. The half pixel is slack
        // for a count whose width is not whole.
        EXPECT_LE(x - TagChips::kSpacing + TagChips::countSize(c.more).width(), chips->width() + 0.5);
        EXPECT_GE(chips->width(), chips->minimumSizeHint().width());
    }
}
